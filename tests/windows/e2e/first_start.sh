#!/usr/bin/env bash
# A first start puts the window titled "Pictoday" at 15,15; closing it with
# the close box writes the five settings with their types into Wine's registry.
set -euo pipefail
# shellcheck source=tests/windows/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_app
main=$(wait_main_window)
read -r handle _ _ frame_x frame_y _ <<<"$main"
# Qt places the visible frame, leaving out the resize border that Windows 10
# keeps invisible outside it: the top edge is 15, the left one 15 less that.
((frame_y == 15)) || fail "window top at $frame_y, not 15: $main"
((frame_x <= 15 && frame_x >= 15 - 8)) || fail "window left at $frame_x, not 15: $main"

probe close "$handle"
wait_clean_exit
values=$(reg_values 'HKCU\Software\Tarvenn\Pictoday\Setup')
for expected in 'top REG_DWORD 0xf' 'left REG_DWORD 0xf' 'Run REG_DWORD 0x1' 'Ledit REG_SZ'; do
  grep -qx "$expected" <<<"$values" || fail "no '$expected' under Setup: $values"
done
ldir=$(awk '$1 == "Ldir" && $2 == "REG_SZ"' <<<"$values")
[[ -n $ldir ]] || fail "no Ldir string under Setup: $values"
echo "PASS: first start at 15,15; the close wrote top, left, Run, Ledit and Ldir with their types"
