#!/usr/bin/env bash
# Today's entry is the desktop's wallpaper at start; Apply writes it again,
# with TileWallpaper under HKCU\Control Panel\Desktop, and the Wine desktop
# shows the day's bitmap tiled.
set -euo pipefail
# shellcheck source=tests/windows/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
command -v convert >/dev/null || fail "convert not found (scripts/install-deps --windows)"

mkdir -p -- "$WINEPREFIX/drive_c/pics" "$app_dir/data"
convert -size 64x48 xc:'#c83214' BMP3:"$WINEPREFIX/drive_c/pics/day one.bmp"
bitmap='C:\pics\day one.bmp'
printf '[%s]\r\nWall=%s\r\nTile=1\r\n' "$(date +'%d\%m\%Y')" "$bitmap" >"$app_dir/data/shedule.dat"

desktop_key='HKCU\Control Panel\Desktop'
wallpaper_is() { [[ $(probe wallpaper) == "$1" ]]; }
tiled() { reg_values "$desktop_key" | grep -qx 'TileWallpaper REG_SZ 1'; }

start_app
main=$(wait_main_window)
await wallpaper_is "$bitmap" || fail "the start did not apply today's entry: '$(probe wallpaper)'"

# Another wallpaper, no tiling: Apply alone must bring both back.
probe wallpaper ''
timeout 60 "$WINE" reg delete "$desktop_key" /v TileWallpaper /f </dev/null >/dev/null 2>&1 || true
tiled && fail "TileWallpaper is still there after deleting it"
click_in "$main" $((356 + 35)) $((158 + 15))
await wallpaper_is "$bitmap" || fail "Apply did not set '$bitmap': '$(probe wallpaper)'"
await tiled || fail "Apply wrote no TileWallpaper 1: $(reg_values "$desktop_key" | grep -i tile)"

# The desktop's own pixels, far from the window: the bitmap's colour.
desktop=$(xdotool search --name 'Wine desktop' | head -n 1)
[[ -n $desktop ]] || fail "no Wine desktop window on the display"
eval "$(xdotool getwindowgeometry --shell "$desktop")"
pixel=$(import -window root -crop "1x1+$((X + 800))+$((Y + 600))" -depth 8 txt:- | tail -n 1)
grep -qi '#C83214' <<<"$pixel" || fail "the desktop at 800,600 is not the bitmap's colour: $pixel"
echo "PASS: today's bitmap on the desktop at start and after Apply, TileWallpaper 1 written"
