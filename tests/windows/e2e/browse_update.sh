#!/usr/bin/env bash
# "..." with the real open dialog, then Update: the file typed into the
# dialog reaches the edit, the schedule and, at the close, Ledit in the
# system's own form, C:\probe\plain.bmp, as a Windows user typed it.
set -euo pipefail
# shellcheck source=tests/windows/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
command -v convert >/dev/null || fail "convert not found (scripts/install-deps --windows)"

mkdir -p -- "$WINEPREFIX/drive_c/probe"
convert -size 8x8 xc:teal BMP3:"$WINEPREFIX/drive_c/probe/plain.bmp"
file='C:\probe\plain.bmp'
schedule=$app_dir/data/shedule.dat

start_app
main=$(wait_main_window)
# "..." at 401,69 of the window, 23 x 23.
click_in "$main" $((401 + 11)) $((69 + 11))
title='Select a bitmap file...'
dialog=$(handle_of "$(wait_window "$title")")
wait_focused "$dialog" "the open dialog"
probe type "$file"
# Return accepts the name; where the name's completions have come up by
# then, it closes their list first, and a user presses it again.
for _ in 1 2 3; do
  probe key 13
  await --for 5 gone "$dialog" "$title" && break
done
gone "$dialog" "$title" || { list_windows; fail "the open dialog still shown after Return"; }
wait_focused "$(handle_of "$main")" "the main window after the dialog"

# Update at 354,106 of the window, 70 x 30: today had no entry, so no
# display choice (-1) goes with the name.
click_in "$main" $((354 + 35)) $((106 + 15))
expected=$work/expected.dat
printf '\r\n[%s]\r\nWall=%s\r\nTile=-1\r\n' "$(date +'%d\%m\%Y')" "$file" >"$expected"
await cmp -s -- "$expected" "$schedule" ||
  fail "Update wrote $(cat -A "$schedule" 2>/dev/null || echo nothing), not $(cat -A "$expected")"

probe close "$(handle_of "$main")"
wait_clean_exit
ledit=$(reg_values 'HKCU\Software\Tarvenn\Pictoday\Setup' | awk '$1 == "Ledit" { print $3 }')
[[ $ledit == "$file" ]] || fail "the close kept Ledit '$ledit', not $file"
echo "PASS: the dialog's $file reached the schedule and Ledit as it was typed"
