#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program and starts it against
# the simulated demo car, with the demo car's window beside it.
#
# Each run drives a car of its own (its own control socket), so two runs
# side by side never meet.
#
#   ./run.sh             the demo car (build/app/bin/Demo.sim)
#   ./run.sh <variant>   a variant of it (build/app/bin/Demo-<variant>.sim),
#                        e.g. old-firmware: an ECU built before the program's
#                        firmware image, so that the firmware page offers the
#                        update
set -euo pipefail
cd "$(dirname "$0")"
variant="${1:-}"
if [ -n "$variant" ] && [ ! -f "data/bin/Demo-$variant.sim" ]; then
  echo "run.sh: there is no demo car '$variant'. The variants are:" >&2
  for f in data/bin/Demo-*.sim; do
    n="${f##*/Demo-}"
    echo "  ${n%.sim}" >&2
  done
  exit 2
fi
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF
cmake --build build -j"$(nproc)"
bin="$PWD/build/app/bin"
scenario="$bin/Demo.sim"
[ -z "$variant" ] || scenario="$bin/Demo-$variant.sim"
# This run's own car: its settings and its control socket in a private
# folder, so that a second run (or the tests, or the page renderer) never
# meets this run's car.
scratch="$(mktemp -d)"
socket="$(scripts/democar-run.sh "$scenario" "$bin/LinkDemo.ini" "$scratch")"
export LINK_INI="$scratch/LinkDemo.ini"
# A few windows (the splash, the raw live-data window, the shrunk adaptivity
# warning) are placed on screen beside the main window. Wayland compositors
# ignore where a program puts its windows, so with an X display at hand
# (XWayland included) the program runs under X11.
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -n "${DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=xcb
fi
# The demo car's window drives the simulated car through its control
# channel; it finds the car once the program has connected to it, and
# closes with the program.
build/tools/democar --socket "$socket" &
car=$!
cleanup() {
  kill "$car" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
build/app/bin/servicetool
