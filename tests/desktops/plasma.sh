#!/usr/bin/env bash
# KDE Plasma: plasmashell on the X display, Qt Quick drawing in software.
set -euo pipefail
# shellcheck source=tests/desktops/lib.sh
source "$(dirname "$0")/lib.sh"

command -v plasmashell >/dev/null || fail "plasmashell not found (scripts/install-deps --desktops)"
export QT_QUICK_BACKEND=software KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_CURRENT_DESKTOP=KDE
url="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$picture")"
appletsrc=$XDG_CONFIG_HOME/plasma-org.kde.plasma.desktop-appletsrc

# The value KEY of the image plugin's group of the first desktop that has one.
stored() {
  [[ -f $appletsrc ]] || return 1
  awk -v key="$1" '
    /^\[/ { inside = ($0 ~ /\]\[Wallpaper\]\[org\.kde\.image\]\[General\]$/) }
    inside && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$appletsrc"
}
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.kde.plasmashell 2>/dev/null | grep -q true
}

# The test bus starts only the services put in its own folder: the activity
# manager, without which the shell makes no desktops.
cp /usr/share/dbus-1/services/org.kde.ActivityManager.service "$PICTODAY_BUS_SERVICES/" ||
  fail "kactivitymanagerd's service file not found (scripts/install-deps --desktops)"

# The desktop's own look, from a first start with an empty profile (the
# panel and its clock left out); then the profile is emptied again.
default_region=1280x740+0+0
# Its tiles are laid out from the middle of the screen.
tile_anchor=centre
start_helper plasmashell plasmashell --no-respawn
shell=$!
has_desktop() { grep -q '^wallpaperplugin=org.kde.image' "$appletsrc" 2>/dev/null; }
capture_default has_desktop
stop_helper "$shell"
not_owned() { ! owned; }
await --for 5 --every 0.05 not_owned || true
rm -f "$appletsrc" "$XDG_CONFIG_HOME/plasmashellrc"

# A first logon with an empty profile: the program runs as soon as the shell
# is on the bus, before it has made its desktops. The apply tells whether it
# took at once (0) or only later (1); anything else is a fault.
start_helper plasmashell plasmashell --no-respawn
shell=$!
await --for 15 --every 0.05 owned || fail "plasmashell did not come on the bus: $(tail -n 5 "$work/plasmashell.log")"
status=0
apply kde "$picture" centred >/dev/null || status=$?
((status <= 1)) || fail "first logon: the apply ended with status $status"
wait_for_output "$url" stored Image
wait_for_output 6 stored FillMode
expect_screen centred 1280 800
note "first logon: centred picture shown (apply status $status)"

# The real program in a Plasma session: its own choice of back end, today's
# entry applied as it starts.
install_program
schedule_today "$picture" tiled
start_program env
wait_for_output 3 stored FillMode
stop_program
expect_screen tiled 1280 800
note "the program: tiled picture shown"

apply kde - centred || fail "default apply failed"
wait_for_output "" stored Image
expect_screen none 1280 800
kill -0 "$shell" 2>/dev/null || fail "plasmashell is gone: $(tail -n 5 "$work/plasmashell.log")"
note "default restored"
echo "plasma: all passed"
