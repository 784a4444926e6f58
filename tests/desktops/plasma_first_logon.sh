#!/usr/bin/env bash
# KDE Plasma, the first logon of a new account: the program starts before
# plasmashell owns its name, and the shell, once up, shows today's picture.
#
#   plasma_first_logon.sh WALLPAPER_TESTS PICTODAY
set -euo pipefail
# shellcheck source=tests/desktops/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/desktops/program.sh
source "$(dirname "$0")/program.sh"
program=${2:?usage: $0 WALLPAPER_TESTS PICTODAY}

command -v plasmashell >/dev/null || fail "plasmashell not found (scripts/install-deps --desktops)"
export QT_QUICK_BACKEND=software KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_CURRENT_DESKTOP=KDE
url="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$picture")"
appletsrc=$XDG_CONFIG_HOME/plasma-org.kde.plasma.desktop-appletsrc
cp /usr/share/dbus-1/services/org.kde.ActivityManager.service "$PICTODAY_BUS_SERVICES/" ||
  fail "kactivitymanagerd's service file not found (scripts/install-deps --desktops)"

# KEY of the image plugin's group, from every desktop that has one.
stored() {
  [[ -f $appletsrc ]] || return 1
  awk -v key="$1" '
    /^\[/ { inside = ($0 ~ /\]\[Wallpaper\]\[org\.kde\.image\]\[General\]$/) }
    inside && index($0, key "=") == 1 { print substr($0, length(key) + 2) }' "$appletsrc" | sort -u
}

install_program
schedule_today "$picture" centred
started=$(date +%s%N)
start_program env
mapped=$(program_window_after "$started")
note "window mapped $mapped ms after start, no shell on the bus yet"
[[ ! -f $appletsrc ]] || fail "the shell's settings exist before the shell"

start_helper plasmashell plasmashell --no-respawn
wait_for_output "$url" stored Image
wait_for_output 6 stored FillMode
expect_screen centred 1280 800
skip_if_day_changed
echo "plasma_first_logon: the shell started after the program shows today's picture centred"
