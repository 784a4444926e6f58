#!/usr/bin/env bash
# Starts the real program on the sandbox's X display, closes its window the way a user
# does (through the window manager), and expects a clean exit. Also checks the program
# fails politely when there is no display at all.
#
#   tests/sandbox --display -- tests/e2e/close_through_wm.sh path/to/pictoday
set -euo pipefail

(($# == 1)) || { echo "usage: $0 BINARY" >&2; exit 2; }
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[[ -x $1 ]] || fail "$1 is not an executable"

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
has_expected_size() { [[ $(window_size "$id") == "$expected_size" ]]; }
await --for 5 has_expected_size || fail "client area is $(window_size "$id"), expected $expected_size"

close_through_wm "$id"
wait_clean_exit

# --- 2. no display: one line on stderr, non-zero exit, no crash ----------------------
# Also a Wayland name with nothing behind it, and a display that Qt has no
# platform plugin for (a qt.conf beside the copy points Qt at an empty plugin
# folder, as when the plugin's package is missing).

no_display() {
  local what=$1 status=0; shift
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout 20 ./pictoday) \
    </dev/null >"$work/stdout" 2>"$work/stderr" || status=$?
  ((status != 0)) || fail "$what: the program exited with status 0"
  ((status != 124)) || fail "$what: the program did not exit within 20 s"
  ((status < 128)) || fail "$what: the program died from signal $((status - 128))"
  lines=$(awk 'END {print NR}' "$work/stderr")
  ((lines == 1)) || fail "$what: stderr has $lines lines, expected exactly 1"
  ! grep -Eqi 'qt\.qpa|abort|core dump' "$work/stderr" ||
    fail "$what: stderr shows Qt's platform failure instead of the program's own message"
  no_display_line=$(<"$work/stderr")
}
no_display "without a display"
first_line=$no_display_line
no_display "with WAYLAND_DISPLAY naming no socket" WAYLAND_DISPLAY=wayland-none
grep -q 'WAYLAND_DISPLAY=wayland-none' <<<"$no_display_line" ||
  fail "the message does not name the Wayland display: $no_display_line"
mkdir -p "$work/no-plugins/platforms"
printf '[Paths]\nPlugins=%s\n' "$work/no-plugins" >"$work/qt.conf"
no_display "without a platform plugin" DISPLAY="$DISPLAY"
rm "$work/qt.conf"

echo "PASS: window '$expected_title' $expected_size closed through the window manager, status 0;" \
     "no-display start: \"$first_line\"; no plugin: \"$no_display_line\""
