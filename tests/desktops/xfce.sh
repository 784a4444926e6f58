#!/usr/bin/env bash
# XFCE: the settings service and the desktop window (xfconfd + xfdesktop).
set -euo pipefail
# shellcheck source=tests/desktops/lib.sh
source "$(dirname "$0")/lib.sh"

query() { xfconf-query -c xfce4-desktop -p "$1"; }
# The /backdrop folder of the first workspace xfdesktop has written.
workspace() { xfconf-query -c xfce4-desktop -l 2>/dev/null | sed -n 's#/last-image$##p' | head -n 1; }
has_workspace() { [[ -n $(workspace) ]]; }
alive() { kill -0 "$xfdesktop" 2>/dev/null || fail "xfdesktop is gone: $(tail -n 5 "$work/xfdesktop.log")"; }

start_xfconfd

# The desktop's own look, from a first start of xfdesktop; then the channel
# is emptied again, as before any logon.
start_helper xfdesktop xfdesktop --sm-client-disable
xfdesktop=$!
capture_default has_workspace
stop_helper "$xfdesktop"
xfconf-query -c xfce4-desktop -p /backdrop -r -R
wait_for_output "" xfconf-query -c xfce4-desktop -l

# A first logon: the settings service is up, the desktop has written nothing
# yet and starts a moment after the program has applied. The apply tells
# whether it took at once (0) or only later (1); anything else is a fault.
apply xfce "$picture" centred >/dev/null &
applying=$!
sleep 1
start_helper xfdesktop xfdesktop --sm-client-disable
xfdesktop=$!
status=0
wait "$applying" || status=$?
((status <= 1)) || fail "first logon: the apply ended with status $status"
await --for 20 has_workspace || fail "xfdesktop wrote no /backdrop folder in 20 s"
folder=$(workspace)
wait_for_output "$picture" query "$folder/last-image"
[[ $(query "$folder/image-style") == 1 ]] || fail "first logon: image-style is not centred"
expect_screen centred 1280 800
note "first logon: centred picture shown (apply status $status)"

# The real program, in an XFCE session: its own choice of back end, today's
# entry applied as it starts.
install_program
schedule_today "$picture" tiled
start_program env XDG_CURRENT_DESKTOP=XFCE
wait_for_output 2 query "$folder/image-style"
stop_program
expect_screen tiled 1280 800
note "the program: tiled picture shown"

apply xfce - centred || fail "default apply failed"
! query "$folder/last-image" >/dev/null 2>&1 || fail "last-image still set: $(query "$folder/last-image")"
expect_screen none 1280 800
alive
note "default restored"
echo "xfce: all passed"
