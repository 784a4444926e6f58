#!/usr/bin/env bash
# sway, headless with the software renderer. It refuses to run as root, so it
# and everything that talks to it run as another user (nobody, through setpriv).
set -euo pipefail
work_parent=/tmp
source "$(dirname "$0")/lib.sh"

user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
chmod 755 "$work" "$work/my pictures #1"
chmod 644 "$picture"
home=$work/home runtime=$work/runtime
mkdir -p "$home/.config/sway" "$runtime"
chmod 700 "$runtime"
chown -R 65534:65534 "$home" "$runtime"

as_user() {
  "${user[@]}" env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$runtime" \
    XDG_CONFIG_HOME="$home/.config" WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$socket" "$@"
}

# Runs sway with CONFIG until the next call; waits for its IPC socket.
socket=''
run_sway() {
  local pid
  printf '%s\n' "$1" >"$home/.config/sway/config"
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  sleep 0.5
  rm -f "$runtime"/sway-ipc.* "$runtime"/wayland-*
  start sway "${user[@]}" env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$home/.config/sway/config"
  for _ in {1..100}; do
    socket=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n 1) || true
    [[ -n $socket ]] && as_user swaymsg -t get_version >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  fail "sway did not start: $(tail -n 5 "$work/sway.log")"
}

shot_command=(as_user grim)
chown 65534:65534 "$work"
default='58,110,165' configured='18,52,86'

# An empty profile: a centred picture stands on the colour the root window
# gets elsewhere, not on sway's grey.
run_sway 'output * mode 1280x720'
as_user "$apply_tool" --apply sway "$picture" centred || fail "centred apply failed"
expect_screen centred 1280 720
[[ $(pixel 4 4) == "$default" ]] || fail "empty profile: the corner is $(pixel 4 4), not $default"
note "empty profile: centred on the default colour"

run_sway 'output * bg #123456 solid_color'
as_user "$apply_tool" --apply sway "$picture" centred || fail "centred apply failed"
expect_screen centred 1280 720
[[ $(pixel 4 4) == "$configured" ]] || fail "the corner is $(pixel 4 4), not the configured $configured"
note "centred on the configured colour"

as_user "$apply_tool" --apply sway "$picture" tiled || fail "tiled apply failed"
expect_screen tiled 1280 720
note "tiled"

as_user "$apply_tool" --apply sway - centred || fail "default apply failed"
wait_for_output "$configured" pixel 640 360
note "default restored"
echo "sway: all passed"
