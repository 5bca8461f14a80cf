# Copies the shipped data tree (data/ without its generator sources) into the
# base folder. Files the program writes at run time are never overwritten
# except the shipped ones, which are refreshed from the sources.
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(f ${files})
  if(f MATCHES "^src/")
    continue()
  endif()
  configure_file(${SRC}/${f} ${DST}/${f} COPYONLY)
endforeach()
foreach(d bin lng Data Tune img)
  file(MAKE_DIRECTORY ${DST}/${d})
endforeach()
