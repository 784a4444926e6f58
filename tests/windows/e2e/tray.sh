#!/usr/bin/env bash
# Minimising hides the window into the notification area (no window left on
# screen or on the taskbar); a double-click on the icon brings it back.
set -euo pipefail
# shellcheck source=tests/windows/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

main_state() { probe find Pictoday | awk -v h="$1" '$1 == h { print $2, $3 }'; }
hidden() { [[ $(main_state "$1") == "0 "* ]]; }
restored() { [[ $(main_state "$1") == "1 0" ]]; }

start_app
main=$(wait_main_window)
handle=$(handle_of "$main")

probe minimize "$handle"
await hidden "$handle" || fail "minimising left the window shown: $(main_state "$handle")"
sleep 1
hidden "$handle" || fail "the window came back by itself"

# Wine's notification area is the right end of its taskbar, one 20-pixel
# cell per icon: ours is the only one.
read -r tx ty tw th < <(probe list | awk '/\[Shell_TrayWnd\]/ { print $(NF - 3), $(NF - 2), $(NF - 1), $NF; exit }')
[[ -n ${tw:-} ]] || fail "no taskbar in Wine's desktop"
probe click $((tx + tw - 10)) $((ty + th / 2)) 2
await restored "$handle" || fail "a double-click on the icon did not bring the window back: $(main_state "$handle")"
echo "PASS: minimise hides the window into the tray; a double-click on the icon restores it"
