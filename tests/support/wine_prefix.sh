# Sourced by the tests that run Windows programs in a Wine prefix of their
# own (sh, set -u):
#   . "$(dirname "$0")/support/wine_prefix.sh"
#   skip "WHY"             under CI a missing tool fails the test; elsewhere
#                          the test is skipped (status 77)
#   wine_prefix NAME [home]
#                          a temporary folder, $work, with a new prefix in it,
#                          set up and ready; with "home", a home folder of its
#                          own there too. Both go, with the prefix's Wine
#                          session, when the script ends.

skip() {
  [ "${CI:-}" = true ] && { echo "FAIL: $*"; exit 1; }
  echo "skipped: $*"
  exit 77
}

# The server is waited for before its folders go.
wine_prefix_cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$work"
}

wine_prefix() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/kodrel-$1.XXXXXX") || exit 1
  trap wine_prefix_cleanup EXIT
  if [ "${2:-}" = home ]; then
    mkdir "$work/home"
    HOME="$work/home"
    export HOME
  fi
  # No Mono nor Gecko to install, and no menu entries in the home folder;
  # the folders that the wine server makes in TMPDIR, and leaves, in $work.
  mkdir "$work/tmp"
  WINEPREFIX="$work/prefix" TMPDIR="$work/tmp" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export WINEPREFIX TMPDIR WINEDEBUG WINEDLLOVERRIDES
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
}
