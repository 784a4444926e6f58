#!/usr/bin/env bash
# A stored folder and today's picture on a mount that has stopped answering
# (its lookups, its listings, or everything): the main window still
# appears, and the program still ends when it is closed, though threads of
# it may be waiting on the mount. Prints the time to the window.
#
#   tests/sandbox --display -- tests/e2e/hung_start.sh path/to/pictoday path/to/hung_mount
set -euo pipefail
(($# == 2)) || { echo "usage: $0 BINARY HUNG_MOUNT" >&2; exit 2; }
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_app "$1"
helper=$2

today=$(date +'%d\%m\%Y')
mkdir -p "$work/data"
printf '\r\n[%s]\r\nWall=%s\r\nTile=0\r\n' "$today" "$work/mnt/pics/sea.bmp" >"$work/data/shedule.dat"

# Whether the mount is up; skips or fails when hung_mount has ended instead.
mounted() {
  grep -q mounted "$work/mount.out" 2>/dev/null && return 0
  kill -0 "$mount_pid" 2>/dev/null && return 1
  local status=0
  wait "$mount_pid" || status=$?
  ((status != 77)) ||
    skip "$(cat "$work/mount.log") (needs /dev/fuse and the right to mount, as root in CI)"
  fail "hung_mount ended with status $status: $(cat "$work/mount.log")"
}

for mode in lookup readdir all; do
  # Each close stores the folder shown, the one the controls started on.
  store_folder "$work/mnt/pics"
  mkdir -p "$work/mnt"
  start_helper mount "$helper" "$work/mnt" "$mode"
  mount_pid=$!
  await --for 20 mounted || fail "hung_mount did not mount within 20 s"

  started=$(date +%s%N)
  start_app
  main=$(wait_main_window)
  echo "$mode unanswered: main window after $((($(date +%s%N) - started) / 1000000)) ms"
  close_through_wm "$main"
  wait_clean_exit "its window was closed, with the mount not answering"

  kill -TERM "$mount_pid"
  wait "$mount_pid" || fail "hung_mount did not end cleanly"
  helper_pids=()
done
echo "PASS: with the stored folder and today's picture on a mount that does not answer, the window appears and the program ends"
