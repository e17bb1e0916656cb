#!/bin/sh
# tools/kodrel-dev's own behaviour, with stand-ins for the programs it calls
# (apt-get, dpkg-query, sudo, sleep, cmake, git, dpkg-parsechangelog,
# dpkg-buildpackage, lintian)
# on PATH, so that nothing is installed, built or waited for:
#   kodrel_dev_test.sh SOURCE_ROOT
# - another package manager holding the lock is waited for, saying so, and
#   the install goes on once it lets go; a lock never let go ends it after
#   the limit; another failure of apt-get ends it at once;
# - package-deb from a tree that is no git checkout copies the tree's files,
#   without its build folders.
set -eu
source_root=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

fakes=$work/fakes
mkdir -p "$fakes"
stub() { printf '#!/bin/sh\n%s\n' "$2" >"$fakes/$1"; chmod +x "$fakes/$1"; }
# Every package missing unless FAKE_ALL_INSTALLED is set.
stub dpkg-query '[ -n "${FAKE_ALL_INSTALLED:-}" ] && { printf "install ok installed"; exit 0; }; exit 1'
stub sudo 'exec "$@"'
stub sleep 'echo sleep >>"$FAKE_LOG"'
stub cmake 'echo "cmake $*" >>"$FAKE_LOG"'
stub git 'echo "fatal: not a git repository (or any of the parent directories): .git" >&2; exit 128'
# apt-get: the lock held for the first FAKE_LOCKED calls (all when "always"),
# or another failure when FAKE_APT_FAILS is set.
stub apt-get 'echo "apt-get $*" >>"$FAKE_LOG"
calls=$(grep -c "^apt-get" "$FAKE_LOG")
if [ -n "${FAKE_APT_FAILS:-}" ]; then echo "E: Unable to locate package $FAKE_APT_FAILS" >&2; exit 100; fi
if [ "$FAKE_LOCKED" = always ] || [ "$calls" -le "$FAKE_LOCKED" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
  exit 100
fi'

run_dev() {  # run_dev LOG OUT COMMAND: kodrel-dev with the stand-ins
  status=0
  FAKE_LOG=$1 PATH="$fakes:$PATH" KODREL_BUILD_DIR="$work/build" KODREL_JOBS=1 \
    "$source_root/tools/kodrel-dev" "$3" >"$2" 2>&1 || status=$?
}

# The lock held for two calls: waited for, then the update and the install.
log=$work/held.log out=$work/held.out
: >"$log"
FAKE_LOCKED=2 run_dev "$log" "$out" build
[ "$status" -eq 0 ] || { cat "$out"; fail "build after a lock let go ended with $status"; }
grep -q "another package manager holds the package lock; waiting for it (up to 5 minutes)" "$out" ||
  { cat "$out"; fail "the wait is not said"; }
[ "$(grep -c 'waiting for it' "$out")" -eq 1 ] || fail "the wait is said more than once"
grep -q "It is held by process 4242" "$out" || fail "the holder is not named"
[ "$(grep -c '^apt-get update' "$log")" -eq 3 ] || { cat "$log"; fail "update not tried again"; }
[ "$(grep -c '^apt-get install -y --no-install-recommends cmake' "$log")" -eq 1 ] || { cat "$log"; fail "no install"; }
[ "$(grep -c '^sleep' "$log")" -eq 2 ] || { cat "$log"; fail "not 5 s between the tries"; }
grep -q '^cmake --build' "$log" || fail "no build after the install"
echo "a held lock is waited for"

# The lock never let go: given up after 60 tries (5 minutes), nothing built.
log=$work/never.log out=$work/never.out
: >"$log"
FAKE_LOCKED=always run_dev "$log" "$out" build
[ "$status" -ne 0 ] || fail "a lock never let go did not fail"
[ "$(grep -c '^apt-get' "$log")" -eq 60 ] || { grep -c '^apt-get' "$log"; fail "not 60 tries"; }
grep -q "the package lock was still held after 5 minutes" "$out" || { cat "$out"; fail "no word on giving up"; }
! grep -q '^cmake' "$log" || fail "built without the packages"
echo "a lock never let go is given up after 5 minutes"

# Another failure is not waited for.
log=$work/other.log out=$work/other.out
: >"$log"
FAKE_LOCKED=0 FAKE_APT_FAILS=fp-compiler run_dev "$log" "$out" build
[ "$status" -eq 100 ] || fail "another apt-get failure ended with $status"
[ "$(grep -c '^apt-get' "$log")" -eq 1 ] || fail "another failure tried again"
grep -q "Unable to locate package fp-compiler" "$out" || fail "apt-get's message is not shown"
! grep -q "waiting" "$out" || fail "another failure is taken for the lock"
echo "another failure ends at once"

# package-deb from a tree that is not a git checkout, with build folders.
tree=$work/kodrel-src
mkdir -p "$tree/tools" "$tree/debian" "$tree/tests" "$tree/src/build-notes" "$tree/build/ui" \
  "$tree/build-deb/old" "$tree/build-windows"
cp "$source_root/tools/kodrel-dev" "$tree/tools/"
cp "$source_root/CMakeLists.txt" "$source_root/debian/changelog" "$tree/"
mv "$tree/changelog" "$tree/debian/changelog"
printf 'begin end.\n' >"$tree/src/main.pas"
printf 'kept\n' >"$tree/src/build-notes/notes.txt"
printf 'hidden\n' >"$tree/.hidden"
printf 'built\n' >"$tree/build/ui/kodrel"
printf 'old\n' >"$tree/build-deb/old/kodrel.deb"
printf '#!/bin/sh\nexit 77\n' >"$tree/tests/deb_package_test.sh"
version=$(sed -n 's/^project(Kodrel VERSION \([0-9.]*\).*/\1/p' "$tree/CMakeLists.txt")
stub dpkg-parsechangelog "echo $version-1"
stub dpkg-buildpackage 'find . -type f | sort >"$FAKE_LOG.files"; pwd >"$FAKE_LOG.folder"'
stub lintian 'exit 0'
log=$work/deb.log out=$work/deb.out
: >"$log"
status=0
FAKE_LOG=$log FAKE_ALL_INSTALLED=1 PATH="$fakes:$PATH" KODREL_DEB_BUILD_DIR="$work/deb" \
  "$tree/tools/kodrel-dev" package-deb >"$out" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$out"; fail "package-deb outside git ended with $status"; }
[ "$(cat "$log.folder")" = "$work/deb/kodrel-$version" ] || fail "built in $(cat "$log.folder")"
expected="./.hidden
./CMakeLists.txt
./debian/changelog
./src/build-notes/notes.txt
./src/main.pas
./tests/deb_package_test.sh
./tools/kodrel-dev"
[ "$(cat "$log.files")" = "$expected" ] || { cat "$log.files"; fail "the copy is not the tree without its build folders"; }
cmp -s "$tree/src/main.pas" "$work/deb/kodrel-$version/src/main.pas" || fail "a file copied changed"
[ -x "$work/deb/kodrel-$version/tools/kodrel-dev" ] || fail "the copy lost the execute bit"
echo "package-deb copies a tree without git, build folders left out"
