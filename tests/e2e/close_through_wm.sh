#!/usr/bin/env bash
# Starts the real program on the sandbox's X display, closes its window the way a user
# does (through the window manager), and expects a clean exit. Also checks the program
# fails politely when there is no display at all.
#
#   tests/sandbox --display -- tests/e2e/close_through_wm.sh path/to/pictoday
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

(($# == 1)) || { echo "usage: $0 BINARY" >&2; exit 2; }
[[ -x $1 ]] || fail "$1 is not an executable"
[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run me through tests/sandbox --display"

expected_title=Pictoday
expected_size=436x195

# A private copy, so the data folder the program keeps beside itself lands here.
work=$(mktemp -d)
cp "$1" "$work/pictoday"
app_pid=''
cleanup() {
  if [[ -n $app_pid ]] && kill -0 "$app_pid" 2>/dev/null; then
    kill -KILL "$app_pid" 2>/dev/null || true
  fi
  rm -rf -- "$work"
}
trap cleanup EXIT

show_log() {
  echo "--- program stderr ---" >&2
  cat "$work/stderr" >&2 || true
}

# --- 1. open, close through the window manager, clean exit ---------------------------

(cd "$work" && exec ./pictoday) </dev/null >"$work/stdout" 2>"$work/stderr" &
app_pid=$!

id=$(timeout 20 xdotool search --sync --onlyvisible --name "^${expected_title}\$" 2>/dev/null \
     | head -n 1) || true
if [[ -z $id ]]; then
  kill -0 "$app_pid" 2>/dev/null || { show_log; fail "program exited before showing a window"; }
  show_log
  fail "no visible window titled '$expected_title' within 20 s"
fi

name=$(xdotool getwindowname "$id")
[[ $name == "$expected_title" ]] || fail "window title is '$name', expected '$expected_title'"

info=$(xwininfo -id "$id")
grep -q 'Map State: IsViewable' <<<"$info" || fail "window $id is not mapped: $info"

# The window manager may still be settling the first configure; give it a bounded moment.
size=''
for _ in {1..50}; do
  info=$(xwininfo -id "$id")
  size=$(awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}' <<<"$info")
  [[ $size == "$expected_size" ]] && break
  sleep 0.1
done
[[ $size == "$expected_size" ]] || fail "client area is $size, expected $expected_size"

# _NET_CLOSE_WINDOW to openbox, which then asks the program with WM_DELETE_WINDOW.
wmctrl -i -c "$(printf '0x%x' "$id")" || fail "wmctrl could not ask the window manager to close $id"

for _ in {1..100}; do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
  show_log
  fail "program still running 10 s after its window was closed through the window manager"
fi
status=0
wait "$app_pid" || status=$?
app_pid=''
((status == 0)) || { show_log; fail "program exited with status $status after close"; }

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
