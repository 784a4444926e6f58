#!/usr/bin/env bash
# What a screen reader says of each control of the three windows (name and
# role, read over AT-SPI on the test's own accessibility bus), and the
# "Press" action of the oval buttons doing what a click does: "Update" stores,
# "Apply" puts the picture on the desktop, "Create" writes 32 days, "Close"
# ends the Information window.
#
#   tests/sandbox --display -- tests/e2e/screen_reader.sh path/to/pictoday
set -euo pipefail
(($# == 1)) || { echo "usage: $0 BINARY" >&2; exit 2; }
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_app "$1"
# Day and month names as the C locale spells them, in the program and here.
export LC_ALL=C

mkdir -p "$work/data" "$work/pics"
green=$work/pics/green.bmp blue=$work/pics/blue.bmp
convert -size 64x64 xc:'#12ab34' "BMP3:$green"
convert -size 64x64 xc:'#1234ab' "BMP3:$blue"
today=$(date +'%d\%m\%Y')
printf '\r\n[%s]\r\nWall=%s\r\nTile=1\r\n' "$today" "$green" >"$work/data/shedule.dat"
store_folder "$work/pics"

start_a11y_bus
start_app
main=$(wait_main_window)

# Every line must stand in the tree as it is: role|name from the window down.
expect_tree() {
  local tree line missing=()
  tree=$(atspi tree) || fail "could not read the accessible tree"
  for line in "$@"; do
    grep -qxF -- "$line" <<<"$tree" || missing+=("$line")
  done
  if ((${#missing[@]})); then
    printf '%s\n' "$tree" >&2
    fail "not in the tree above: $(printf '\n  %s' "${missing[@]}")"
  fi
  local nameless
  nameless=$(atspi nameless) || fail "controls without a name: $nameless"
}

await_corner() {
  local want=$1
  await eval '[[ $(desktop_corner) == "$want" ]]' || fail "desktop corner is $(desktop_corner), not $want"
}

click_named() {
  local x y w h
  read -r x y w h < <(atspi extents "$1")
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
}

# --- the main window ---------------------------------------------------------------
w='frame|Pictoday'
box="$w/panel|Wallpaper of $today"
days="$w/table|Calendar/table|$(date +'%B %Y')"
expect_tree \
  "$w/tool bar|Toolbar" \
  "$w/tool bar|Toolbar/push button|Exit" \
  "$w/tool bar|Toolbar/push button|Wallpaper selection" \
  "$w/tool bar|Toolbar/push button|Shedule" \
  "$w/tool bar|Toolbar/push button|Trash" \
  "$w/tool bar|Toolbar/check box|Auto-Run" \
  "$w/tool bar|Toolbar/push button|Help" \
  "$w/tool bar|Toolbar/push button|About" \
  "$w/table|Calendar/filler|/push button|Previous month" \
  "$w/table|Calendar/filler|/push button|Next month" \
  "$days/table column header|Monday" \
  "$days/table column header|Sunday" \
  "$days/table cell|$(date +'%A, %-d %B %Y'), today" \
  "$days/table cell|$(date -d "$(date +%Y-%m-01) -1 day" +'%A, %-d %B %Y')" \
  "$box/label|File name :" \
  "$box/text|File name :" \
  "$box/push button|Browse" \
  "$box/panel|Display/radio button|Centered" \
  "$box/panel|Display/radio button|Tile" \
  "$box/push button|Update" \
  "$w/push button|Apply"

# Update stores what the edit holds, Apply shows it: each by its Press action.
await_corner 12ab34
atspi settext 'text|File name :' "$blue"
atspi press Update
await grep -qF "Wall=$blue" "$work/data/shedule.dat" ||
  fail "Press on Update stored nothing: $(cat -A "$work/data/shedule.dat")"
atspi press Apply
await_corner 1234ab

# --- the selection window ----------------------------------------------------------
atspi press 'Wallpaper selection'
wait_window 'Please make a selection' >/dev/null
s='frame|Please make a selection'
expect_tree \
  "$s/label|Drives:" \
  "$s/list|Folders" \
  "$s/panel|Available wallpapers : " \
  "$s/list|Available wallpapers" \
  "$s/list|Available wallpapers/list item|blue.bmp" \
  "$s/list|Available wallpapers/list item|green.bmp"
grep -q "^$s/combo box|" <<<"$(atspi tree)" || fail "no drive box in the selection window"

# "Shedule" opens with a box, which would hold a Press until it closes: a
# click, as a user makes it. Then Create by its Press action.
xdotool windowactivate --sync "$main"
click_named Shedule
answer_box Schedule
answer_box Schedule
expect_tree 'frame|Create Wallpapers shedule/push button|Create'
atspi press Create
answer_box Schedule
days_written=$(grep -c '^Wall=' "$work/data/shedule.dat")
((days_written == 32)) || fail "Press on Create wrote $days_written days, not 32"

# --- the Information window --------------------------------------------------------
xdotool windowactivate --sync "$main"
click_named About
# shellcheck disable=SC2034  # read by the await below
info=$(wait_window Information)
i='dialog|Information'
expect_tree \
  "$i/filler|/page tab list|About..." \
  "$i/filler|/page tab list|About.../page tab|About..." \
  "$i/filler|/layered pane|/filler|/panel|/label|Pictoday" \
  "$i/filler|/layered pane|/filler|/panel|/link|www.pictoday.example" \
  "$i/filler|/layered pane|/filler|/panel|/link|support@pictoday.example" \
  "$i/filler|/layered pane|/filler|/panel|/image|Pictoday icon" \
  "$i/push button|Close"
atspi press Close
await eval '! viewable "$info"' || fail "Press on Close left the Information window up"

close_through_wm "$main"
wait_clean_exit
echo "PASS: every control of the three windows has a name and its role over AT-SPI;" \
     "Press on Update, Apply, Create and Close does what a click does"
