#!/bin/sh
# Runs a Qt Test program for Windows under Wine and prints its report.
#   wine_qtest.sh WINE PROGRAM [ARGUMENT]...
# Qt Test on Windows writes to the debugger's output when the program has no
# console of its own, as under Wine, so the report goes through a file. Wine
# does not pass variables named QT_* on to Windows programs: the platform is
# given as an argument.
set -u
wine=$1
shift
program=$1
shift
report=$(mktemp "${TMPDIR:-/tmp}/kodrel-qtest.XXXXXX")
trap 'rm -f "$report"' EXIT
"$wine" "$program" "$@" -o "Z:$report,txt"
status=$?
cat "$report"
exit $status
