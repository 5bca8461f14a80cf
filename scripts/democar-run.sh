#!/usr/bin/env bash
# The settings of one run of the demo car, in a folder of that run's own:
#
#   scripts/democar-run.sh <scenario> <link settings> <folder>
#
# writes <folder>/Demo.sim, the scenario with a control socket in <folder>,
# and <folder>/LinkDemo.ini, the link settings with that car behind port 0,
# and prints the socket's path. The run points the communication process at
# the settings (LINK_INI) and the demo car's window at the socket
# (democar --socket), so that two runs, or a run and the tests, each drive
# their own car.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 <scenario> <link settings> <folder>" >&2
  exit 2
fi
scenario="$(realpath "$1")"
settings="$2"
folder="$(realpath "$3")"
socket="$folder/car.sock"
{
  echo "This run's demo car: the scenario below with a control socket of this run's own."
  echo "[BASE]"
  echo "$scenario"
  echo "[CONTROL]"
  echo "$socket"
} > "$folder/Demo.sim"
if ! grep -qx 'sim:Demo\.sim' "$settings"; then
  echo "$0: $settings does not put Demo.sim behind a port" >&2
  exit 1
fi
sed "s|^sim:Demo\.sim\$|sim:$folder/Demo.sim|" "$settings" > "$folder/LinkDemo.ini"
echo "$socket"
