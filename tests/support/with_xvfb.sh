#!/bin/sh
# Runs a command on an X display of its own:
#   with_xvfb.sh SCREEN COMMAND [ARGUMENT]...     SCREEN as 1280x1024x24
# Xvfb takes a free display number itself and tells it (-displayfd), so that
# any number of these run at once; xvfb-run -a picks the number before its
# server has it, and two runs that start together can take the same one.
# The server is not reset when its last client goes (-noreset): a reset
# drops a client that connects just then, as a window manager started right
# after a first xprop did ("Failed to open the display").
# The command's status is the script's.
set -u
screen=$1
shift
folder=$(mktemp -d "${TMPDIR:-/tmp}/kodrel-xvfb.XXXXXX") || exit 1
mkfifo "$folder/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$folder/display" >"$folder/log" 2>&1 </dev/null &
server=$!
cleanup() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
read -r number <"$folder/display"
if [ -z "${number:-}" ]; then
  echo "Xvfb did not start:" >&2
  cat "$folder/log" >&2
  exit 1
fi
DISPLAY=:$number
export DISPLAY
unset XAUTHORITY
"$@"
