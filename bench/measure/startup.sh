#!/usr/bin/env bash
# Start-up time until the window is mapped and the root pixmap has changed,
# beside feh --bg-center and hsetroot -center on the same picture, and the
# time a bare Qt window takes to be mapped. Each
# sample gets a fresh 1920x1080 Xvfb, so every program finds the same
# empty root. Run inside tests/sandbox (throw-away HOME and XDG folders).
#
#   startup.sh BUILD_DIR [ROUNDS] [cold]
# With "cold", the page cache is dropped before every sample (root only).
set -euo pipefail
build=$(cd "$1" && pwd) rounds=${2:-21} mode=${3:-warm}
watch=$build/bench/measure/bench_map_watch
fail() { echo "startup: $*" >&2; exit 1; }
for tool in Xvfb feh hsetroot convert dbus-run-session; do
  command -v "$tool" >/dev/null || fail "$tool not found (scripts/install-deps --bench)"
done
[[ -x $watch ]] || fail "$watch not built"
if [[ $mode == cold ]]; then
  [[ -w /proc/sys/vm/drop_caches ]] || fail "cold start needs root (/proc/sys/vm/drop_caches)"
fi

export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
xvfb_pid=''
stop_x() {
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=''
  fi
}
trap 'stop_x; rm -rf -- "$work"' EXIT

# The program in a folder of its own, today's entry a centred 1920x1080 BMP.
mkdir -p "$work/app/data"
cp "$build/pictoday" "$work/app/pictoday"
convert -size 1920x1080 gradient:'#5aa9e6-#2c6e34' -type TrueColor BMP3:"$work/day.bmp"
printf '\r\n[%s]\r\nWall=%s\r\nTile=0\r\n' "$(date +'%d\%m\%Y')" "$work/day.bmp" \
  >"$work/app/data/shedule.dat"

start_x() {
  : >"$work/displayfd"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1920x1080x24 \
    3>"$work/displayfd" </dev/null >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in {1..200}; do
    grep -qx '[0-9]\+' "$work/displayfd" && break
    sleep 0.05
  done
  grep -qx '[0-9]\+' "$work/displayfd" || fail "Xvfb did not start"
  export DISPLAY=:$(<"$work/displayfd")
}

sample() { # NAME [--map] -- COMMAND...
  local name=$1
  shift
  start_x
  if [[ $mode == cold ]]; then
    sync
    echo 3 >/proc/sys/vm/drop_caches
  fi
  local ms
  ms=$("$watch" --timeout 30 "$@" 2>>"$work/watch.log") || fail "$name: $(tail -n 3 "$work/watch.log")"
  stop_x
  echo "$ms" >>"$work/$name.ms"
}

for ((r = 0; r < rounds; ++r)); do
  # Interleaved, so drift on the machine falls on every program alike.
  sample feh -- feh --no-fehbg --bg-center "$work/day.bmp"
  sample hsetroot -- hsetroot -center "$work/day.bmp"
  sample pictoday --map -- "$work/app/pictoday"
  # Qt's own floor: the bare window, mapped (it sets no wallpaper).
  sample bare_qt --map-only -- "$build/bench/measure/bench_bare_tray"
done

median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
minmax() { sort -n "$1" | awk 'NR == 1 {lo = $1} {hi = $1} END {print lo " - " hi}'; }
feh=$(median "$work/feh.ms")
echo "| program ($mode, $rounds runs) | median ms | range ms | / feh |"
echo "|---|---|---|---|"
for name in feh hsetroot pictoday bare_qt; do
  m=$(median "$work/$name.ms")
  printf '| %s | %.1f | %s | %.2f |\n' "$name" "$m" "$(minmax "$work/$name.ms")" \
    "$(awk -v a="$m" -v b="$feh" 'BEGIN {print a / b}')"
done
