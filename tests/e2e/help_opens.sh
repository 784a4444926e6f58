#!/usr/bin/env bash
# Help opens the help file beside the program in the CHM viewer that
# scripts/install-deps brings, through xdg-open, as after `make run`.
#
#   tests/sandbox --display -- tests/e2e/help_opens.sh path/to/pictoday path/to/help.chm
set -euo pipefail
(($# == 2)) || { echo "usage: $0 BINARY HELP" >&2; exit 2; }
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_app "$1"
cp "$2" "$work/help.chm"
for tool in xdg-open xchm; do
  command -v "$tool" >/dev/null || fail "$tool not found: scripts/install-deps brings it for Help"
done

start_app
main=$(wait_main_window)
# Help, right of Auto-Run on the toolbar: 23 pixels wide from 161, 3 pixels down.
xdotool mousemove --window "$main" $((161 + 11)) $((3 + 11)) click 1

viewer=''
viewer_window() {
  local w
  for w in $(xdotool search --onlyvisible --name 'Pictoday Help$' 2>/dev/null); do
    viewer=$w
    return 0
  done
  return 1
}
await viewer_window || fail "Help showed no viewer window titled 'Pictoday Help' within 10 s"
viewer_pid=$(xdotool getwindowpid "$viewer")
helper_pids+=("$viewer_pid")
# The help beside the program.
opened=$(tr '\0' '\n' <"/proc/$viewer_pid/cmdline" | tail -n 1)
[[ $opened -ef $work/help.chm ]] || fail "the viewer opened '$opened', not $work/help.chm"

close_through_wm "$main"
wait_clean_exit
echo "PASS: Help opened $opened in $(xdotool getwindowname "$viewer")"
