# shellcheck shell=bash
# The end-to-end tests' own steps under Wine, over the shared harness: source
# it. Runs through tests/windows/wine-run --display --script, which sets WINE,
# WINEPREFIX and WINESERVER.
#   SCRIPT (pictoday.exe | pictoday-VERSION-win64.zip | ...-win32.zip) probe.exe

# shellcheck source=tests/support/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/harness.sh"

(($# == 2)) || fail "usage: $0 (pictoday.exe | pictoday-VERSION-win64.zip | ...-win32.zip) probe.exe"
[[ -n ${WINE:-} && -n ${WINEPREFIX:-} && -n ${DISPLAY:-} ]] ||
  fail "run me through tests/windows/wine-run --display --script"

# The program's folder inside the prefix, with a space in its path: the
# schedule goes into data\ beside it.
app_dir="$WINEPREFIX/drive_c/Program Files/Pictoday"
app_exe='C:\Program Files\Pictoday\pictoday.exe'
if [[ $1 == *.zip ]]; then
  # Unpacked as a user would, folder and all.
  parent=$(dirname -- "$app_dir")
  mkdir -p -- "$parent"
  unzip -q -d "$parent" "$1" || fail "cannot unpack $1"
  mv -- "$parent/$(basename -- "$1" .zip)" "$app_dir"
else
  mkdir -p -- "$app_dir"
  cp -- "$1" "$app_dir/pictoday.exe"
fi
probe_exe=$2

# Wine is slow to start and to end; every look at a window is a Wine process
# of its own, so the waits look less often.
app_command=(timeout 240 "$WINE" "$app_exe")
window_wait=60 exit_wait=30 poll_interval=0.2

stop_wine() { "$WINESERVER" -k 2>/dev/null; }
cleanup_steps+=(stop_wine)

probe() { timeout 60 "$WINE" "$probe_exe" "$@" </dev/null | tr -d '\r'; }

# Wine's registry as "name type data" lines of one key, read by Wine's reg
# (data with spaces is cut at the first).
reg_values() {
  timeout 60 "$WINE" reg query "$1" </dev/null 2>/dev/null | tr -d '\r' |
    awk 'NF >= 2 && $2 ~ /^REG_/ { print $1, $2 (NF >= 3 ? " " $3 : "") }'
}

# The first line of `probe find TITLE` for a visible window of the client
# size SIZE (any size when empty).
find_window() {
  local line visible w h
  while read -r line; do
    read -r _ visible _ _ _ _ _ w h <<<"$line"
    if ((visible)) && [[ -z $2 || ${w}x$h == "$2" ]]; then
      echo "$line"
      return 0
    fi
  done < <(probe find "$1")
  return 1
}
list_windows() { probe list >&2; }

# Fields of a `probe find` line.
handle_of() { echo "${1%% *}"; }
client_x() { awk '{ print $6 }' <<<"$1"; }
client_y() { awk '{ print $7 }' <<<"$1"; }

# Clicks at X,Y of a window's client area (a `probe find` line).
click_in() { probe click $(($(client_x "$1") + $2)) $(($(client_y "$1") + $3)) "${4:-1}"; }

# The window that has the keyboard's focus.
foreground() { probe foreground; }
is_foreground() { [[ $(foreground) == "$1" ]]; }

# Waits up to 10 s for the window HANDLE (a `probe find` line's first field)
# to take the keyboard's focus; STEP names the step in the failure.
wait_focused() {
  await is_foreground "$1" && return 0
  list_windows
  fail "$2: window $1 has no focus within 10 s (the focus is on $(foreground))"
}

# Whether the window HANDLE titled TITLE is shown.
shown() { [[ $(probe find "$2" | awk -v h="$1" '$1 == h { print $2 }') == 1 ]]; }
gone() { ! shown "$@"; }

# Waits up to 10 s until the window HANDLE titled TITLE is shown no more.
wait_gone() {
  local handle=$1 title=$2 step=$3
  await gone "$handle" "$title" && return 0
  list_windows
  fail "$step: window $handle '$title' still shown 10 s later"
}

# Answers the box titled TITLE with Return once it has the focus, and waits
# until it has gone.
answer_box() {
  local title=$1 line box
  line=$(wait_window "$title")
  box=$(handle_of "$line")
  wait_focused "$box" "the box '$title'"
  probe key 13
  wait_gone "$box" "$title" "the box '$title' after Return"
}
