#!/bin/sh
# The Wine session that the tests with the build's prefix share:
#   wine_session.sh WINE start|end
# A wine server, and the services Wine starts with the first program, keep
# the standard output and error of the process that started them open for as
# long as they run. Started by a test, they would hold that test's output
# open after it ends, and ctest waits for it up to the test's time limit.
# Started here, before every such test and with nothing open, they hold
# nothing; the session ends once the last of those tests has run.
set -u
wine=$1
case $2 in
  start)
    wineserver -p </dev/null >/dev/null 2>&1 || true  # already running: kept
    # Wine's services, and the desktop's explorer.exe that a program with
    # windows needs: user32 makes the desktop as it loads.
    "$wine" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
    ;;
  end)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: wine_session.sh WINE start|end" >&2
    exit 2
    ;;
esac
