#!/usr/bin/env bash
# Cinnamon: its whole session (cinnamon-session starting the muffin shell and
# the background daemon) on an Xorg of its own with the dummy video driver;
# muffin refuses Xvfb's screen.
set -euo pipefail
# shellcheck source=tests/desktops/lib.sh
source "$(dirname "$0")/lib.sh"

for tool in Xorg cinnamon-session /usr/libexec/dconf-service; do
  command -v "$tool" >/dev/null || fail "$tool not found (scripts/install-deps --desktops)"
done
[[ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ]] ||
  fail "Xorg's dummy driver not found (scripts/install-deps --desktops)"

# One 1280x800 screen, no input devices, none of the machine's own Xorg
# settings; never a console of its own (-sharevts -novtswitch).
mkdir -p "$work/xorg.conf.d"
cat >"$work/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1280x800" 83.50 1280 1352 1480 1680 800 803 809 831
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1280x800"
  EndSubSection
EndSection
EOF
: >"$work/displayfd"
start_helper xorg Xorg -noreset -nolisten tcp -sharevts -novtswitch -keeptty \
  -config "$work/xorg.conf" -configdir "$work/xorg.conf.d" -logfile "$work/xorg-server.log" \
  -displayfd 3 3>"$work/displayfd"
xorg=$!
# Xorg writes the number followed by a newline once it accepts clients.
numbered_or_ended() { grep -qx '[0-9]\+' "$work/displayfd" || ! kill -0 "$xorg" 2>/dev/null; }
await --for 20 numbered_or_ended || true
grep -qx '[0-9]\+' "$work/displayfd" || fail "Xorg did not start: $(tail -n 5 "$work/xorg-server.log")"
DISPLAY=:$(<"$work/displayfd")
export DISPLAY

start_helper dconf /usr/libexec/dconf-service
export GSETTINGS_BACKEND=dconf XDG_CURRENT_DESKTOP=X-Cinnamon
schema=org.cinnamon.desktop.background keys=(picture-uri picture-options)
get() { gsettings get "$schema" "$1"; }
declare -A defaults
for k in "${keys[@]}"; do defaults[$k]=$(get "$k"); done
# The user's own colour, which no picture of the program touches: the
# default look is then no black root, and stays after a reset.
gsettings set "$schema" primary-color '#2a5d8e'
gsettings set org.cinnamon.desktop.session idle-delay 0
# The printers applet needs a system bus, which the sandbox has not; it would
# say so in a notice over the desktop.
applets=$(gsettings get org.cinnamon enabled-applets | sed "s/, '[^']*printers@cinnamon.org'//")
gsettings set org.cinnamon enabled-applets "$applets"
stored="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$picture")"

# The sandbox hides the system's config folder: the session would start
# what its autostart folder names, the menu applet reads its menu from it
# (and says so in a notice when it cannot). The background's entry and the
# menu come over, nothing else.
mkdir -p "$XDG_CONFIG_HOME/autostart" "${XDG_CONFIG_DIRS%%:*}/menus"
cp /etc/xdg/autostart/cinnamon-settings-daemon-background.desktop "$XDG_CONFIG_HOME/autostart/" ||
  fail "csd-background's autostart entry not found (scripts/install-deps --desktops)"
cp /etc/xdg/menus/cinnamon-applications.menu "${XDG_CONFIG_DIRS%%:*}/menus/" ||
  fail "Cinnamon's menu not found (scripts/install-deps --desktops)"
start_helper session cinnamon-session --session cinnamon
session_pid=$!
# Everything in this session but its clock's panel along the bottom.
default_region=1280x750+0+0
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.Cinnamon 2>/dev/null | grep -q true
}
drawn() { owned && xprop -root _XROOTPMAP_ID 2>/dev/null | grep -q 'pixmap id'; }
capture_default drawn
note "session up: $(tail -n 1 "$work/session.log" | cut -c1-100)"

apply cinnamon "$picture" centred || fail "centred apply failed"
[[ $(get picture-uri) == "'$stored'" ]] || fail "picture-uri is $(get picture-uri)"
[[ $(get picture-options) == "'centered'" ]] || fail "picture-options is $(get picture-options)"
expect_screen centred 1280 800
note "centred picture shown"

# The real program in this session: its own choice of back end, today's
# entry applied as it starts.
install_program
schedule_today "$picture" tiled
start_program env
wait_for_output "'wallpaper'" get picture-options
stop_program
expect_screen tiled 1280 800
note "the program: tiled picture shown"

# No picture resets the keys (no value of the user's own is left) and
# brings back the session's look, with the user's colour.
apply cinnamon - centred || fail "default apply failed"
for k in "${keys[@]}"; do
  [[ -z $(dconf read "/org/cinnamon/desktop/background/$k") ]] ||
    fail "$k is not reset: $(dconf read "/org/cinnamon/desktop/background/$k")"
  [[ $(get "$k") == "${defaults[$k]}" ]] || fail "$k is $(get "$k"), not its default ${defaults[$k]}"
done
expect_screen none 1280 800
if ! kill -0 "$session_pid" 2>/dev/null || ! owned; then
  fail "the session is gone: $(tail -n 5 "$work/session.log")"
fi
note "default restored"
echo "cinnamon: all passed"
