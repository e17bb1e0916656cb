#!/bin/sh
# Every binary named: no RUNPATH or RPATH entry that is empty or relative,
# which the loader would look up from the working folder. $ORIGIN entries
# and absolute folders are fine.
set -eu
status=0
for binary in "$@"; do
  paths=$(readelf -d "$binary" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p')
  [ -n "$paths" ] || continue
  # Each entry, the empty ones before, between and after the colons too.
  rest="$paths:"
  while [ -n "$rest" ]; do
    entry=${rest%%:*}
    rest=${rest#*:}
    case "$entry" in
      /* | '$ORIGIN' | '$ORIGIN'/*) ;;
      *) echo "$binary: RUNPATH [$paths] has the entry \"$entry\""; status=1; break ;;
    esac
  done
done
[ "$status" -eq 0 ] && echo "runpath: ok ($# binaries)"
exit "$status"
