#!/usr/bin/env bash
# The sandbox's session bus starts nothing but what a test puts in
# PICTODAY_BUS_SERVICES: the services a desktop installs (and the tripwires the
# sandbox plants where a standard session bus would look) stay unknown.
#
#   tests/sandbox --display -- tests/e2e/private_bus.sh
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -n ${DBUS_SESSION_BUS_ADDRESS:-} && -d ${PICTODAY_BUS_SERVICES:-} ]] ||
  fail "run me through tests/sandbox --display"

bus() { dbus-send --session --print-reply --reply-timeout=5000 "$@" 2>&1; }
activatable() {
  bus --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.ListActivatableNames |
    sed -n 's/^ *string "\(.*\)"$/\1/p' | sort | tr '\n' ' '
}

[[ $(activatable) == "org.freedesktop.DBus " ]] || fail "activatable besides the bus: $(activatable)"

# A call to a name a desktop service owns, as a back end's first probe makes it.
reply=$(bus --dest=org.xfce.Xfconf /org/xfce/Xfconf org.xfce.Xfconf.GetAllProperties \
          string:xfce4-desktop string:/ || true)
[[ $reply == *ServiceUnknown* ]] || fail "org.xfce.Xfconf answered or was started: $reply"
[[ ! -s $PICTODAY_BUS_ACTIVATED ]] || fail "started: $(cat "$PICTODAY_BUS_ACTIVATED")"

# The test's own folder does work, so the silence above is not a bus that starts nothing.
mark=$(mktemp -u)
printf '[D-BUS Service]\nName=org.example.Planted\nExec=/bin/sh -c "touch %s"\n' "$mark" \
  >"$PICTODAY_BUS_SERVICES/org.example.Planted.service"
bus --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.StartServiceByName \
  string:org.example.Planted uint32:0 >/dev/null || true
[[ -e $mark ]] || fail "a service in PICTODAY_BUS_SERVICES was not started"
rm -f -- "$mark"
echo "PASS: the test bus starts only the test's own services"
