#!/bin/sh
# The Windows installer, tried under Wine in a prefix and a home folder of its
# own, as a learner on a fresh Windows meets it:
#   windows_installer_test.sh INSTALLER GOLDEN_DIR CONSOLE_KEYS_EXE
# It installs silently, puts Kodrel's programs, Qt, the runtime, the Russian
# catalogue, Free Pascal in fpc\ and the Start-menu shortcuts in place, and
# Wine's menu builder puts nothing into the home folder; the installed
# kodrel-gen.exe writes the golden file's exact bytes and the installed
# compiler compiles it with no setup, its messages in Russian; installed
# again with /DESKTOP it adds the desktop shortcut. Under Xvfb the installer
# shows itself in Russian, and the installed kodrel.exe, driven from the
# keyboard, generates a program and runs it with F9 in a console, where the
# learner types its input and reads its results. The uninstaller then removes
# everything the installer put there. Last it is installed page by page with
# Enter, into the default folder, and its finish page starts Kodrel.
set -eu
installer=$1
golden=$2
keys=$3
. "$(dirname "$0")/support/wine_prefix.sh"
[ -f "$installer" ] || skip "no installer at $installer (cpack makes it)"
for tool in Xvfb xwininfo xdotool; do
  command -v "$tool" >/dev/null || skip "no $tool (Debian's xvfb, x11-utils, xdotool)"
done

fail() { echo "FAIL: $*"; exit 1; }

unset DISPLAY
wine_prefix installer home
drive="$WINEPREFIX/drive_c"
target="$drive/KodrelTest"
desktop="$drive/users/Public/Desktop/Kodrel.lnk"

# Silent install; NSIS takes the folder as the last argument, unquoted.
wine "$installer" /S '/D=C:\KodrelTest'
wineserver -w
for file in kodrel.exe kodrel-gen.exe kodrel-run.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
  libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll qt.conf \
  plugins/platforms/qwindows.dll plugins/styles/qwindowsvistastyle.dll translations/qtbase_ru.qm \
  fpc/bin/x86_64-win64/ppcx64.exe fpc/bin/x86_64-win64/fpc.cfg fpc/msg/errorru.msg fpc/msg/errore.msg \
  fpc/units/x86_64-win64/rtl/system.ppu fpc/units/x86_64-win64/rtl/crt.ppu fpc/units/x86_64-win64/rtl/lnfodwrf.ppu \
  fpc/README.txt fpc/GPL-2.txt fpc/LGPL-2.1.txt fpc/copyright.txt Uninstall.exe; do
  [ -f "$target/$file" ] || fail "the installer did not put $file in place"
done
menu=$(find "$drive" -name 'Kodrel.lnk' -path '*Start Menu*' | head -n 1)
[ -n "$menu" ] || fail "no Start-menu shortcut Kodrel.lnk"
[ -f "$(dirname "$menu")/Удалить Kodrel.lnk" ] || fail "no shortcut to the uninstaller beside $menu"
[ ! -e "$desktop" ] || fail "a desktop shortcut without /DESKTOP"
echo "installed, with the shortcut $menu"
entries=$(find "$HOME" \( -name '*.desktop' -o -name '*.menu' -o -name '*.directory' -o -name '*.png' \) | head -n 5)
[ -z "$entries" ] || fail "Wine's menu builder wrote into the home folder: $entries"
echo "nothing in the home folder"

# The installed generator, as a user runs it, writes the golden bytes; the
# installed compiler compiles them with F9's switches and nothing else set up.
mkdir "$drive/work"
wine "$target/kodrel-gen.exe" --size 10 --type integer --fill random --max --min --sum --sum-above 5 \
  --sum-below 6 --product --product-above 7 --product-below 8 --mean --search 9 --bubble --binary-insertion \
  --selection --quick -o 'C:\work\prog.pas' || fail "the installed kodrel-gen.exe failed"
cmp "$drive/work/prog.pas" "$golden/integer-random-every-task.pas" ||
  fail "the installed kodrel-gen.exe did not write the golden bytes"
echo "the installed kodrel-gen.exe writes the golden file's bytes"
compiler='C:\KodrelTest\fpc\bin\x86_64-win64\ppcx64.exe'
(cd "$drive/work" && wine "$compiler" -Cr -Co -Ci -gl prog.pas >compile.log 2>&1) ||
  { cat "$drive/work/compile.log"; fail "the installed compiler did not compile the golden program"; }
[ -f "$drive/work/prog.exe" ] || fail "the installed compiler made no prog.exe"
printf 'begin\n  writeln(1)\n  writeln(2);\nend.\n' >"$drive/work/broken.pas"
(cd "$drive/work" && wine "$compiler" '-FrC:\KodrelTest\fpc\msg\errorru.msg' broken.pas >broken.log 2>&1) &&
  fail "the installed compiler compiled a broken program"
grep -q 'broken.pas(3,3) Фатально: Синтаксическая ошибка, ожидается ";"' "$drive/work/broken.log" ||
  { cat "$drive/work/broken.log"; fail "the installed compiler's Russian messages are not UTF-8 into a pipe"; }
echo "the installed compiler compiles the golden program, and says what is wrong in Russian"

# Installed again over it, with the desktop shortcut chosen.
wine "$installer" /S /DESKTOP '/D=C:\KodrelTest'
wineserver -w
[ -f "$desktop" ] || fail "no desktop shortcut with /DESKTOP"
echo "installed again, with the desktop shortcut"

# On a display, which Wine's desktop process, started afresh, takes up.
wineserver -k 2>/dev/null || true
wineserver -w
# The installer in Russian: its window's title.
sh "$(dirname "$0")/support/with_xvfb.sh" 1280x1024x24 sh -c '
  wine "$1" &
  for i in $(seq 1 120); do
    if xwininfo -root -tree 2>/dev/null | grep -q "\"Установка Kodrel\""; then
      echo "the installer shows its window \"Установка Kodrel\""
      wineserver -k
      exit 0
    fi
    sleep 1
  done
  wineserver -k
  echo "FAIL: the installer showed no window \"Установка Kodrel\""
  exit 1' sh "$installer"
wineserver -w

# The installed kodrel.exe, from the keyboard: size 3, integers, typed in,
# the maximum; F5 writes the program, F9 runs it. Its console gets 4, 9, 2,
# a key for the program's own wait and one for kodrel-run's.
sh "$(dirname "$0")/support/with_xvfb.sh" 1280x1024x24 sh -c '
  target=$1 keys=$2 screen=$3
  wine "$target/kodrel.exe" &
  for i in $(seq 1 120); do
    window=$(xdotool search --name "^Kodrel\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 1
  done
  [ -n "$window" ] || { wineserver -k; echo "FAIL: the installed kodrel.exe showed no window \"Kodrel\""; exit 1; }
  echo "the installed kodrel.exe shows the window \"Kodrel\""
  xdotool mousemove --window "$window" 400 300
  sleep 1
  xdotool type --delay 50 3
  xdotool key --delay 100 Tab Tab space Tab space Tab space F5 F9
  status=0
  wine "$keys" kodrel-run.exe "a[1]=" "4
9
2
" && wine "$keys" kodrel-run.exe "maximalnoe chislo" x &&
    wine "$keys" kodrel-run.exe "Программа завершена. Нажмите любую клавишу" y "$screen" || status=1
  wineserver -k
  exit $status' sh "$target" "$keys" 'C:\work\screen.txt' ||
  { cat "$drive/work/screen.txt" 2>/dev/null; fail "F9 in the installed kodrel.exe did not run the program in its console"; }
grep -q 'maximalnoe chislo -  9, ego nomer -  2' "$drive/work/screen.txt" ||
  { cat "$drive/work/screen.txt"; fail "the program's console does not show its result"; }
report=$(find "$drive/users" -path '*kodrel-run-*/run-1/report' | head -n 1)
grep -q '^end exit 0$' "$report" || { cat "$report"; fail "kodrel-run's report does not tell the program's end"; }
echo "F9 in the installed kodrel.exe compiles the program and runs it in its console"
wineserver -w

# The uninstaller finishes in a copy of itself: wait for Wine's processes.
wine "$target/Uninstall.exe" /S
wineserver -w
[ ! -e "$target/kodrel.exe" ] || fail "the uninstaller left kodrel.exe"
left=$(find "$target" -type f 2>/dev/null | head -n 5)
[ -z "$left" ] || fail "the uninstaller left: $left"
[ -z "$(find "$drive" -name 'Kodrel.lnk')" ] || fail "the uninstaller left a shortcut"
echo "uninstalled: nothing of Kodrel's is left"

# As a learner installs it: Enter on every page (the welcome, the licence
# accepted, the components with the desktop shortcut left out, the folder,
# the Start-menu folder, the installation, the finish page), whose
# "Запустить Kodrel" starts Kodrel.
wineserver -k 2>/dev/null || true
wineserver -w
sh "$(dirname "$0")/support/with_xvfb.sh" 1280x1024x24 sh -c '
  wine "$1" &
  for i in $(seq 1 120); do
    window=$(xdotool search --name "^Установка Kodrel" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 1
  done
  [ -n "$window" ] || { wineserver -k; echo "FAIL: the installer showed no window"; exit 1; }
  xdotool mousemove --window "$window" 200 100
  for press in $(seq 1 40); do
    sleep 1
    if xwininfo -root -tree 2>/dev/null | grep -q "\"Kodrel\": (\"kodrel.exe\""; then
      echo "the finish page started kodrel.exe"
      wineserver -k
      exit 0
    fi
    xdotool key Return
  done
  wineserver -k
  echo "FAIL: Enter through the installer did not end in Kodrel started"
  exit 1' sh "$installer"
wineserver -w
installed="$drive/Program Files/Kodrel"
[ -f "$installed/kodrel.exe" ] && [ -f "$installed/fpc/bin/x86_64-win64/ppcx64.exe" ] ||
  fail "the installer did not install into C:\\Program Files\\Kodrel"
[ ! -e "$desktop" ] || fail "a desktop shortcut that was not chosen"
echo "installed page by page into C:\\Program Files\\Kodrel"
wine "$installed/Uninstall.exe" /S
wineserver -w
left=$(find "$installed" -type f 2>/dev/null | head -n 5)
[ -z "$left" ] || fail "the uninstaller left: $left"
entries=$(find "$HOME" \( -name '*.desktop' -o -name '*.menu' -o -name '*.directory' -o -name '*.png' \) | head -n 5)
[ -z "$entries" ] || fail "Wine's menu builder wrote into the home folder: $entries"
echo "uninstalled again, and nothing went into the home folder"
