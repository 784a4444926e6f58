#!/usr/bin/env bash
# XFCE: the settings service and the desktop window (xfconfd + xfdesktop).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

xfconfd=$(ls /usr/lib/*/xfce4/xfconf/xfconfd 2>/dev/null | head -n 1)
[[ -x $xfconfd ]] || fail "xfconfd not found (scripts/install-deps --desktops)"
query() { xfconf-query -c xfce4-desktop -p "$1"; }

# A first logon: the settings service is up, the desktop has written nothing
# yet and starts a moment after the program has applied.
start xfconfd "$xfconfd"
wait_for_output "" xfconf-query -c xfce4-desktop -l
apply xfce "$picture" centred >/dev/null &
applying=$!
sleep 1
start xfdesktop xfdesktop --sm-client-disable
wait "$applying" || true
folder=''
for _ in {1..100}; do
  folder=$(xfconf-query -c xfce4-desktop -l 2>/dev/null | sed -n 's#/last-image$##p' | head -n 1)
  [[ -n $folder ]] && break
  sleep 0.2
done
[[ -n $folder ]] || fail "xfdesktop wrote no /backdrop folder in 20 s"
[[ $(query "$folder/last-image") == "$picture" ]] || fail "first logon: last-image is $(query "$folder/last-image")"
[[ $(query "$folder/image-style") == 1 ]] || fail "first logon: image-style is not centred"
expect_screen centred 1280 800
note "first logon: centred picture shown"

apply xfce "$picture" tiled || fail "tiled apply failed"
[[ $(query "$folder/image-style") == 2 ]] || fail "image-style is not tiled"
expect_screen tiled 1280 800
note "tiled picture shown"

apply xfce - centred || fail "default apply failed"
! query "$folder/last-image" >/dev/null 2>&1 || fail "last-image still set: $(query "$folder/last-image")"
expect_screen none 1280 800
note "default restored"
echo "xfce: all passed"
