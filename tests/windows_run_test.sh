#!/bin/sh
# F9 on Windows under Wine, on a display:
#   windows_run_test.sh WINE PROGRAM
# PROGRAM (windows_run_tests.exe) runs in a Wine prefix of its own under Xvfb,
# where the consoles of the programs it starts have their windows. Its own
# standard output goes into a file: what the learner's program writes must be
# in its console, never there. Qt Test's report goes through a file too.
set -u
wine=$1
program=$2
. "$(dirname "$0")/support/wine_prefix.sh"
command -v Xvfb >/dev/null || skip "no Xvfb (Debian's xvfb)"
if [ -z "${KODREL_RUN_DISPLAY:-}" ]; then
  KODREL_RUN_DISPLAY=1 exec sh "$(dirname "$0")/support/with_xvfb.sh" 1280x1024x24 sh "$0" "$@"
fi

wine_prefix windows-run

"$wine" "$program" -o "Z:$work/report,txt" >"$work/output" 2>&1 </dev/null
status=$?
cat "$work/report" 2>/dev/null || echo "FAIL: no report from $program"
if grep -q -e "ishodnii" -e ": console" -e ": not a console" -e "Runtime error" "$work/output"; then
  echo "FAIL: the program's output came into Kodrel's own standard output:"
  cat "$work/output"
  status=1
fi
exit "$status"
