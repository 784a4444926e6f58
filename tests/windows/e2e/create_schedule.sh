#!/usr/bin/env bash
# Create in the selection window: after Shedule's two hints the folder is
# chosen in the folder list, and Create writes the 32 days from the selected
# day into data\shedule.dat, each with one of the folder's bitmaps and the
# display mode chosen in the main window, leaving the other days as they
# were. The main window then still closes cleanly and keeps the folder.
set -euo pipefail
# shellcheck source=tests/windows/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
command -v convert >/dev/null || fail "convert not found (scripts/install-deps --windows)"

names=(a.bmp 'b b.bmp' c.bmp)
mkdir -p -- "$WINEPREFIX/drive_c/pics" "$app_dir/data"
for name in "${names[@]}"; do
  convert -size 8x8 xc:teal BMP3:"$WINEPREFIX/drive_c/pics/$name"
done
echo 'no picture' >"$WINEPREFIX/drive_c/pics/notes.txt"
convert -size 8x8 xc:navy BMP3:"$WINEPREFIX/drive_c/start.bmp"
# As the folder list names it.
folder='c:\pics'

# Days as the schedule names them, counted from today at noon so that a
# change of daylight saving time moves no day.
noon=$(date -d "$(date +%F) 12:00" +%s)
day() { date -d "@$((noon + $1 * 86400))" +'%d\%m\%Y'; }
# Yesterday lies before the 32 days and stays; today is shown centred.
schedule=$app_dir/data/shedule.dat
printf -v kept '[%s]\r\nWall=C:\\start.bmp\r\nTile=0\r\n' "$(day -1)"
printf '%s[%s]\r\nWall=C:\\start.bmp\r\nTile=0\r\n' "$kept" "$(day 0)" >"$schedule"

start_app
main=$(wait_main_window)
# Tile: the second button of the display group (at 209,96 of the window).
click_in "$main" 302 121
# Shedule on the toolbar: a hint, the selection window, a second hint.
click_in "$main" $((67 + 11)) $((3 + 11))
answer_box Schedule
answer_box Schedule
selection=$(wait_window 'Create Wallpapers shedule' 259x316)
handle=$(handle_of "$selection")

# A click on the folder list's first row (c:\) activates the window; typing
# goes to the row "pics" and Return opens it.
click_in "$selection" 40 37
wait_focused "$handle" "the click into the selection window's folder list"
probe type pics
probe key 13
wait_window '3 wallpaper(s) available' 259x316 >/dev/null

click_in "$selection" $((192 + 32)) $((284 + 15))
answer_box Schedule

# The exact bytes: yesterday untouched; today's values replaced in place;
# the 31 days after it appended, each after an empty line. Every day names
# a bitmap of the folder, drawn at random.
mapfile -t walls < <(tr -d '\r' <"$schedule" | sed -n "s/^Wall=${folder//\\/\\\\}\\\\//p")
((${#walls[@]} == 32)) || fail "Create wrote ${#walls[@]} bitmaps of $folder, not 32: $(cat -A "$schedule")"
expected=$work/expected.dat
{
  printf '%s' "$kept"
  for d in {0..31}; do
    [[ " ${names[*]} " == *" ${walls[d]} "* ]] || fail "day $(day "$d") names '${walls[d]}', no bitmap of $folder"
    ((d == 0)) || printf '\r\n'
    printf '[%s]\r\nWall=%s\\%s\r\nTile=1\r\n' "$(day "$d")" "$folder" "${walls[d]}"
  done
} >"$expected"
cmp -s -- "$expected" "$schedule" ||
  fail "shedule.dat is not the 32 days from today, tiled (< expected, > written):
$(diff <(cat -A "$expected") <(cat -A "$schedule"))"
(($(printf '%s\n' "${walls[@]}" | sort -u | wc -l) > 1)) || fail "all 32 days name ${walls[0]}: no random draw"

# The main window carries on: it closes cleanly and keeps the folder as Ldir.
probe close "$(handle_of "$main")"
wait_clean_exit
ldir=$(reg_values 'HKCU\Software\Tarvenn\Pictoday\Setup' | awk '$1 == "Ldir" { print $3 }')
[[ $ldir == "$folder" ]] || fail "the close kept Ldir '$ldir', not the folder chosen, $folder"
cmp -s -- "$expected" "$schedule" || fail "the close changed shedule.dat"
echo "PASS: Create wrote the 32 days from today, tiled, each a bitmap of $folder; the close kept Ldir"
