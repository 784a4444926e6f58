#!/usr/bin/env bash
# The zip holds all the program needs: unpacked into a fresh prefix with
# nothing on WINEPATH, it starts, reads data\shedule.dat beside itself (today's
# entry becomes the wallpaper), shows its window and ends cleanly. It says
# what it is: a README.txt for Windows' editors, and the licences of the
# program and of each part of others named in LICENSE.txt.
set -euo pipefail
unset WINEPATH
# shellcheck source=tests/windows/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

for file in pictoday.exe help.chm Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll; do
  [[ -f $app_dir/$file ]] || fail "the zip lacks $file"
done
[[ -d $app_dir/data && -z $(ls -A -- "$app_dir/data") ]] || fail "the zip has no empty data folder"

for text in README.txt LICENSE.txt; do
  [[ -s $app_dir/$text ]] || fail "the zip lacks $text"
  ! grep -qv $'\r$' "$app_dir/$text" || fail "$text has lines without Windows' CR LF"
done
for fact in 'Windows 10' 'data\shedule.dat' 'writable' \
            'HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run' 'administrator'; do
  grep -qF -- "$fact" "$app_dir/README.txt" || fail "README.txt says nothing of '$fact'"
done
copyright=$(probe resources "$app_exe" | sed -n 's/^LegalCopyright //p')
[[ -n $copyright ]] && grep -qF -- "$copyright" "$app_dir/LICENSE.txt" ||
  fail "LICENSE.txt does not carry the executable's '$copyright'"
mapfile -t named < <(grep -o 'licences\\[A-Za-z0-9.-]*\.txt' "$app_dir/LICENSE.txt" | sort -u)
((${#named[@]} > 0)) || fail "LICENSE.txt names no licence of the parts of others"
for licence in "${named[@]}"; do
  [[ -s $app_dir/${licence//\\//} ]] || fail "LICENSE.txt names $licence, which the zip lacks"
done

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
