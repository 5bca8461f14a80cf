#!/usr/bin/env bash
# Installs the Debian packages the build uses, when any is missing: the
# compiler and CMake, Qt 6 (Core, Gui, Widgets, Network, Test: all in
# qt6-base-dev), Qt's own translations (the buttons of every message box and
# the file dialog's captions in Italian), GoogleTest (its CMake files also
# name the gmock library) and the fonts the page pictures are judged with
# (DejaVu), so that the pictures come out the same on every machine.
# The first run needs the package registry (apt-get update and install).
set -euo pipefail
PKGS="build-essential cmake qt6-base-dev qt6-translations-l10n libgtest-dev libgmock-dev fonts-dejavu-core"
missing=""
for p in $PKGS; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
