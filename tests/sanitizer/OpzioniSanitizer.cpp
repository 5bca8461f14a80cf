// Sanitizer defaults of every test program: Qt and the system font library
// keep allocations until exit on purpose, so leak checks are off; any other
// report ends the test with a failure.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:abort_on_error=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
