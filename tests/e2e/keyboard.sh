#!/usr/bin/env bash
# Every toolbar and oval-button action of the real program by the keyboard
# alone: Tab, Shift+Tab, the arrow keys, Space, Return and Escape, typed into
# the focused window. Switching windows is the window manager's (Alt+Tab on a
# desktop, wmctrl here). Where the focus is, is read over AT-SPI.
#
#   tests/sandbox --display -- tests/e2e/keyboard.sh path/to/pictoday
set -euo pipefail
(($# == 1)) || { echo "usage: $0 BINARY" >&2; exit 2; }
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_app "$1"
export LC_ALL=C

mkdir -p "$work/pics" "$work/bin"
blue=$work/pics/blue.bmp green=$work/pics/green.bmp
convert -size 64x64 xc:'#1234ab' "BMP3:$blue"
convert -size 64x64 xc:'#12ab34' "BMP3:$green"
store_folder "$work/pics"
store=$XDG_CONFIG_HOME/pictoday/HKEY_CURRENT_USER.reg
# What the program hands the desktop to open, one line each.
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH
schedule=$work/data/shedule.dat
entry=$XDG_CONFIG_DIRS/autostart/Pictoday.desktop

key() { xdotool key --clearmodifiers --delay 30 "$@"; }
# The focus is (its path ends in) WHAT, waiting a moment for it to land.
expect_focus() {
  local want=$1
  await eval '[[ $(atspi focus) == *"$want" ]]' || fail "focus is on '$(atspi focus)', not '$want'"
}
activate() { xdotool windowactivate --sync "$1"; }

start_a11y_bus
start_app
main=$(wait_main_window)
activate "$main"
today=$(date +'%A, %-d %B %Y')

# --- the day view: type, choose, browse, Update, show again, Apply -------------------
# The window opens on the calendar; round past Browse and Update (Apply is
# off: today has no entry yet) to the file name.
expect_focus "table cell|$today, today"
key Tab Tab Tab
expect_focus 'text|File name :'
xdotool type --delay 10 "$blue"
key Tab
expect_focus 'radio button|Centered'
# No entry today, so nothing is chosen: the arrow moves, Space chooses.
key Right
expect_focus 'radio button|Tile'
key space
key Tab
expect_focus 'push button|Exit'
key Tab
expect_focus "table cell|$today, today"
key Tab
expect_focus 'push button|Browse'
key space
# shellcheck disable=SC2034  # read by the await below
chooser=$(wait_window 'Select a bitmap file...')
key Escape
await eval '! viewable "$chooser"' || fail "Escape left the file chooser open"
expect_focus 'push button|Browse'
key Tab
expect_focus 'push button|Update'
key space
await grep -qF "Wall=$blue" "$schedule" || fail "Update by Space stored nothing"
grep -qF 'Tile=1' "$schedule" || fail "Update did not store Tile as chosen"
# Apply is off until the day is shown again: Return on the day shows it.
key shift+Tab shift+Tab
expect_focus "table cell|$today, today"
key Return
key Tab Tab Tab
expect_focus 'push button|Apply'
key Return
await eval '[[ $(desktop_corner) == 1234ab ]]' || fail "Apply by Return did not tile the picture"

# --- the toolbar: one stop, arrows between its buttons -------------------------------
key Tab Tab Tab
expect_focus 'push button|Exit'
key Right
expect_focus 'push button|Wallpaper selection'
key space
selection=$(wait_window 'Please make a selection')
activate "$selection"
# Through the drive box and the folder list to the bitmaps; Return picks.
for _ in 1 2 3 4; do
  [[ $(atspi focus) == *'list|Available wallpapers'* ]] && break
  key Tab
done
key Home Down
expect_focus 'list|Available wallpapers/list item|green.bmp'
key Return
await eval '[[ $(atspi text "text|File name :") == "$green" ]]' ||
  fail "Return on green.bmp did not pick it: $(atspi text 'text|File name :')"

activate "$main"
expect_focus 'push button|Wallpaper selection'
key Right
expect_focus 'push button|Shedule'
key space
answer_box Schedule
answer_box Schedule
activate "$(wait_window 'Create Wallpapers shedule')"
key Tab
expect_focus 'push button|Create'
key space
answer_box Schedule
days=$(grep -c '^Wall=' "$schedule")
((days == 32)) || fail "Create by Space wrote $days days, not 32"

activate "$main"
expect_focus 'push button|Shedule'
key Right
expect_focus 'push button|Trash'
key space
answer_box 'Trash\?' # a pattern: the ? is a character of its own
await eval '[[ ! -e $schedule ]]' || fail "Trash by Space and Return (Yes) kept the schedule"

key Right
expect_focus 'check box|Auto-Run'
key space # pressed at a first start: released now, nothing to take out
[[ ! -e $entry ]] || fail "releasing Auto-Run left a logon entry"
key space
await eval '[[ -e $entry ]]' || fail "pressing Auto-Run by Space made no logon entry"

key Right
expect_focus 'push button|Help'
key Return
await grep -q 'help\.chm$' "$work/opened" || fail "Help by Return opened nothing"

key Right
expect_focus 'push button|About'
key space
# shellcheck disable=SC2034  # read by the await below
info=$(wait_window Information)
expect_focus 'page tab|About...'
key Tab
expect_focus 'link|www.pictoday.example'
key Return
await grep -qx 'http://www.pictoday.example' "$work/opened" || fail "Return on the link opened nothing"
key Escape
await eval '! viewable "$info"' || fail "Escape left the Information window up"
expect_focus 'push button|About'
key space
# shellcheck disable=SC2034  # read by the await below
info=$(wait_window Information)
expect_focus 'link|www.pictoday.example' # where the keyboard left it
key Tab Tab
expect_focus 'push button|Close'
key space
await eval '! viewable "$info"' || fail "Close by Space left the Information window up"

key Home
expect_focus 'push button|Exit'
key Return
wait_clean_exit 'Exit was pressed with Return'
grep -qxF "\"Ledit\"=\"$green\"" "$store" || fail "the close did not keep the picked name"
echo "PASS: every toolbar and oval-button action, Browse, the picker and the links by the" \
     "keyboard alone; Escape leaves the Information window"
