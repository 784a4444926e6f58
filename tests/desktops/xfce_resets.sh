#!/usr/bin/env bash
# XFCE, many days without an entry: with four workspaces, each reset brings
# back xfdesktop's own picture, pixel for pixel, and xfdesktop lives through
# all of them.
#
#   xfce_resets.sh WALLPAPER_TESTS [RESETS]
set -euo pipefail
# shellcheck source=tests/desktops/lib.sh
source "$(dirname "$0")/lib.sh"
resets=${2:-32}

wmctrl -n 4 || fail "the window manager would not make four workspaces"
start_xfconfd
start_helper xfdesktop xfdesktop --sm-client-disable
xfdesktop_pid=$!
folders() { xfconf-query -c xfce4-desktop -l 2>/dev/null | grep -c '/workspace[0-9]*/last-image$'; }
wait_for_output 4 folders

# Three points of one grab: the centre, where a centred picture lies, and two corners.
sample() {
  shoot "$work/shot.png" || return 1
  convert "$work/shot.png" -format '%[pixel:p{640,400}] %[pixel:p{20,20}] %[pixel:p{1260,780}]' info:
}
# xfdesktop's own picture, once it has drawn it and holds still.
default='' last=''
settled() {
  last=$default
  default=$(sample) && [[ -n $default && $default == "$last" ]]
}
await --for 30 --every 0.4 settled || fail "xfdesktop's picture did not settle"
note "xfdesktop's own picture: $default"

# Waits up to 20 s for xfdesktop's own picture, failing at once should it die.
back_to_default() { await --for 20 default_or_died; }
default_or_died() {
  kill -0 "$xfdesktop_pid" 2>/dev/null ||
    fail "reset $i: xfdesktop died: $(grep -v 'Invalid image style' "$work/xfdesktop.log" | tail -n 3)"
  [[ $(sample) == "$default" ]]
}

start_helper resets dbus-monitor --session "type='method_call',interface='org.xfce.Xfconf',member='ResetProperty'"
for ((i = 1; i <= resets; i++)); do
  apply xfce "$picture" centred >/dev/null || fail "reset $i: the picture was not applied"
  expect_screen centred 1280 800
  apply xfce - centred >/dev/null || fail "reset $i: the reset was not applied"
  back_to_default || fail "reset $i: the screen shows $(sample), not xfdesktop's own picture"
done
sleep 0.5
calls=$(grep -c 'member=ResetProperty' "$work/resets.out" || true)
echo "xfce_resets: $resets resets, each back to xfdesktop's own picture; $calls ResetProperty calls"
