# shellcheck shell=bash
# What every shell test, and the screenshot scripts, share: failing and
# skipping, bounded waits, starting the program and its clean exit, helpers
# in the background, and the cleanup. Sourced first by each test set's lib,
# which then sets what is its own:
#   app_command, app_cwd    what start_app runs, and in which folder
#   find_window TITLE SIZE  prints a shown window titled TITLE with a client
#                           area of SIZE (any when empty), or returns 1
#   list_windows            prints what is shown, to stderr, for a failure
#   window_wait, exit_wait  seconds that wait_window and wait_clean_exit allow
#   poll_interval           seconds between two looks of a wait
# A script whose helpers run as another user sets work_parent first, to a
# folder that user can reach.
[[ -z ${harness_loaded:-} ]] || return 0
harness_loaded=1

# A run that crosses midnight checks the program against the wrong day: its
# failure is a skip (77), and so is its end where the day matters to it.
started_on=$(date +%F)
skip_if_day_changed() {
  [[ $(date +%F) == "$started_on" ]] || skip "the day changed during the run"
}
fail() {
  show_log
  echo "FAIL: $*" >&2
  skip_if_day_changed
  exit 1
}
skip() {
  echo "SKIP: $*" >&2
  exit 77
}

window_wait=20 exit_wait=10 poll_interval=0.1
app_command=() app_cwd=.

# The test's own folder, with the program's output (stdout, stderr) and the
# helpers' logs; the helpers' pids and the steps to run at the end, which
# each lib and script may add to.
work=$(mktemp -d "${work_parent:-${TMPDIR:-/tmp}}/work.XXXXXX")
app_pid=''
helper_pids=()
extra_logs=()
cleanup_steps=()
# shellcheck disable=SC2317  # reached through the trap
harness_cleanup() {
  local status=$? step
  set +e
  [[ -n $app_pid ]] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  stop_pids "${helper_pids[@]}"
  for step in "${cleanup_steps[@]}"; do "$step"; done
  rm -rf -- "$work"
  exit "$status"
}
trap harness_cleanup EXIT

# Microseconds since the epoch, whatever the locale's decimal point.
now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# await [--for SECONDS] [--every SECONDS] COMMAND...: runs COMMAND until it
# succeeds, for up to SECONDS (10) of the wall clock however long each try
# takes, a try every poll_interval s unless --every says otherwise.
await() {
  local seconds=10 every=$poll_interval deadline
  while [[ $1 == --for || $1 == --every ]]; do
    case $1 in
      --for) seconds=$2 ;;
      --every) every=$2 ;;
    esac
    shift 2
  done
  deadline=$(($(now_us) + seconds * 1000000))
  until "$@"; do
    (($(now_us) < deadline)) || return 1
    sleep "$every"
  done
}

# Sends TERM to PIDS, then KILL to those still there 10 s later.
stop_pids() {
  (($#)) || return 0
  kill -TERM "$@" 2>/dev/null || true
  await --for 10 none_alive "$@" || kill -KILL "$@" 2>/dev/null || true
  wait "$@" 2>/dev/null || true
}
none_alive() {
  local pid
  for pid; do
    ! kill -0 "$pid" 2>/dev/null || return 1
  done
}

# start_helper NAME COMMAND...: runs COMMAND in the background until the end
# of the test (its pid is then in $!), its output in $work/NAME.out and its
# errors in $work/NAME.log, which a failure shows.
start_helper() {
  local name=$1
  shift
  "$@" </dev/null >"$work/$name.out" 2>"$work/$name.log" &
  helper_pids+=("$!")
  [[ " ${extra_logs[*]} " == *" $name.log "* ]] || extra_logs+=("$name.log")
}

# Ends the helper PID as the cleanup would, and leaves it out of the cleanup.
stop_helper() {
  local pid kept=()
  stop_pids "$1"
  for pid in "${helper_pids[@]}"; do
    [[ $pid == "$1" ]] || kept+=("$pid")
  done
  helper_pids=("${kept[@]}")
}

# Prints the program's output and the helpers' logs to stderr.
show_log() {
  local f
  for f in stdout stderr "${extra_logs[@]}"; do
    [[ -s $work/$f ]] || continue
    case $f in
      stdout | stderr) echo "--- program $f ---" >&2 ;;
      *) echo "--- $f ---" >&2 ;;
    esac
    cat -- "$work/$f" >&2 || true
  done
}

start_app() {
  (cd -- "$app_cwd" && exec "${app_command[@]}") </dev/null >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
}
app_running() { [[ -n $app_pid ]] && kill -0 "$app_pid" 2>/dev/null; }
app_ended() { ! app_running; }

# Prints the window that find_window finds for TITLE and SIZE (any when
# empty), waiting up to window_wait s; fails at once when the program ends.
wait_window() {
  local title=$1 size=${2:-}
  await --for "$window_wait" shown_while_running "$title" "$size" && return 0
  list_windows
  fail "no visible window '$title' ${size:+of $size }within $window_wait s"
}
shown_while_running() {
  app_running || fail "program exited before showing '$1'"
  find_window "$1" "$2"
}

wait_main_window() { wait_window Pictoday 436x195; }

# Waits up to exit_wait s for the program to end and expects status 0; WHAT
# (by default its window's close) names what should have ended it.
wait_clean_exit() {
  local what=${1:-its window was closed} status=0
  await --for "$exit_wait" app_ended || fail "program still running $exit_wait s after $what"
  wait "$app_pid" || status=$?
  app_pid=''
  ((status == 0)) || fail "program exited with status $status after $what"
}
