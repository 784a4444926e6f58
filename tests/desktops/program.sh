# shellcheck shell=bash
# The program itself against a real desktop, started as at a logon, the
# figures it is measured by: source it after lib.sh, which starts it. A run
# that crosses midnight checks it against the wrong day, so such a script
# ends with skip_if_day_changed.

# Waits up to 20 s for the main window and minimises it, so the screen shows
# the desktop; prints the milliseconds from START_NS (date +%s%N) to the window.
program_window_after() {
  local started=$1 id
  id=$(await --every 0.1 --for 20 find_window Pictoday) || fail "no main window in 20 s"
  echo $(( ($(date +%s%N) - started) / 1000000 ))
  xdotool windowminimize "$id"
}

# Times any thread of the program was put on a CPU (schedstat), and its
# voluntary context switches: "slices switches".
program_wakeups() {
  local slices=0 switches=0 task n v
  # shellcheck disable=SC2154  # lib.sh's, sourced before
  for task in /proc/"$app_pid"/task/*; do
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
