#!/usr/bin/env bash
# XFCE, many days without an entry: with four workspaces, each reset brings
# back xfdesktop's own picture, pixel for pixel, and xfdesktop lives through
# all of them.
#
#   xfce_resets.sh WALLPAPER_TESTS [RESETS]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
resets=${2:-32}

xfconfd=$(ls /usr/lib/*/xfce4/xfconf/xfconfd 2>/dev/null | head -n 1)
[[ -x $xfconfd ]] || fail "xfconfd not found (scripts/install-deps --desktops)"
wmctrl -n 4 || fail "the window manager would not make four workspaces"
start xfconfd "$xfconfd"
wait_for_output "" xfconf-query -c xfce4-desktop -l
start xfdesktop xfdesktop --sm-client-disable
xfdesktop_pid=$!
folders() { xfconf-query -c xfce4-desktop -l 2>/dev/null | grep -c '/workspace[0-9]*/last-image$'; }
wait_for_output 4 folders

# Three points of one grab: the centre, where a centred picture lies, and two corners.
sample() {
  "${shot_command[@]}" "$work/shot.png" >/dev/null 2>&1 || return 1
  convert "$work/shot.png" -format '%[pixel:p{640,400}] %[pixel:p{20,20}] %[pixel:p{1260,780}]' info:
}
# xfdesktop's own picture, once it has drawn it and holds still.
default='' last=''
for _ in {1..50}; do
  default=$(sample) && [[ -n $default && $default == "$last" ]] && break
  last=$default
  sleep 0.4
done
[[ -n $default && $default == "$last" ]] || fail "xfdesktop's picture did not settle"
note "xfdesktop's own picture: $default"

# Waits up to 20 s for xfdesktop's own picture, failing at once should it die.
back_to_default() {
  for _ in {1..100}; do
    kill -0 "$xfdesktop_pid" 2>/dev/null ||
      fail "reset $i: xfdesktop died: $(grep -v 'Invalid image style' "$work/xfdesktop.log" | tail -n 3)"
    [[ $(sample) == "$default" ]] && return 0
    sleep 0.2
  done
  return 1
}

dbus-monitor --session "type='method_call',interface='org.xfce.Xfconf',member='ResetProperty'" \
  >"$work/resets.log" 2>&1 &
pids+=("$!")
for ((i = 1; i <= resets; i++)); do
  apply xfce "$picture" centred >/dev/null || fail "reset $i: the picture was not applied"
  expect_screen centred 1280 800
  apply xfce - centred >/dev/null || fail "reset $i: the reset was not applied"
  back_to_default || fail "reset $i: the screen shows $(sample), not xfdesktop's own picture"
done
sleep 0.5
calls=$(grep -c 'member=ResetProperty' "$work/resets.log" || true)
echo "xfce_resets: $resets resets, each back to xfdesktop's own picture; $calls ResetProperty calls"
