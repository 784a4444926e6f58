#!/usr/bin/env bash
# sway, headless with the software renderer and no XWayland. It refuses to
# run as root, so it and everything that talks to it run as another user
# (nobody, through setpriv).
set -euo pipefail
work_parent=/tmp
# shellcheck source=tests/desktops/lib.sh
source "$(dirname "$0")/lib.sh"

user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
home=$work/home runtime=$work/runtime bin=$work/bin
mkdir -p "$home" "$runtime" "$bin/lib"
chmod 700 "$runtime"

# The checkout may sit in a folder that user cannot enter (root's home, a
# mktemp -d folder): what it runs is copied here, with any library of the
# build's own beside it.
[[ -n $program ]] || fail "PICTODAY_PROGRAM is not set"
for binary in "$apply_tool" "$program"; do
  cp "$binary" "$bin/"
  ldd "$binary" | awk '$2 == "=>" && $3 ~ /^\// {print $3}' | while read -r lib; do
    case $lib in /usr/* | /lib/* | /lib64/*) ;; *) cp "$lib" "$bin/lib/" ;; esac
  done
done
apply_tool=$bin/$(basename "$apply_tool")
install_program
chmod -R a+rX "$work"
chown -R 65534:65534 "$home" "$runtime" "$work/app"
chown 65534:65534 "$work"

# The command prefix that runs something as that user in the session of the
# sway behind SOCKET.
in_session() {
  session=("${user[@]}" env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$runtime"
           LD_LIBRARY_PATH="$bin/lib" WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$1")
}
as_user() { "${session[@]}" "$@"; }

# Runs sway with the configuration file CONFIG until the next call; waits
# for its IPC socket.
socket='' session=() sway_pid=''
run_sway() {
  [[ -z $sway_pid ]] || stop_helper "$sway_pid"
  rm -f "$runtime"/sway-ipc.* "$runtime"/wayland-*
  start_helper sway "${user[@]}" env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$1"
  sway_pid=$!
  await --for 20 sway_answers || true
  [[ -n $socket ]] || fail "sway did not start: $(tail -n 5 "$work/sway.log")"
  # The first frame, with its background, comes a moment after the socket.
  sleep 1
}
# Whether sway's IPC socket is there (then in socket, and the session's
# prefix set for it) and sway answers on it.
sway_answers() {
  local sockets=("$runtime"/sway-ipc.*.sock)
  socket=''
  [[ -e ${sockets[0]} ]] && socket=${sockets[0]}
  in_session "$socket"
  [[ -n $socket ]] && as_user swaymsg -t get_version >/dev/null 2>&1
}
write() { mkdir -p "$(dirname "$1")"; printf '%s\n' "$2" >"$1"; chown -R 65534:65534 "$home"; }
scale() { as_user swaymsg -t get_outputs -r | python3 -c 'import json, sys; print(json.load(sys.stdin)[0]["scale"])'; }

shot_command=(as_user grim)
default='58,110,165' configured='18,52,86'

# An empty profile: a centred picture stands on the colour the root window
# gets elsewhere, not on sway's grey; no picture is sway's grey again.
write "$home/.config/sway/config" $'xwayland disable\noutput * mode 1280x720'
run_sway "$home/.config/sway/config"
# sway's grey comes from its renderer, the one put back from a background
# client: one step apart in the software renderer.
default_fuzz=1%
capture_default true
as_user "$apply_tool" --apply sway "$picture" centred || fail "centred apply failed"
expect_screen centred 1280 720
[[ $(pixel 4 4) == "$default" ]] || fail "empty profile: the corner is $(pixel 4 4), not $default"
as_user "$apply_tool" --apply sway - centred || fail "default apply failed"
expect_screen none 1280 720
note "empty profile: centred on the default colour, then sway's own grey again"
default_fuzz=0

# The profile of a user who keeps it in a folder of their own (sway -c), with
# the background in a file that it includes: a picture filling the screen
# and a colour around a picture that does not.
setup=$home/setup
convert -size 640x360 gradient:'#0a3050-#5080b0' "$home/backdrop.png"
write "$setup/config" $'xwayland disable\noutput * mode 1280x720\ninclude conf.d/*.conf'
write "$setup/conf.d/50-background.conf" 'output * bg ~/backdrop.png fill #123456'
run_sway "$setup/config"
# The background client draws a moment after sway's first, grey, frame.
drawn() { [[ $(pixel 4 4) != 63,63,63 ]]; }
capture_default drawn
as_user "$apply_tool" --apply sway "$picture" centred || fail "centred apply failed"
expect_screen centred 1280 720
[[ $(pixel 4 4) == "$configured" ]] || fail "the corner is $(pixel 4 4), not the included $configured"
note "centred on the colour of the included file"

# The real program, as nobody would start it there: on Wayland alone (no
# XWayland), its back end chosen from the session, today's entry applied at
# its start.
schedule_today "$picture" tiled
start_program "${session[@]}" XDG_SESSION_TYPE=wayland
# Its window comes after the start-up's apply; it would cover the picture.
in_tree() { as_user swaymsg -t get_tree -r | grep -q '"pid": '"$app_pid"'\b'; }
await --for 20 in_tree || fail "the program's window did not appear in 20 s"
stop_program
expect_screen tiled 1280 720
note "the program, on Wayland without XWayland: tiled"

# A change the user made since sway started stays: no picture for the day
# puts the included background back, without a reload.
as_user swaymsg output '*' scale 2 >/dev/null
as_user "$apply_tool" --apply sway - centred || fail "default apply failed"
[[ $(scale) == 2.0 ]] || fail "the output's scale is $(scale) after the default was put back, not 2"
as_user swaymsg output '*' scale 1 >/dev/null
expect_screen none 1280 720
note "the included background restored, the user's scale kept"

# Without Qt's Wayland plugin (a qt.conf pointing at an empty plugin folder)
# the program says so in one line and exits 1.
mkdir -p "$work/no-plugins/platforms"
printf '[Paths]\nPlugins=%s\n' "$work/no-plugins" >"$work/app/qt.conf"
status=0
(cd "$work/app" && as_user timeout 20 ./pictoday) >"$work/stdout" 2>"$work/stderr" || status=$?
rm "$work/app/qt.conf"
((status == 1)) || fail "without the Wayland plugin the program exited with $status: $(head -c 500 "$work/stderr")"
if [[ $(wc -l <"$work/stderr") != 1 ]] || ! grep -q qt6-wayland "$work/stderr"; then
  fail "without the Wayland plugin stderr is not one line naming qt6-wayland: $(head -c 500 "$work/stderr")"
fi
note "without the Wayland plugin: $(<"$work/stderr")"
echo "sway: all passed"
