#!/usr/bin/env bash
# KDE Plasma: plasmashell on the X display, Qt Quick drawing in software.
set -euo pipefail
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

# A first logon with an empty profile: the program runs as soon as the shell
# is on the bus, before it has made its desktops.
start plasmashell plasmashell --no-respawn
for _ in {1..300}; do owned && break; sleep 0.05; done
owned || fail "plasmashell did not come on the bus: $(tail -n 5 "$work/plasmashell.log")"
apply kde "$picture" centred >/dev/null || true
wait_for_output "$url" stored Image
wait_for_output 6 stored FillMode
expect_screen centred 1280 800
note "first logon: centred picture shown"

apply kde "$picture" tiled || fail "tiled apply failed"
wait_for_output 3 stored FillMode
expect_screen tiled 1280 800
note "tiled picture shown"

apply kde - centred || fail "default apply failed"
wait_for_output "" stored Image
expect_screen none 1280 800
note "default restored"
echo "plasma: all passed"
