#!/usr/bin/env bash
# XFCE, a logon where the desktop comes late: the program starts with the
# settings service alone, waits without waking, and xfdesktop, started 100 s
# later, shows today's picture as soon as it has written its folders.
#
#   xfce_late.sh WALLPAPER_TESTS PICTODAY
set -euo pipefail
# shellcheck source=tests/desktops/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/desktops/program.sh
source "$(dirname "$0")/program.sh"
program=${2:?usage: $0 WALLPAPER_TESTS PICTODAY}

query() { xfconf-query -c xfce4-desktop -p "$1"; }

start_xfconfd
install_program
schedule_today "$picture" centred
started=$(date +%s%N)
start_program env XDG_CURRENT_DESKTOP=XFCE
mapped=$(program_window_after "$started")
note "window mapped $mapped ms after start"

# Nothing changes on the bus for a minute: the program must not wake. Qt's
# own start-up timers have run out by 40 s. A minute in which the machine's
# clock was set is measured again; should each have one, only the day-change
# timer's wake-up for each setting is allowed.
sleep 40
for attempt in 1 2 3; do
  read -r slices0 switches0 <<<"$(program_wakeups)"
  sets=$(clock_sets_during 60)
  read -r slices1 switches1 <<<"$(program_wakeups)"
  ((sets == 0)) && break
  note "the clock was set $sets times during minute $attempt"
done
woke=$((slices1 - slices0))
note "waiting for the desktop: $woke wake-ups, $((switches1 - switches0)) voluntary switches in 60 s"
# Said at the end, so a run that fails here also shows whether the picture came.
restless=''
((woke <= sets)) || restless="the program woke $woke times in 60 s while nothing changed"

start_helper xfdesktop xfdesktop --sm-client-disable
first_folder() { xfconf-query -c xfce4-desktop -l | sed -n 's#/last-image$##p' | head -n 1; }
first_image() { query "$(first_folder)/last-image"; }
wait_for_output "$picture" first_image
folder=$(first_folder)
[[ $(query "$folder/image-style") == 1 ]] || fail "image-style is $(query "$folder/image-style"), not centred"
expect_screen centred 1280 800
skip_if_day_changed
[[ -z $restless ]] || fail "$restless"
echo "xfce_late: the picture came with a desktop started $(( ($(date +%s%N) - started) / 1000000000 )) s after the program"
