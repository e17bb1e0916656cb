#!/bin/sh
# The faults that tools/faults finds in a sample file: each kind, and none in
# comments, texts or preprocessor lines.
set -eu
root=$1
expected='tests/faults/Sample.cpp:14: off-by-one: 1 -> 2
tests/faults/Sample.cpp:14: row: rows "1" and "2" swapped
tests/faults/Sample.cpp:15: off-by-one: 2 -> 3
tests/faults/Sample.cpp:18: row: rows "x < y" and "y" swapped
tests/faults/Sample.cpp:22: condition: if (a < b && b != 0) never taken
tests/faults/Sample.cpp:22: condition: operand "a < b" dropped
tests/faults/Sample.cpp:22: comparison: < -> >
tests/faults/Sample.cpp:22: off-by-one: < -> <=
tests/faults/Sample.cpp:22: condition: operand "b != 0" dropped
tests/faults/Sample.cpp:22: comparison: != -> ==
tests/faults/Sample.cpp:22: off-by-one: 0 -> 1
tests/faults/Sample.cpp:23: off-by-one: 1 -> 2
tests/faults/Sample.cpp:24: call: call "Log("a == b");" removed
tests/faults/Sample.cpp:25: comparison: > -> <
tests/faults/Sample.cpp:25: off-by-one: > -> >=
tests/faults/Sample.cpp:25: off-by-one: 0 -> 1'
listed=$(cd "$root" && python3 tools/faults --root "$root" --list tests/faults/Sample.cpp)
if [ "$listed" != "$expected" ]; then
  echo "tools/faults lists:"
  echo "$listed"
  echo "expected:"
  echo "$expected"
  exit 1
fi
# Only the lines asked for, and only the kinds.
[ "$(cd "$root" && python3 tools/faults --root "$root" --list --lines 24-25 --kinds call tests/faults/Sample.cpp)" = \
  'tests/faults/Sample.cpp:24: call: call "Log("a == b");" removed' ]
