#!/usr/bin/env bash
# The notification-area icon of the real program, in a real X11 tray (trayer) on the
# sandbox's display: the icon appears, a right click opens the menu at the pointer,
# minimising leaves no window on screen or taskbar, a single click does nothing, a
# double-click brings the window back to the front, and "Exit" from the menu ends the
# program and takes the icon away. Without a tray, minimising is an ordinary minimise: the
# window stays within reach.
#
#   tests/sandbox --display -- tests/e2e/tray.sh path/to/pictoday
set -euo pipefail

(($# == 1)) || { echo "usage: $0 BINARY" >&2; exit 2; }
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[[ -x $1 ]] || fail "$1 is not an executable"
command -v trayer >/dev/null || fail "trayer not found (scripts/install-deps --test)"
install_app "$1"

unmapped() { ! viewable "$1"; }
gone() { ! xwininfo -id "$1" >/dev/null 2>&1; }
icon_in_tray() {
  icon=$(xwininfo -tree -id "$panel" 2>/dev/null | awk '/"Pictoday"/ {print $1; exit}')
  [[ -n $icon ]] || return 1
  icon=$((icon)) # xdotool speaks decimal
  viewable "$icon"
}
in_client_list() { wmctrl -l | awk '{print $1}' | grep -qix "$(printf '0x%08x' "$1")"; }
not_in_client_list() { ! in_client_list "$1"; }
iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }

# --- no tray yet: an ordinary minimise -------------------------------------------------

icon=''
start_app
main=$(wait_main_window)
xdotool windowminimize "$main"
await iconic "$main" || fail "without a tray the window did not minimise"
# The window manager can only bring back a window that the program has not taken away.
wmctrl -i -a "$(printf '0x%x' "$main")"
await viewable "$main" || fail "without a tray the minimised window could not be restored"
in_client_list "$main" || fail "without a tray the window left the taskbar"
close_through_wm "$main"
wait_clean_exit

# --- the tray, then the program --------------------------------------------------------

start_helper trayer trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
  --transparent false
panel=$(timeout 20 xdotool search --sync --classname '^panel$' 2>/dev/null | head -n 1) || true
[[ -n $panel ]] || fail "trayer did not come up: $(cat "$work/trayer.log")"

start_app
await icon_in_tray || fail "no Pictoday icon in the tray within 10 s"
main=''
await eval '[[ -n $(shown_windows) ]]' || fail "no main window within 10 s"
main=$(shown_windows | head -n 1)
[[ $(xdotool getwindowname "$main") == Pictoday ]] || fail "the shown window is not the main window"

# --- right button: the menu opens at the pointer ---------------------------------------

xdotool mousemove --window "$icon" 8 8 click 3
menu=$(await find_menu "$main") || fail "a right click on the icon opened no menu"
eval "$(xdotool getmouselocation --shell)"
px=$X py=$Y
eval "$(xdotool getwindowgeometry --shell "$menu")"
# Qt may flip the menu to keep it on the screen, so the pointer is at one of its corners.
((px >= X - 2 && px <= X + WIDTH + 2 && py >= Y - 2 && py <= Y + HEIGHT + 2)) ||
  fail "menu at ${X},${Y} ${WIDTH}x${HEIGHT}, pointer at ${px},${py}"
xdotool key Escape
await unmapped "$menu" || fail "Escape did not close the menu"

# --- minimise: no window left on screen or on the taskbar ------------------------------

xdotool windowminimize "$main"
await no_shown_window || fail "after minimising these windows are still shown: $(shown_windows)"
# The window manager drops the entry when it sees the unmap: give it its moment.
await not_in_client_list "$main" ||
  fail "the minimised window is still in the window manager's client list (taskbar)"
viewable "$icon" || fail "the icon went away when the window was minimised"

# --- a single click does nothing on this kind of tray ----------------------------------

xdotool mousemove --window "$icon" 8 8 click 1
# Longer than a double-click's interval, so the next clicks start afresh.
sleep 0.6
no_shown_window || fail "a single click on the icon showed: $(shown_windows)"

# --- double-click: the window is back, in front ----------------------------------------

xdotool mousemove --window "$icon" 8 8 click --repeat 2 --delay 80 1
await viewable "$main" || fail "a double-click on the icon did not bring the window back"
await is_active "$main" || fail "the window came back, but not to the front"

# --- Exit from the menu while in the tray: the program ends, the icon goes -------------

xdotool windowminimize "$main"
await no_shown_window || fail "the second minimise left windows shown: $(shown_windows)"
xdotool mousemove --window "$icon" 8 8 click 3
await find_menu "$main" >/dev/null || fail "no menu on the second right click"
xdotool key x
wait_clean_exit Exit
await gone "$icon" || fail "the icon is still in the tray after the program ended"

echo "PASS: no tray: ordinary minimise; icon in the tray, menu at the pointer, minimise to tray, double-click restore," \
     "Exit from the menu removes the icon"
