#!/usr/bin/env bash
# Today's entry is on the desktop as soon as the program has started:
# centred, then, after the entry is changed to tiled, tiled. A start-up that
# ends early on a mistyped setting applies nothing: today's picture, made
# ready meanwhile, never reaches the desktop.
#
#   tests/sandbox --display -- tests/e2e/wallpaper_at_start.sh path/to/pictoday
set -euo pipefail
(($# == 1)) || { echo "usage: $0 BINARY" >&2; exit 2; }
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_app "$1"

picture=$work/pictures/sea.bmp
mkdir -p "$work/pictures" "$work/data"
convert -size 200x100 xc:'#12ab34' "BMP3:$picture"

today=$(date +'%d\%m\%Y')
schedule() { printf '\r\n[%s]\r\nWall=%s\r\nTile=%s\r\n' "$today" "$picture" "$1" >"$work/data/shedule.dat"; }

# Waits (bounded) until the pixel at X Y has, or has not, the picture's colour.
expect_pixel() {
  local x=$1 y=$2 want=$3 got=''
  pixel_is() {
    got=$(root_pixel "$x" "$y")
    [[ $want == picture && $got == 12ab34 ]] || [[ $want == desktop && -n $got && $got != 12ab34 ]]
  }
  await --for 5 pixel_is || fail "root pixel at $x,$y is $got, expected the $want colour"
}

read -r width height < <(root_size)
cx=$((width / 2)) cy=$((height / 2))
corner_x=$((width - 20)) corner_y=$((height - 20))

schedule 0
start_app
main=$(wait_main_window)
expect_pixel "$cx" "$cy" picture
expect_pixel "$corner_x" "$corner_y" desktop
xprop -root _XROOTPMAP_ID | grep -q 'pixmap id' || fail "_XROOTPMAP_ID is not set"
close_through_wm "$main"
wait_clean_exit

schedule 1
start_app
main=$(wait_main_window)
expect_pixel "$corner_x" "$corner_y" picture
expect_pixel "$cx" "$cy" picture
close_through_wm "$main"
wait_clean_exit

published=$(xprop -root _XROOTPMAP_ID)
convert -size 200x100 xc:'#c8147a' "BMP3:$picture"
schedule 0
mkdir -p "$XDG_CONFIG_HOME/pictoday"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvenn\\Pictoday\\Setup]\n"top"="ab"\n' \
  >"$XDG_CONFIG_HOME/pictoday/HKEY_CURRENT_USER.reg"
# A window titled as the main window but not of its size.
error_box() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Pictoday$' 2>/dev/null); do
    [[ $(window_size "$id") != 436x195 ]] && { echo "$id"; return 0; }
  done
  return 1
}
# The tiled picture of before, where no window stands.
unchanged() {
  local got
  got=$(root_pixel "$corner_x" "$corner_y")
  [[ $got == 12ab34 ]] || fail "$1: the root shows $got, not the picture of before"
  [[ $(xprop -root _XROOTPMAP_ID) == "$published" ]] || fail "$1: another pixmap was published"
}
start_app
box=$(await --for 20 error_box) || fail "no error box at the start with a mistyped top"
sleep 1
unchanged "while the start-up's error was shown"
xdotool windowactivate --sync "$box" key Return
main=$(wait_main_window)
sleep 1
unchanged "once the window was shown"
close_through_wm "$main"
wait_clean_exit
echo "PASS: today's picture centred, then tiled, on the root window at start-up, and not after" \
     "a start-up that ended early"
