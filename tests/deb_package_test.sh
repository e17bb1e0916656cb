#!/bin/sh
# The Debian package, installed as a user installs it and purged again:
#   deb_package_test.sh PACKAGE
# It installs with apt-get, runs kodrel-gen and the window (offscreen) from
# /usr/bin, checks the installed desktop entry, and purges the package,
# after which none of its files is left. This changes the machine's
# installed packages, so it runs only as root and only when asked to
# (CI=true, or KODREL_SYSTEM_INSTALL_TEST=1), and never over a kodrel that
# was installed before.
set -eu
package=$(realpath "$1")
fail() { echo "FAIL: $*"; exit 1; }
if [ "$(id -u)" -ne 0 ] || { [ "${CI:-}" != true ] && [ "${KODREL_SYSTEM_INSTALL_TEST:-}" != 1 ]; }; then
  echo "skipped: installs into the system; as root with CI=true or KODREL_SYSTEM_INSTALL_TEST=1"
  exit 77
fi
if dpkg-query -W -f='${Status}' kodrel 2>/dev/null | grep -q 'install ok installed'; then
  echo "skipped: a kodrel package is installed already, and is left as it is"
  exit 77
fi

DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$package"
files=$(dpkg -L kodrel)
/usr/bin/kodrel-gen --help | grep -q '^Usage: kodrel-gen' || fail "kodrel-gen --help"
/usr/bin/kodrel-gen --size 3 --type integer --fill random --max | grep -q 'uses crt;' || fail "kodrel-gen generates"
# The window starts and keeps running until it is stopped.
status=0
QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/kodrel || status=$?
[ "$status" -eq 124 ] || fail "kodrel ended with $status before it was stopped"
desktop-file-validate /usr/share/applications/org.kodrel.Kodrel.desktop || fail "desktop entry"
echo "installed: kodrel-gen and the window run, the desktop entry is valid"

DEBIAN_FRONTEND=noninteractive apt-get purge -y kodrel
! dpkg-query -W -f='${Status}' kodrel 2>/dev/null | grep -q 'installed' || fail "still installed after the purge"
for file in $files; do
  [ -d "$file" ] || [ ! -e "$file" ] || fail "the purge left $file"
done
echo "purged: none of its files is left"
