# The program itself against a real desktop, started as at a logon: source
# it after lib.sh. Its copy lives in $work with today's entry beside it.

# A run that crosses midnight would check the program against the wrong day:
# it is skipped (77), not failed.
program_day=$(date +%F)
program_skip_if_day_changed() {
  [[ $(date +%F) == "$program_day" ]] || { echo "SKIP: the day changed during the run" >&2; exit 77; }
}

# start_program BINARY PICTURE TILE [NAME=VALUE...]: starts the copy with
# PICTURE as today's entry (TILE 0 centred, 1 tiled) and the extra variables.
start_program() {
  local binary=$1 wall=$2 tile=$3
  shift 3
  mkdir -p "$work/program/data"
  cp "$binary" "$work/program/pictoday"
  printf '\r\n[%s]\r\nWall=%s\r\nTile=%s\r\n' "$(date +'%d\%m\%Y')" "$wall" "$tile" \
    >"$work/program/data/shedule.dat"
  (cd "$work/program" && exec env "$@" ./pictoday) </dev/null >"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
}

# Waits up to 20 s for the main window and minimises it, so the screen shows
# the desktop; prints the milliseconds from START_NS (date +%s%N) to the window.
program_window_after() {
  local started=$1 id=''
  for _ in {1..200}; do
    kill -0 "$program_pid" 2>/dev/null || fail "the program exited: $(tail -n 5 "$work/program.log")"
    id=$(xdotool search --onlyvisible --pid "$program_pid" --name '^Pictoday$' 2>/dev/null | head -n 1) &&
      [[ -n $id ]] && break
    sleep 0.1
  done
  [[ -n $id ]] || fail "no main window in 20 s: $(tail -n 5 "$work/program.log")"
  echo $(( ($(date +%s%N) - started) / 1000000 ))
  xdotool windowminimize "$id"
}

# Times any thread of the program was put on a CPU (schedstat), and its
# voluntary context switches: "slices switches".
program_wakeups() {
  local slices=0 switches=0 task n v
  for task in /proc/"$program_pid"/task/*; do
    read -r _ _ n <"$task/schedstat"
    v=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status")
    slices=$((slices + n)) switches=$((switches + v))
  done
  echo "$slices $switches"
}

# Sleeps SECONDS and prints how many times the machine's clock was set
# meanwhile, each of which rightly wakes the program's day-change timer.
clock_sets_during() {
  python3 - "$1" <<'PY'
import ctypes, errno, os, select, sys, time

libc = ctypes.CDLL(None, use_errno=True)


class Timespec(ctypes.Structure):
    _fields_ = [("sec", ctypes.c_long), ("nsec", ctypes.c_long)]


class Itimerspec(ctypes.Structure):
    _fields_ = [("interval", Timespec), ("value", Timespec)]


TFD_TIMER_ABSTIME, TFD_TIMER_CANCEL_ON_SET = 1, 2
fd = libc.timerfd_create(0, 0)  # CLOCK_REALTIME


def arm():
    due = Itimerspec(Timespec(0, 0), Timespec(int(time.time()) + 10**8, 0))
    if fd < 0 or libc.timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET,
                                      ctypes.byref(due), None):
        sys.exit("cannot watch the clock")


arm()
end, sets = time.monotonic() + float(sys.argv[1]), 0
while (left := end - time.monotonic()) > 0:
    if select.select([fd], [], [], left)[0]:
        try:
            os.read(fd, 8)
        except OSError as error:
            if error.errno != errno.ECANCELED:
                raise
            sets += 1
        arm()
print(sets)
PY
}
