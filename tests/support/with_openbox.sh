#!/bin/sh
# Runs a program under Debian's openbox on the display it is given (an Xvfb
# of xvfb-run): with_openbox.sh PROGRAM [ARGUMENTS...]
# Once openbox manages the screen (its _NET_SUPPORTING_WM_CHECK is on the
# root window) the program runs with KODREL_TEST_WINDOW_MANAGER=1; openbox
# is stopped afterwards, and the program's status is the script's.
set -u
if ! command -v openbox >/dev/null || ! command -v xprop >/dev/null; then
  [ "${CI:-}" = true ] && { echo "openbox and xprop are needed under CI"; exit 1; }
  echo "skipped: no openbox (Debian's openbox) or xprop (x11-utils)"
  exit 77
fi
config=$(mktemp -d)
XDG_CONFIG_HOME=$config openbox --sm-disable >"$config/openbox.log" 2>&1 &
openbox=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  tries=$((tries + 1))
  if [ "$tries" -gt 300 ] || ! kill -0 "$openbox" 2>/dev/null; then
    echo "openbox did not come up:"
    cat "$config/openbox.log"
    kill "$openbox" 2>/dev/null
    rm -rf "$config"
    exit 1
  fi
  sleep 0.1
done
status=0
KODREL_TEST_WINDOW_MANAGER=1 "$@" || status=$?
kill "$openbox" 2>/dev/null
wait "$openbox" 2>/dev/null
rm -rf "$config"
exit "$status"
