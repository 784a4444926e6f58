#!/usr/bin/env bash
# The running program waits for the next local midnight of its zone on one
# absolute wall-clock timer that a clock change cancels, read from the
# kernel's own account of its descriptors. Zones with half-hour offsets and
# summer time, given as POSIX rules, so the moment is not UTC's midnight.
#
#   tests/sandbox --display -- tests/e2e/day_timer.sh path/to/pictoday
set -euo pipefail
(($# == 1)) || { echo "usage: $0 BINARY" >&2; exit 2; }
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_app "$1"

# The timerfd's "settime flags" and whole seconds left, or nothing.
timer_of() {
  local fd
  for fd in /proc/"$1"/fd/*; do
    [[ $(readlink "$fd" 2>/dev/null) == 'anon_inode:[timerfd]' ]] || continue
    awk '/^settime flags:/ {f = $3} /^it_value:/ {gsub(/[(,]/, " "); s = $2} END {print f, s}' \
      /proc/"$1"/fdinfo/"${fd##*/}"
    return
  done
}

for zone in '<+0530>-5:30' 'CET-1CEST,M3.5.0,M10.5.0/3' '<-0330>3:30<-0230>,M3.2.0,M11.1.0'; do
  export TZ=$zone
  start_app
  main=$(wait_main_window)
  read -r flags left < <(timer_of "$app_pid") || true
  now=$(date +%s)
  [[ -n ${flags:-} ]] || fail "TZ=$zone: the program holds no timerfd"
  # TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET
  [[ $flags == 03 ]] || fail "TZ=$zone: settime flags $flags, expected 03"
  # The seconds left were read just before `now`, so the moment is known to a
  # few seconds: the local midnight nearest to it must be within those, and
  # the first one still to come.
  due=$((now + left))
  midnight=$(date -d "$(date -d "@$((due + 60))" +%F) 00:00" +%s)
  ((due >= midnight - 5 && due <= midnight + 1 && midnight > now && midnight - now <= 90000)) ||
    fail "TZ=$zone: armed for $(date -d "@$due"), not the next local midnight"
  close_through_wm "$main"
  wait_clean_exit
done
echo "PASS: the program waits for the next local midnight on a cancellable wall-clock timer"
