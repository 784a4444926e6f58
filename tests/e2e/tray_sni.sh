#!/usr/bin/env bash
# The tray on a StatusNotifierItem host, as KDE Plasma and GNOME's AppIndicator
# extension are: a watcher of the test's own on the sandbox's bus stands in for
# the host. The program's item registers there; the host's Activate (what those
# desktops send for a primary click) brings the minimised window back to the
# front, SecondaryActivate does nothing, ContextMenu opens the menu and "Exit"
# from it ends the program.
#
#   tests/sandbox --display -- tests/e2e/tray_sni.sh path/to/pictoday path/to/sni_watcher
set -euo pipefail

(($# == 2)) || { echo "usage: $0 BINARY WATCHER" >&2; exit 2; }
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || fail "no bus: run me through tests/sandbox --display"
install_app "$1"

# Calls a method of the program's item, as the host does.
item_call() {
  dbus-send --session --print-reply --dest="$service" "$path" "org.kde.StatusNotifierItem.$1" \
    int32:40 int32:10 >/dev/null || fail "the item did not answer $1"
}

start_helper watcher "$2"
await grep -qx ready "$work/watcher.out" || fail "the watcher did not come up"

start_app
await eval '(($(wc -l <"$work/watcher.out") >= 2))' || fail "no item registered with the watcher"
read -r service path < <(sed -n 2p "$work/watcher.out")
main=''
await eval '[[ -n $(shown_windows) ]]' || fail "no main window within 10 s"
main=$(shown_windows | head -n 1)
[[ $(xdotool getwindowname "$main") == Pictoday ]] || fail "the shown window is not the main window"

xdotool windowminimize "$main"
await no_shown_window || fail "after minimising these windows are still shown: $(shown_windows)"

item_call SecondaryActivate
sleep 0.3
no_shown_window || fail "SecondaryActivate showed a window"

item_call Activate
await viewable "$main" || fail "the host's Activate did not bring the window back"
await is_active "$main" || fail "the window came back, but not to the front"

xdotool windowminimize "$main"
await no_shown_window || fail "the second minimise left windows shown: $(shown_windows)"
item_call ContextMenu
await find_menu "$main" >/dev/null || fail "the host's ContextMenu opened no menu"
xdotool key x
wait_clean_exit Exit

echo "PASS: item registered; Activate restores the window to the front, SecondaryActivate does" \
     "nothing, ContextMenu opens the menu, Exit ends the program"
