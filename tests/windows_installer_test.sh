#!/bin/sh
# The Windows installer, tried under Wine in a prefix of its own:
#   windows_installer_test.sh INSTALLER GOLDEN_DIR
# It installs silently, puts Kodrel's programs, Qt, the runtime, the Russian
# catalogue and a Start-menu shortcut in place; the installed kodrel.exe
# starts and shows its window "Kodrel" (under Xvfb); the installed
# kodrel-gen.exe writes the golden file's exact bytes; and the uninstaller
# removes everything the installer put there.
set -eu
installer=$1
golden=$2
[ -f "$installer" ] || { echo "skipped: no installer at $installer (cpack makes it)"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kodrel-installer.XXXXXX")
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

unset DISPLAY
wineboot -i >/dev/null 2>&1 || true
wineserver -w
target="$WINEPREFIX/drive_c/KodrelTest"

# Silent install; NSIS takes the folder as the last argument, unquoted.
wine "$installer" /S '/D=C:\KodrelTest'
wineserver -w
for file in kodrel.exe kodrel-gen.exe kodrel-run.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
  libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll qt.conf \
  plugins/platforms/qwindows.dll plugins/styles/qwindowsvistastyle.dll translations/qtbase_ru.qm \
  Uninstall.exe; do
  [ -f "$target/$file" ] || fail "the installer did not put $file in place"
done
shortcut=$(find "$WINEPREFIX/drive_c" -name 'Kodrel.lnk' | head -n 1)
[ -n "$shortcut" ] || fail "no Start-menu shortcut Kodrel.lnk"
echo "installed, with the shortcut $shortcut"

# The installed generator, as a user runs it, writes the golden bytes.
wine "$target/kodrel-gen.exe" --size 10 --type integer --fill random --max --min --sum --sum-above 5 \
  --sum-below 6 --product --product-above 7 --product-below 8 --mean --search 9 --bubble --binary-insertion \
  --selection --quick -o 'C:\out.pas' || fail "the installed kodrel-gen.exe failed"
cmp "$WINEPREFIX/drive_c/out.pas" "$golden/integer-random-every-task.pas" ||
  fail "the installed kodrel-gen.exe did not write the golden bytes"
echo "the installed kodrel-gen.exe writes the golden file's bytes"

# The installed window starts and shows itself under its title, on a display
# that Wine's desktop process, started afresh, takes up.
wineserver -k 2>/dev/null || true
wineserver -w
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  wine "$1/kodrel.exe" &
  for i in $(seq 1 120); do
    if xwininfo -root -tree 2>/dev/null | grep -q "\"Kodrel\""; then
      echo "the installed kodrel.exe shows the window \"Kodrel\""
      wineserver -k
      exit 0
    fi
    sleep 1
  done
  wineserver -k
  echo "FAIL: the installed kodrel.exe showed no window \"Kodrel\""
  exit 1' sh "$target"

# The uninstaller finishes in a copy of itself: wait for Wine's processes.
wine "$target/Uninstall.exe" /S
wineserver -w
[ ! -e "$target/kodrel.exe" ] || fail "the uninstaller left kodrel.exe"
left=$(find "$target" -type f 2>/dev/null | head -n 5)
[ -z "$left" ] || fail "the uninstaller left: $left"
[ -z "$(find "$WINEPREFIX/drive_c" -name 'Kodrel.lnk')" ] || fail "the uninstaller left the shortcut"
echo "uninstalled: nothing of Kodrel's is left"
