# shellcheck shell=bash
# The end-to-end tests' own steps over the shared harness: the real program on
# the X display of tests/sandbox --display. Source it, then call start_app etc.

# shellcheck source=tests/support/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"

[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run me through tests/sandbox --display"

# A private copy of the program, so the data folder it keeps beside itself
# lands in a folder of the test's own.
install_app() { cp "$1" "$work/pictoday"; }
app_command=(./pictoday) app_cwd=$work

window_size() {
  xwininfo -id "$1" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}'
}
find_window() {
  local id
  for id in $(xdotool search --onlyvisible --name "^${1}\$" 2>/dev/null); do
    if [[ -z $2 || $(window_size "$id") == "$2" ]]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
list_windows() { wmctrl -lG >&2 || true; }

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# Windows that the program shows on screen right now, its tray icon ($icon,
# where there is one) left out.
shown_windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    [[ $w == "${icon:-}" ]] || echo "$w"
  done
}
no_shown_window() { [[ -z $(shown_windows) ]]; }
is_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
# Prints a shown window of the program other than MAIN.
find_menu() {
  local w
  for w in $(shown_windows); do
    [[ $w == "$1" ]] || { echo "$w"; return 0; }
  done
  return 1
}

# _NET_CLOSE_WINDOW to the window manager, which asks the program to close.
close_through_wm() {
  wmctrl -i -c "$(printf '0x%x' "$1")" || fail "wmctrl could not ask the window manager to close $1"
}

# A settings store holding only the folder the selection window opens on.
store_folder() {
  mkdir -p "$XDG_CONFIG_HOME/pictoday"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvenn\\Pictoday\\Setup]\n"Ldir"="%s"\n' \
    "$1" >"$XDG_CONFIG_HOME/pictoday/HKEY_CURRENT_USER.reg"
}

# The screen's width and height.
root_size() { xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}'; }
# The colour of the root window's pixel at X Y, as rrggbb.
root_pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'A-F' 'a-f'
}
# The desktop's colour near its bottom right corner, where no window of the
# program stands.
desktop_corner() {
  local w h
  read -r w h < <(root_size)
  root_pixel $((w - 20)) $((h - 20))
}

# Return on the box titled TITLE (a pattern), then waits until that box has gone.
answer_box() {
  local id
  id=$(wait_window "$1")
  xdotool windowactivate --sync "$id" key Return
  await eval '! viewable "$id"' || fail "the '$1' box stayed after Return"
}

# The accessibility bus, started inside the test's own session bus (never the
# user's), so the program, run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, shows
# its tree to tests/e2e/atspi.py as a screen reader would see it. Must run
# before start_app: a program that finds no bus would have the session bus
# start one, which the sandbox counts as a failure.
python=${PICTODAY_PYTHON:-/usr/bin/python3}
atspi() { "$python" "$(dirname "${BASH_SOURCE[0]}")/atspi.py" "$@"; }
a11y_bus_up() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    2>/dev/null | grep -q 'unix:'
}
# Asked only once the name has an owner: asking earlier would activate it.
a11y_named() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
start_a11y_bus() {
  local launcher dir
  for dir in /usr/libexec /usr/lib/at-spi2-core /usr/lib/x86_64-linux-gnu/at-spi2-core; do
    [[ -x $dir/at-spi-bus-launcher ]] && { launcher=$dir/at-spi-bus-launcher; break; }
  done
  [[ -n ${launcher:-} ]] || fail "at-spi-bus-launcher not found (scripts/install-deps --test)"
  "$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    fail "$python cannot load Atspi (scripts/install-deps --test)"
  start_helper a11y "$launcher" --launch-immediately
  await a11y_named || fail "the accessibility bus did not come up within 10 s"
  await a11y_bus_up || fail "the accessibility bus gives no address"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}
