# Shared steps of the end-to-end tests: source it, then call start_app etc.
# Expects to run inside tests/sandbox --display.

# A run that crosses midnight checks the program against the wrong day: it
# is skipped (77) rather than failed.
started_on=$(date +%F)
fail() {
  echo "FAIL: $*" >&2
  [[ $(date +%F) == "$started_on" ]] || { echo "SKIP: the day changed during the run" >&2; exit 77; }
  exit 1
}

[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run me through tests/sandbox --display"

# A private copy of the program, so the data folder it keeps beside itself
# lands in a folder of the test's own. Scripts that start helpers of their
# own (a tray, a bus watcher) add them to helper_pids, and their logs in
# $work to extra_logs.
work=$(mktemp -d)
app_pid=''
helper_pids=()
extra_logs=()
e2e_cleanup() {
  if [[ -n $app_pid ]] && kill -0 "$app_pid" 2>/dev/null; then
    kill -KILL "$app_pid" 2>/dev/null || true
  fi
  if ((${#helper_pids[@]})); then
    kill -KILL "${helper_pids[@]}" 2>/dev/null || true
    wait "${helper_pids[@]}" 2>/dev/null || true
  fi
  rm -rf -- "$work"
}
trap e2e_cleanup EXIT

install_app() { cp "$1" "$work/pictoday"; }

show_log() {
  local f
  for f in stderr "${extra_logs[@]}"; do
    [[ -s $work/$f ]] || continue
    echo "--- ${f/#stderr/program stderr} ---" >&2
    cat "$work/$f" >&2 || true
  done
}

start_app() {
  (cd "$work" && exec ./pictoday) </dev/null >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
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
# Windows that the program shows on screen right now, its tray icon ($icon,
# where there is one) left out.
shown_windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    [[ $w == "${icon:-}" ]] || echo "$w"
  done
}
no_shown_window() { [[ -z $(shown_windows) ]]; }
main_is_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$main" ]]; }
# Sets menu to a shown window of the program other than $main.
find_menu() {
  local w
  menu=''
  for w in $(shown_windows); do
    [[ $w == "$main" ]] || { menu=$w; return 0; }
  done
  return 1
}

window_size() {
  xwininfo -id "$1" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}'
}

# Prints the id of the first visible window titled exactly TITLE whose client
# area is SIZE (or any size when SIZE is empty), waiting up to 20 s.
wait_window() {
  local title=$1 size=${2:-} id
  for _ in {1..200}; do
    kill -0 "$app_pid" 2>/dev/null || { show_log; fail "program exited before showing '$title'"; }
    for id in $(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null); do
      if [[ -z $size || $(window_size "$id") == "$size" ]]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  show_log
  fail "no visible window '$title' ${size:+of $size }within 20 s"
}

wait_main_window() { wait_window Pictoday 436x195; }

# _NET_CLOSE_WINDOW to the window manager, which asks the program to close.
close_through_wm() {
  wmctrl -i -c "$(printf '0x%x' "$1")" || fail "wmctrl could not ask the window manager to close $1"
}

# Waits up to 10 s for the program to end and expects status 0; WHAT (by
# default its window's close) names what should have ended it.
wait_clean_exit() {
  local what=${1:-its window was closed}
  for _ in {1..100}; do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    show_log
    fail "program still running 10 s after $what"
  fi
  local status=0
  wait "$app_pid" || status=$?
  app_pid=''
  ((status == 0)) || { show_log; fail "program exited with status $status after $what"; }
}

# A settings store holding only the folder the selection window opens on.
store_folder() {
  mkdir -p "$XDG_CONFIG_HOME/pictoday"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvenn\\Pictoday\\Setup]\n"Ldir"="%s"\n' \
    "$1" >"$XDG_CONFIG_HOME/pictoday/HKEY_CURRENT_USER.reg"
}

# The colour (rrggbb) of the desktop near its bottom right corner, where no
# window of the program stands.
desktop_corner() {
  local w h
  read -r w h < <(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
  import -window root -crop "1x1+$((w - 20))+$((h - 20))" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'A-F' 'a-f'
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
start_a11y_bus() {
  local launcher dir
  for dir in /usr/libexec /usr/lib/at-spi2-core /usr/lib/x86_64-linux-gnu/at-spi2-core; do
    [[ -x $dir/at-spi-bus-launcher ]] && { launcher=$dir/at-spi-bus-launcher; break; }
  done
  [[ -n ${launcher:-} ]] || fail "at-spi-bus-launcher not found (scripts/install-deps --test)"
  "$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    fail "$python cannot load Atspi (scripts/install-deps --test)"
  "$launcher" --launch-immediately </dev/null >"$work/a11y.log" 2>&1 &
  helper_pids+=($!)
  extra_logs+=(a11y.log)
  a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      2>/dev/null | grep -q 'unix:'
  }
  # Asked only once the name has an owner: asking earlier would activate it.
  a11y_named() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
  }
  await a11y_named || fail "the accessibility bus did not come up within 10 s"
  await a11y_bus_up || fail "the accessibility bus gives no address"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}
