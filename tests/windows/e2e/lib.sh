# Shared steps of the end-to-end tests under Wine: source it. Runs through
# tests/windows/wine-run --display --script, which sets WINE and WINEPREFIX.
#   SCRIPT (pictoday.exe | pictoday-VERSION-win64.zip | ...-win32.zip) probe.exe

# A run that crosses midnight checks the program against the wrong day: it
# is skipped (77) rather than failed.
started_on=$(date +%F)
fail() {
  echo "FAIL: $*" >&2
  [[ $(date +%F) == "$started_on" ]] || { echo "SKIP: the day changed during the run" >&2; exit 77; }
  exit 1
}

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
app_pid=''

e2e_cleanup() {
  [[ -n $app_pid ]] && kill -KILL "$app_pid" 2>/dev/null
  "$WINESERVER" -k 2>/dev/null
  return 0
}
trap e2e_cleanup EXIT

probe() { timeout 60 "$WINE" "$probe_exe" "$@" </dev/null | tr -d '\r'; }

# Wine's registry as "name type data" lines of one key, read by Wine's reg
# (data with spaces is cut at the first).
reg_values() {
  timeout 60 "$WINE" reg query "$1" </dev/null 2>/dev/null | tr -d '\r' |
    awk 'NF >= 2 && $2 ~ /^REG_/ { print $1, $2 (NF >= 3 ? " " $3 : "") }'
}

show_log() {
  echo "--- program output ---" >&2
  cat "$app_dir/../pictoday.log" >&2 2>/dev/null || true
}

start_app() {
  timeout 240 "$WINE" "$app_exe" </dev/null >"$app_dir/../pictoday.log" 2>&1 &
  app_pid=$!
}

# The first line of `probe find TITLE` for a visible window of the client
# size SIZE (any size when empty), waiting up to 60 s.
wait_window() {
  local title=$1 size=${2:-} line
  for _ in {1..120}; do
    kill -0 "$app_pid" 2>/dev/null || { show_log; fail "program exited before showing '$title'"; }
    while read -r line; do
      read -r _ visible _ _ _ _ _ w h <<<"$line"
      if ((visible)) && [[ -z $size || ${w}x$h == "$size" ]]; then
        echo "$line"
        return 0
      fi
    done < <(probe find "$title")
    sleep 0.5
  done
  probe list >&2
  show_log
  fail "no visible window '$title' ${size:+of $size }within 60 s"
}

wait_main_window() { wait_window Pictoday 436x195; }

# Fields of a `probe find` line.
handle_of() { echo "${1%% *}"; }
client_x() { awk '{ print $6 }' <<<"$1"; }
client_y() { awk '{ print $7 }' <<<"$1"; }

# Clicks at X,Y of a window's client area (a `probe find` line).
click_in() { probe click $(($(client_x "$1") + $2)) $(($(client_y "$1") + $3)) "${4:-1}"; }

# The window that has the keyboard's focus.
foreground() { probe foreground; }

# Waits up to 10 s for the window HANDLE (a `probe find` line's first field)
# to take the keyboard's focus; STEP names the step in the failure.
wait_focused() {
  for _ in {1..50}; do
    [[ $(foreground) == "$1" ]] && return 0
    sleep 0.2
  done
  probe list >&2
  fail "$2: window $1 has no focus within 10 s (the focus is on $(foreground))"
}

# Waits up to 10 s until the window HANDLE titled TITLE is shown no more.
wait_gone() {
  local handle=$1 title=$2 step=$3
  for _ in {1..50}; do
    [[ $(probe find "$title" | awk -v h="$handle" '$1 == h { print $2 }') == 1 ]] || return 0
    sleep 0.2
  done
  probe list >&2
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

# Waits up to 30 s for the program to end and expects status 0.
wait_clean_exit() {
  for _ in {1..300}; do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && { show_log; fail "program still running 30 s after the close"; }
  local status=0
  wait "$app_pid" || status=$?
  app_pid=''
  ((status == 0)) || { show_log; fail "program exited with status $status"; }
}

# Waits up to 10 s for COMMAND to succeed.
await() {
  for _ in {1..50}; do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
