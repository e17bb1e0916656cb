#!/bin/sh
# The programs Kodrel writes, on Windows: written by kodrel-gen.exe, compiled
# by the Free Pascal shipped for Windows with F9's switches and run in a
# console under Wine, on scripted input; and the same source compiled by this
# machine's fpc and run here. Both must print the same results (from the
# source array on, the closing key left out) and end with the same status,
# a runtime error included.
#   windows_programs_test.sh WINE KODREL_GEN_EXE CONSOLE_RUN_EXE FPC_FOLDER GOLDEN_DIR
# Random filling is made the same on both by a fixed seed in place of
# randomize: Free Pascal's generator is the same on every platform. The
# consoles need a display: the script runs itself under Xvfb, with a Wine
# prefix of its own.
set -eu
[ $# -eq 5 ] || { echo "usage: windows_programs_test.sh WINE KODREL_GEN_EXE CONSOLE_RUN_EXE FPC_FOLDER GOLDEN_DIR" >&2; exit 2; }
wine=$1
generator=$2
console=$3
fpc_folder=$4
golden=$5
. "$(dirname "$0")/support/wine_prefix.sh"
command -v fpc >/dev/null || skip "no fpc here (Debian's fp-compiler)"
command -v Xvfb >/dev/null || skip "no Xvfb (Debian's xvfb)"
[ -f "$fpc_folder/bin/x86_64-win64/ppcx64.exe" ] || skip "no Free Pascal for Windows in $fpc_folder (tools/windows-fpc)"

if [ -z "${KODREL_PROGRAMS_DISPLAY:-}" ]; then
  KODREL_PROGRAMS_DISPLAY=1 exec sh "$(dirname "$0")/support/with_xvfb.sh" 1280x8000x24 sh "$0" "$@"
fi

wine_prefix programs
# One Wine session for every run, not one started afresh for each.
wineserver -p
compiler="$fpc_folder/bin/x86_64-win64/ppcx64.exe"
switches="-Cr -Co -Ci -gl"

# What a run printed, comparable: the lines from the source array on (in 80
# columns, where crt breaks them when it writes into a pipe here),
# without line ends' CRs, trailing blanks or terminal codes; a runtime
# error as its number and the line it names, without addresses.
results() {
  tr -d '\r' <"$1" | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/[[:space:]]*$//' | awk '
    /ishodnii massiv:/ { sub(/.*ishodnii massiv:/, "ishodnii massiv:"); out = ""; shown = 1 }
    /Runtime error [0-9]+/ { match($0, /Runtime error [0-9]+/); out = out substr($0, RSTART, RLENGTH) "\n"; shown = 1; next }
    / line [0-9]+ of / { match($0, /line [0-9]+ of [^ ]+/); out = out substr($0, RSTART, RLENGTH) "\n"; next }
    /^ *\$[0-9A-Fa-f]+/ { next }
    shown { out = out $0 "\n" }
    END { sub(/\n+$/, "\n", out); printf "%s", out }'
}

failed=0
cases=0
# try NAME INPUT [OPTIONS...]: the source from kodrel-gen.exe with OPTIONS,
# or a golden file for "golden:FILE"; INPUT's words are typed one a line.
try() {
  name=$1
  input=$2
  shift 2
  cases=$((cases + 1))
  dir="$work/$name"
  mkdir -p "$dir/linux" "$dir/windows"
  case "$1" in
    golden:*) cp "$golden/${1#golden:}" "$dir/prog.pas" ;;
    *) "$wine" "$generator" "$@" -o "Z:$dir/prog.pas" ;;
  esac
  if grep -q 'randomize;' "$dir/prog.pas"; then
    sed -i 's/randomize;/randseed:=20260101;/' "$dir/prog.pas"
  fi
  for word in $input; do echo "$word"; done >"$dir/input"
  cp "$dir/prog.pas" "$dir/linux/"
  cp "$dir/prog.pas" "$dir/windows/"

  (cd "$dir/linux" && fpc $switches -v0 prog.pas >compile.log 2>&1) ||
    { echo "FAIL $name: fpc here did not compile it"; cat "$dir/linux/compile.log"; failed=$((failed + 1)); return; }
  linux_status=0
  timeout 20 "$dir/linux/prog" <"$dir/input" >"$dir/linux/out" 2>&1 || linux_status=$?

  (cd "$dir/windows" && "$wine" "$compiler" $switches -v0 prog.pas >compile.log 2>&1) ||
    { echo "FAIL $name: the shipped compiler did not compile it"; cat "$dir/windows/compile.log"; failed=$((failed + 1)); return; }
  windows_status=0
  "$wine" "$console" "Z:$dir/windows/prog.exe" "Z:$dir/input" "Z:$dir/windows/out" || windows_status=$?

  results "$dir/linux/out" >"$dir/linux/results"
  results "$dir/windows/out" >"$dir/windows/results"
  if [ ! -s "$dir/linux/results" ]; then
    echo "FAIL $name: no results here"; cat "$dir/linux/out"; failed=$((failed + 1)); return
  fi
  if [ "$linux_status" != "$windows_status" ] || ! cmp -s "$dir/linux/results" "$dir/windows/results"; then
    echo "FAIL $name: status $linux_status here, $windows_status on Windows"
    diff -u "$dir/linux/results" "$dir/windows/results" | sed 's/^/  /' || true
    failed=$((failed + 1))
    return
  fi
  echo "ok $name (status $linux_status, $(wc -l <"$dir/linux/results") lines)"
}

all_analyses="--max --min --sum --sum-above 2 --sum-below 3 --product --product-above 1 --product-below 5 --mean --search 3"
all_sorts="--bubble --binary-insertion --selection --quick"
hundred=$(seq 1 100 | tr "\n" " ")

try golden-integer-random "" golden:integer-random-every-task.pas
try golden-real-manual "1 2 3 4 5 6 7 8 9 10" golden:real-manual-every-task.pas
try integer-fixed-manual-every-analysis "3 -1 7 3 2" --size 5 --type integer --fill manual $all_analyses --bubble
try integer-fixed-manual-sorts "5 -3 9 0 9 -3" --size 6 --type integer --fill manual --binary-insertion --selection --quick
try integer-fixed-manual-all-equal "4 4 4 4 4" --size 5 --type integer --fill manual --max --min --search 4 --bubble --selection
try integer-fixed-manual-descending "8 7 6 5 4 3 2 1" --size 8 --type integer --fill manual $all_sorts
try integer-fixed-manual-product-overflow "300 300 300 300" --size 4 --type integer --fill manual --product
try integer-fixed-manual-letter "1 x 3" --size 3 --type integer --fill manual --sum
try integer-fixed-manual-thresholds "10 -20 30 -40 50 -60" --size 6 --type integer --fill manual --sum-above 0 --sum-below 0 --product-above 20 --product-below -30
try real-fixed-manual-products "1.5 -2 3 0.5" --size 4 --type real --fill manual --max --min --sum --mean --product --product-above 0 --product-below 1 --selection
try real-fixed-manual-thresholds "2.5 -1 4 1 3 4" --size 6 --type real --fill manual --sum-above 0 --sum-below 3.5 --search 4 --binary-insertion
try real-fixed-manual-rounding "-0.005 -2.675 1e3 0.125 -7.25" --size 5 --type real --fill manual --min --mean --quick
try real-fixed-manual-search-decimal "2.5 2.5 -3 4" --size 4 --type real --fill manual --search 2.5 --sum-above 2.5 --sum-below -1
try real-fixed-manual-negative-mean "-1.25 -2.5 -3.75" --size 3 --type real --fill manual --mean --sum --product
try integer-runtime-manual "7 5 5 -3 9 0 9 -3" --size-in-program --type integer --fill manual --max --min --sum --bubble
try integer-runtime-manual-size-one "1 42" --size-in-program --type integer --fill manual --max --min --mean --bubble --quick
try integer-runtime-manual-past-the-end "100 $hundred" --size-in-program --type integer --fill manual --sum
try real-runtime-manual-every-sort "5 9.25 -4.5 0.75 9.25 2" --size-in-program --type real --fill manual $all_sorts
try real-runtime-manual-letter "3 1.5 abc" --size-in-program --type real --fill manual --max
try integer-fixed-random-everything "" --size 10 --type integer --fill random --max --min --sum --sum-above 50 --sum-below 50 --mean --search 7 $all_sorts
try integer-fixed-random-products "" --size 8 --type integer --fill random --product --product-above 90 --product-below 5
try integer-fixed-random-size-one "" --size 1 --type integer --fill random --max --min --sum --product --mean --bubble --quick
try integer-fixed-random-fifty-sorted "" --size 50 --type integer --fill random $all_sorts
try real-fixed-random-analysis "" --size 7 --type real --fill random --max --min --sum --mean --search 50 --quick
try real-fixed-random-products "" --size 30 --type real --fill random --product --product-above 50 --product-below 50
try real-fixed-random-search-absent "" --size 5 --type real --fill random --search 100.5
try integer-runtime-random "8" --size-in-program --type integer --fill random --max --bubble --binary-insertion
try integer-runtime-random-most "99" --size-in-program --type integer --fill random --min --sum --mean --quick
try real-runtime-random "20" --size-in-program --type real --fill random --sum --mean --selection
try real-runtime-random-past-the-end "100" --size-in-program --type real --fill random --max

echo "$((cases - failed)) of $cases programs print the same on Windows as here"
[ "$failed" -eq 0 ]
