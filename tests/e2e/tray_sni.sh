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

fail() { echo "FAIL: $*" >&2; show_log; exit 1; }

(($# == 2)) || { echo "usage: $0 BINARY WATCHER" >&2; exit 2; }
[[ -n ${DISPLAY:-} && -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] ||
  { echo "FAIL: no display or bus: run me through tests/sandbox --display" >&2; exit 1; }

work=$(mktemp -d)
cp "$1" "$work/pictoday"
app_pid='' watcher_pid=''
cleanup() {
  local pid
  for pid in $app_pid $watcher_pid; do kill -KILL "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf -- "$work"
}
trap cleanup EXIT

show_log() {
  local f
  for f in stderr watcher.err; do
    [[ -s $work/$f ]] || continue
    echo "--- $f ---" >&2
    cat "$work/$f" >&2 || true
  done
}

# Polls a condition for up to ten seconds; the condition is a command.
await() {
  local _
  for _ in {1..100}; do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
shown_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null || true; }
no_shown_window() { [[ -z $(shown_windows) ]]; }
main_is_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$main" ]]; }
find_menu() {
  local w
  menu=''
  for w in $(shown_windows); do
    [[ $w == "$main" ]] || { menu=$w; return 0; }
  done
  return 1
}
# Calls a method of the program's item, as the host does.
item_call() {
  dbus-send --session --print-reply --dest="$service" "$path" "org.kde.StatusNotifierItem.$1" \
    int32:40 int32:10 >/dev/null || fail "the item did not answer $1"
}

"$2" >"$work/watcher.out" 2>"$work/watcher.err" </dev/null &
watcher_pid=$!
await grep -qx ready "$work/watcher.out" || fail "the watcher did not come up"

(cd "$work" && exec ./pictoday) </dev/null >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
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
await main_is_active || fail "the window came back, but not to the front"

xdotool windowminimize "$main"
await no_shown_window || fail "the second minimise left windows shown: $(shown_windows)"
item_call ContextMenu
menu=''
await find_menu || fail "the host's ContextMenu opened no menu"
xdotool key x
await eval '! kill -0 "$app_pid" 2>/dev/null' || fail "program still running 10 s after Exit"
status=0
wait "$app_pid" || status=$?
app_pid=''
((status == 0)) || fail "program exited with status $status after Exit"

echo "PASS: item registered; Activate restores the window to the front, SecondaryActivate does" \
     "nothing, ContextMenu opens the menu, Exit ends the program"
