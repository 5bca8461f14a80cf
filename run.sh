#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program and starts it against
# the simulated ECU.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF
cmake --build build -j"$(nproc)"
export LINK_INI="$PWD/build/app/bin/LinkDemo.ini"
# A few windows (the splash, the raw live-data window, the shrunk adaptivity
# warning) are placed on screen beside the main window. Wayland compositors
# ignore where a program puts its windows, so with an X display at hand
# (XWayland included) the program runs under X11.
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -n "${DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=xcb
fi
exec build/app/bin/servicetool
