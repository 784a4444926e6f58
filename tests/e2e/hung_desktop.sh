#!/usr/bin/env bash
# A desktop settings service that holds every call does not hold the window:
# the main window is up while the service still holds the program's first
# call. On XFCE that very call's answer, given only then, brings today's
# picture; on MATE (GSettings through dconf) the program also ends cleanly
# while dconf's service still holds its write.
#
#   tests/sandbox --display -- tests/e2e/hung_desktop.sh path/to/pictoday path/to/wallpaper_fake_desktop
set -euo pipefail
(($# == 2)) || { echo "usage: $0 BINARY FAKE_DESKTOP" >&2; exit 2; }
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_app "$1"
fake_desktop=$2

picture=$work/pictures/sea.bmp
mkdir -p "$work/pictures" "$work/data"
convert -size 60x40 xc:'#12ab34' "BMP3:$picture"
printf '\r\n[%s]\r\nWall=%s\r\nTile=0\r\n' "$(date +'%d\%m\%Y')" "$picture" >"$work/data/shedule.dat"

# Starts the stand-in (ARGS...) holding every call, at BUS_NAME PATH.
start_fake() {
  fake_dest=$1 fake_path=$2
  shift 2
  start_helper fake "$fake_desktop" "$@" hold
  fake_pid=$!
  fake_ready() { [[ $(head -n 1 "$work/fake.out") == ready ]]; }
  await fake_ready || fail "the stand-in $1 did not start"
}
fake_call() { dbus-send --session --print-reply=literal --dest="$fake_dest" "$fake_path" "$@"; }
calls() {
  fake_call org.pictoday.FakeDesktop.FakeCalls | tr -s ' \n' ' ' | sed 's/^ *array \[ *//; s/ *\] *$//'
}
calls_are() { [[ $(calls) == "$1" ]]; }

# Starts the program with ENV..., waits until the stand-in holds FIRST_CALL
# and the window is up, and checks nothing else was asked meanwhile.
window_while_held() {
  local first_call=$1 started
  shift
  local app_command=(env "$@" ./pictoday)
  started=$(date +%s%N)
  start_app
  await calls_are "$first_call" || fail "the program did not call $first_call: $(calls)"
  main=$(wait_main_window)
  echo "-- window mapped $(( ($(date +%s%N) - started) / 1000000 )) ms after start"
  calls_are "$first_call" || fail "calls before the answer: $(calls)"
}

start_fake org.xfce.Xfconf /org/xfce/Xfconf xfconf workspaces
window_while_held GetAllProperties XDG_CURRENT_DESKTOP=XFCE
fake_call org.pictoday.FakeDesktop.FakeRelease >/dev/null
shown() {
  fake_call org.xfce.Xfconf.GetProperty string:xfce4-desktop \
    string:/backdrop/screen0/monitorVirtual-1/workspace0/last-image 2>/dev/null | sed 's/^ *variant *//'
}
picture_shown() { [[ $(shown) == "$picture" ]]; }
await picture_shown || fail "the held answer brought no picture; calls: $(calls)"
[[ $(calls) == "GetAllProperties "* ]] && [[ $(calls) != *"GetAllProperties "*GetAllProperties* ]] ||
  fail "the program asked again instead of taking the held answer: $(calls)"
close_through_wm "$main"
wait_clean_exit
kill -0 "$fake_pid" 2>/dev/null || fail "the stand-in settings service ended early"
stop_helper "$fake_pid"
echo "-- XFCE: the held answer applied"

start_fake ca.desrt.dconf /ca/desrt/dconf/Writer/user dconf
window_while_held Change XDG_CURRENT_DESKTOP=MATE GSETTINGS_BACKEND=dconf
close_through_wm "$main"
wait_clean_exit "its window was closed while dconf held its write"
echo "PASS: the window is up while a hung settings service holds the program's call (XFCE, MATE)"
