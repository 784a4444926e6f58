#!/usr/bin/env bash
# The zip holds all the program needs: unpacked into a fresh prefix with
# nothing on WINEPATH, it starts, reads data\shedule.dat beside itself (today's
# entry becomes the wallpaper), shows its window and ends cleanly.
set -euo pipefail
unset WINEPATH
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

for file in pictoday.exe help.chm Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll; do
  [[ -f $app_dir/$file ]] || fail "the zip lacks $file"
done
[[ -d $app_dir/data && -z $(ls -A -- "$app_dir/data") ]] || fail "the zip has no empty data folder"

mkdir -p -- "$WINEPREFIX/drive_c/pics"
convert -size 8x8 xc:navy BMP3:"$WINEPREFIX/drive_c/pics/today.bmp"
printf '[%s]\r\nWall=C:\\pics\\today.bmp\r\nTile=0\r\n' "$(date +'%d\%m\%Y')" >"$app_dir/data/shedule.dat"

start_app
main=$(wait_main_window)
applied() { [[ $(probe wallpaper) == 'C:\pics\today.bmp' ]]; }
await applied || fail "today's entry was not applied: '$(probe wallpaper)'"
probe close "$(handle_of "$main")"
wait_clean_exit
echo "PASS: the unpacked zip runs on its own and reads its schedule from data\\ beside itself"
