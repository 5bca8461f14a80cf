# The check at the end of a test run: no communication process of any test
# may have tried a serial device of the machine. Each refusal of the link's
# test guard is a line of FILE (device, settings file, process).
#   cmake -DFILE=<file> -P PorteMacchina.cmake
if(EXISTS "${FILE}")
  file(READ "${FILE}" righe)
  if(NOT righe STREQUAL "")
    message(FATAL_ERROR "A test's communication process tried a serial device of this machine "
                        "(device, settings file, process):\n${righe}"
                        "Give that test's link settings the simulated line or none on every port it may search.")
  endif()
endif()
message(STATUS "No test tried a serial device of this machine.")
