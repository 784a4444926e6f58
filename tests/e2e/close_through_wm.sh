#!/usr/bin/env bash
# Starts the real program on the sandbox's X display, closes its window the way a user
# does (through the window manager), and expects a clean exit. Also checks the program
# fails politely when there is no display at all.
#
#   tests/sandbox --display -- tests/e2e/close_through_wm.sh path/to/pictoday
set -euo pipefail

(($# == 1)) || { echo "usage: $0 BINARY" >&2; exit 2; }
[[ -x $1 ]] || { echo "FAIL: $1 is not an executable" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

expected_title=Pictoday
expected_size=436x195
install_app "$1"

# --- 1. open, close through the window manager, clean exit ---------------------------

start_app
id=$(wait_window "$expected_title")
name=$(xdotool getwindowname "$id")
[[ $name == "$expected_title" ]] || fail "window title is '$name', expected '$expected_title'"
xwininfo -id "$id" | grep -q 'Map State: IsViewable' || fail "window $id is not mapped"

# The window manager may still be settling the first configure; give it a bounded moment.
size=''
for _ in {1..50}; do
  size=$(window_size "$id")
  [[ $size == "$expected_size" ]] && break
  sleep 0.1
done
[[ $size == "$expected_size" ]] || fail "client area is $size, expected $expected_size"

close_through_wm "$id"
wait_clean_exit

# --- 2. no display: one line on stderr, non-zero exit, no crash ----------------------

status=0
(cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 ./pictoday) \
  </dev/null >"$work/stdout" 2>"$work/stderr" || status=$?
((status != 0)) || fail "without a display the program exited with status 0"
((status != 124)) || fail "without a display the program did not exit within 20 s"
((status < 128)) || { show_log; fail "without a display the program died from signal $((status - 128))"; }
lines=$(awk 'END {print NR}' "$work/stderr")
((lines == 1)) || { show_log; fail "without a display stderr has $lines lines, expected exactly 1"; }
if grep -Eqi 'qt\.qpa|abort|core dump' "$work/stderr"; then
  show_log
  fail "without a display stderr shows Qt's platform failure instead of the program's own message"
fi

echo "PASS: window '$expected_title' $expected_size closed through the window manager, status 0;" \
     "no-display start: status $status, \"$(<"$work/stderr")\""
