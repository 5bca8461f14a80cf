#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
BUILD=${BUILD_DIR:-build-test}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_TESTS=ON
cmake --build "$BUILD" -j"$(nproc)"
cd "$BUILD"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Most tests spend their time waiting (for the simulated ECU, the
# communication process, the program's timers), not computing: on a
# two-core machine one test at a time per core left the cores idle most of
# the run. So the tests run several to a core; each sanitized test program
# takes up to about 700 MB, which bounds how many run at once.
cores=$(nproc)
jobs=$(( cores * 4 ))
[ "$jobs" -lt 16 ] && jobs=16
[ "$jobs" -gt 32 ] && jobs=32
mem_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
by_mem=$(( mem_kb / 700000 ))
[ "$by_mem" -lt 1 ] && by_mem=1
[ "$jobs" -gt "$by_mem" ] && jobs=$by_mem
ctest --output-on-failure -j"$jobs" --timeout 300
