#!/bin/sh
# Runs a command on the X display in DISPLAY under Debian's openbox, with the
# bottom of the screen kept for a taskbar, as a desktop keeps it:
#   with_openbox.sh TASKBAR_PIXELS COMMAND [ARGUMENT]...
# With KODREL_MAXIMISED_BY_THE_WINDOW_MANAGER set it maximises every window
# it puts on the screen, as some desktops are set up to. The window
# manager's configuration and whatever it stores lie in a temporary folder
# of its own, which goes with it.
set -u
taskbar=$1
shift
home=$(mktemp -d "${TMPDIR:-/tmp}/kodrel-openbox.XXXXXX")
applications=
if [ -n "${KODREL_MAXIMISED_BY_THE_WINDOW_MANAGER:-}" ]; then
  applications='<applications><application class="*"><maximized>yes</maximized></application></applications>'
fi
cat >"$home/rc.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>$taskbar</bottom><left>0</left><right>0</right></margins>
  <placement><policy>Smart</policy></placement>
  <theme><name>Clearlooks</name></theme>
  <desktops><number>1</number></desktops>
  $applications
</openbox_config>
XML
HOME=$home XDG_CONFIG_HOME=$home XDG_CACHE_HOME=$home XDG_DATA_HOME=$home XDG_STATE_HOME=$home \
  openbox --sm-disable --config-file "$home/rc.xml" >"$home/openbox.log" 2>&1 &
wm=$!
cleanup() {
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
# Until it manages the screen and has set the work area.
tries=0
until xprop -root _NET_WORKAREA 2>/dev/null | grep -q '='; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$wm" 2>/dev/null; then
    echo "openbox did not start:" >&2
    cat "$home/openbox.log" >&2
    exit 1
  fi
  sleep 0.05
done
# For a test that holds the window manager up.
KODREL_WINDOW_MANAGER_PID=$wm
export KODREL_WINDOW_MANAGER_PID
"$@"
