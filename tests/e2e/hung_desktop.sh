#!/usr/bin/env bash
# A desktop settings service that holds every call does not hold the window:
# the main window is up while the service still holds the program's first
# call, and that very call's answer, given only then, brings today's picture.
#
#   tests/sandbox --display -- tests/e2e/hung_desktop.sh path/to/pictoday path/to/wallpaper_fake_desktop
set -euo pipefail
(($# == 2)) || { echo "usage: $0 BINARY FAKE_DESKTOP" >&2; exit 2; }
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_app "$1"

picture=$work/pictures/sea.bmp
mkdir -p "$work/pictures" "$work/data"
convert -size 60x40 xc:'#12ab34' "BMP3:$picture"
printf '\r\n[%s]\r\nWall=%s\r\nTile=0\r\n' "$(date +'%d\%m\%Y')" "$picture" >"$work/data/shedule.dat"

coproc fake { exec "$2" xfconf workspaces hold 2>"$work/fake.log"; }
helper_pids+=("$fake_PID")
extra_logs+=(fake.log)
read -r -t 20 line <&"${fake[0]}" && [[ $line == ready ]] || fail "the stand-in settings service did not start"

fake_call() {
  dbus-send --session --print-reply=literal --dest=org.xfce.Xfconf /org/xfce/Xfconf "$@"
}
calls() { fake_call org.pictoday.FakeDesktop.FakeCalls | tr -s ' \n' ' ' | sed 's/^ *array \[ *//; s/ *\] *$//'; }
shown() {
  fake_call org.xfce.Xfconf.GetProperty string:xfce4-desktop \
    string:/backdrop/screen0/monitorVirtual-1/workspace0/last-image 2>/dev/null | sed 's/^ *variant *//'
}
calls_are() { [[ $(calls) == "$1" ]]; }

started=$(date +%s%N)
XDG_CURRENT_DESKTOP=XFCE start_app
await calls_are GetAllProperties || { show_log; fail "the program did not ask the settings service: $(calls)"; }
main=$(wait_main_window)
mapped=$(( ($(date +%s%N) - started) / 1000000 ))
echo "-- window mapped ${mapped} ms after start"
calls_are GetAllProperties || fail "calls before the answer: $(calls)"

fake_call org.pictoday.FakeDesktop.FakeRelease >/dev/null
picture_shown() { [[ $(shown) == "$picture" ]]; }
await picture_shown || { show_log; fail "the held answer brought no picture; calls: $(calls)"; }
[[ $(calls) == "GetAllProperties "* ]] && [[ $(calls) != *"GetAllProperties "*GetAllProperties* ]] ||
  fail "the program asked again instead of taking the held answer: $(calls)"
close_through_wm "$main"
wait_clean_exit
echo "PASS: window mapped ${mapped} ms after start while the settings service held the call; its answer applied"
