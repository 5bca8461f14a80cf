#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program and starts it against
# the simulated ECU.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF
cmake --build build -j"$(nproc)"
export LINK_INI="$PWD/build/app/bin/LinkDemo.ini"
exec build/app/bin/servicetool
