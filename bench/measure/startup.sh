#!/usr/bin/env bash
# Start-up to "applied" (root pixmap set and the root's centre pixel showing
# the picture's marker) and to "window mapped", each from fork, by
# bench_watch. Peers for applied: feh --bg-center, hsetroot -center and
# bench_xcb_floor (plain XCB reading, converting and uploading the same BMP:
# the floor). Peer for mapped: bench_bare_tray (a bare Qt window).
# One 1920x1080x24 Xvfb and one openbox serve every round; they, the watcher
# and the programs it starts run pinned to the same cores (BENCH_CPUS, the
# last five by default), so that the server and a program compete for the
# same few cores whatever else the machine runs. Each round runs every
# program once, bench_rootreset before each, in an order shuffled anew; the
# first round only warms up and is dropped. Ratios are taken within a round
# and reported as median [min - max] over the rounds. The Qt programs run
# as a package installs them, stripped: the build tree's copy carries its
# debug information in the same file, which a cold start reads too (the
# kernel reads ahead around every page the loader touches, up to the disk's
# read-ahead of several megabytes). Run inside tests/sandbox.
#
#   startup.sh BUILD_DIR [ROUNDS] [warm|cold]
# cold: the page cache is dropped before every sample (root only), and the
# Qt programs load a private copy of the Qt libraries and plugins
# (LD_LIBRARY_PATH, qt.conf), which no other program on the machine keeps
# mapped, so their pages really leave the cache.
# PICTODAY_BEFORE=path adds another pictoday binary as "before";
# OTHER_FLOOR="COMMAND ARGS" another floor, given FILE.bmp last, as "other_floor".
# PRIVATE_PLUGINS=1 adds "pp": the same pictoday with a qt.conf naming a
# plugin folder of its own, where platforms holds the XCB plugin alone and
# every other kind of plugin is the system's folder (a link), so that Qt
# reads one platform plugin's metadata at start instead of all of them.
set -euo pipefail
build=$(cd "$1" && pwd) rounds=${2:-21} mode=${3:-warm}
bench=$build/bench/measure
watch=$bench/bench_watch
fail() { echo "startup: $*" >&2; exit 1; }
for tool in Xvfb openbox xprop feh hsetroot convert shuf taskset strip; do
  command -v "$tool" >/dev/null || fail "$tool not found (scripts/install-deps --bench)"
done
for b in "$watch" "$bench/bench_rootreset" "$bench/bench_xcb_floor" "$bench/bench_bare_tray" \
  "$build/pictoday"; do
  [[ -x $b ]] || fail "$b not built"
done
if [[ $mode == cold ]]; then
  [[ -w /proc/sys/vm/drop_caches ]] || fail "cold start needs root (/proc/sys/vm/drop_caches)"
fi
cores=$(nproc)
cpus=${BENCH_CPUS:-$((cores > 5 ? cores - 5 : 0))-$((cores - 1))}

export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
wm_pid=''
stop_wm() { [[ -z $wm_pid ]] || { kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; } || true; }
trap 'stop_wm; stop_x; rm -rf -- "$work"' EXIT

# Today's entry: a centred 1920x1080 24-bit BMP, a marker at its centre.
marker=c83c78
convert -size 1920x1080 gradient:'#5aa9e6-#2c6e34' -fill "#$marker" \
  -draw 'rectangle 944,524 975,555' -type TrueColor BMP3:"$work/day.bmp"
# Each Qt program in a folder of its own, stripped.
install_app() { # NAME BINARY
  mkdir -p "$work/$1/data"
  strip -o "$work/$1/pictoday" "$2"
  printf '\r\n[%s]\r\nWall=%s\r\nTile=0\r\n' "$(date +'%d\%m\%Y')" "$work/day.bmp" \
    >"$work/$1/data/shedule.dat"
}
install_app app "$build/pictoday"
[[ -n ${PICTODAY_BEFORE:-} ]] && install_app before "$PICTODAY_BEFORE"
private_plugins() { # PLUGINS DEST
  mkdir -p "$2/platforms"
  for d in "$1"/*; do
    [[ $(basename "$d") == platforms ]] || ln -s "$d" "$2/$(basename "$d")"
  done
  ln -s "$1/platforms/libqxcb.so" "$2/platforms/libqxcb.so"
}
if [[ -n ${PRIVATE_PLUGINS:-} ]]; then
  install_app pp "$build/pictoday"
  if [[ $mode != cold ]]; then
    private_plugins "$(dirname "$(ldd "$build/pictoday" | awk '/libQt6Core/ {print $3}')")/qt6/plugins" \
      "$work/pp-plugins"
    printf '[Paths]\nPlugins=%s\n' "$work/pp-plugins" >"$work/pp/qt.conf"
  fi
fi
mkdir -p "$work/bare"
strip -o "$work/bare/bench_bare_tray" "$bench/bench_bare_tray"

qt_env=()
if [[ $mode == cold ]]; then
  qtlib=$(dirname "$(ldd "$build/pictoday" | awk '/libQt6Core/ {print $3}')")
  plugins=$qtlib/qt6/plugins
  [[ -d $plugins ]] || fail "no Qt plugins under $qtlib/qt6"
  mkdir -p "$work/qt/lib"
  cp -r "$plugins" "$work/qt/plugins"
  for so in $( (ldd "$build/pictoday" "$bench/bench_bare_tray"; find "$plugins" -name '*.so' -exec ldd {} +) |
               awk '$1 ~ /^libQt6/ {print $1}' | sort -u); do
    cp -L "$qtlib/$so" "$work/qt/lib/$so"
  done
  for dir in app before bare; do
    [[ -d $work/$dir ]] && printf '[Paths]\nPrefix=%s\nPlugins=plugins\n' "$work/qt" >"$work/$dir/qt.conf"
  done
  if [[ -d $work/pp ]]; then
    private_plugins "$work/qt/plugins" "$work/qt/plugins-pp"
    printf '[Paths]\nPrefix=%s\nPlugins=plugins-pp\n' "$work/qt" >"$work/pp/qt.conf"
  fi
  qt_env=(env LD_LIBRARY_PATH="$work/qt/lib")
fi

# The one server and window manager of the run.
start_x 1920x1080 "$cpus"
mkdir -p "$work/openbox"
cat >"$work/openbox/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <desktops><number>1</number></desktops>
  <focus><focusNew>yes</focusNew></focus>
  <placement><policy>Smart</policy></placement>
</openbox_config>
XML
taskset -c "$cpus" openbox --sm-disable --config-file "$work/openbox/rc.xml" \
  </dev/null >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in {1..200}; do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
  fail "openbox did not start: $(tail -n 3 "$work/openbox.log")"

# name | what bench_watch waits for | command. The setters exit on their
# own (bench_watch waits for that); the Qt programs stay and are ended.
programs=(
  "feh||feh --no-fehbg --bg-center $work/day.bmp"
  "hsetroot||hsetroot -center $work/day.bmp"
  "floor||$bench/bench_xcb_floor --bmp $work/day.bmp"
  "pictoday|--wait-map --linger 0|${qt_env[*]} $work/app/pictoday"
  "bare_qt|--map-only --linger 0|${qt_env[*]} $work/bare/bench_bare_tray"
)
[[ -d $work/pp ]] && programs+=("pp|--wait-map --linger 0|${qt_env[*]} $work/pp/pictoday")
[[ -d $work/before ]] && programs+=("before|--wait-map --linger 0|${qt_env[*]} $work/before/pictoday")
[[ -n ${OTHER_FLOOR:-} ]] && programs+=("other_floor||$OTHER_FLOOR $work/day.bmp")

sample() { # ROUND NAME WATCH_OPTIONS COMMAND
  local round=$1 name=$2 options=$3 cmd=$4 result
  "$bench/bench_rootreset" || fail "bench_rootreset failed"
  if [[ $mode == cold ]]; then
    sync
    echo 3 >/proc/sys/vm/drop_caches
  fi
  # shellcheck disable=SC2086 # the fields split into arguments on purpose
  result=$(taskset -c "$cpus" "$watch" --timeout 30000 --expect "$marker" $options -- $cmd \
             2>>"$work/watch.log") || fail "$name: $(tail -n 3 "$work/watch.log")"
  # applied, property, mapped, fork time: a map-only run's first figure is its map
  read -r applied _ mapped _ <<<"$result"
  [[ $options == --map-only* ]] && applied=-1
  echo "$round $name $applied $mapped" >>"$work/samples"
}

load_before=$(cut -d" " -f1-3 /proc/loadavg)
started=$SECONDS
for ((r = 0; r <= rounds; ++r)); do
  while IFS= read -r p; do
    IFS='|' read -r name options cmd <<<"$p"
    sample "$r" "$name" "$options" "$cmd"
  done < <(printf '%s\n' "${programs[@]}" | shuf)
done
load_after=$(cut -d" " -f1-3 /proc/loadavg)

echo "$mode, $rounds rounds after one dropped, order shuffled each round, one Xvfb and openbox," \
     "all pinned to cores $cpus; load average $load_before at the start, $load_after at the end" \
     "($((SECONDS - started)) s)"
echo
# Medians [min - max] of the times, and of the ratios paired within a round;
# round 0 is left out.
awk -v mode="$mode" -v extra="$(for p in pp before other_floor; do
                                  grep -q " $p " "$work/samples" && printf ' %s' "$p"; done)" '
  function stats(list, n,    i, j, t, m) {
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
    m = (n % 2) ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
    return sprintf("%.2f [%.2f - %.2f]", m, list[1], list[n])
  }
  function times(name, col,    r, n, l) {
    n = 0
    for (r = 1; r <= rounds; ++r) if ((r, name, col) in v) l[++n] = v[r, name, col]
    return n ? stats(l, n) : "-"
  }
  function ratio(a, ca, b, cb,    r, n, l) {
    n = 0
    for (r = 1; r <= rounds; ++r)
      if ((r, a, ca) in v && (r, b, cb) in v) l[++n] = v[r, a, ca] / v[r, b, cb]
    return n ? stats(l, n) : "-"
  }
  function row(a, ca, b, cb, label) {
    printf "| %s %s %s / %s | %s |\n", mode, a, ca, label, ratio(a, ca, b, cb)
  }
  {
    if ($1 > rounds) rounds = $1
    if ($3 >= 0) v[$1, $2, "applied"] = $3
    if ($4 >= 0) v[$1, $2, "mapped"] = $4
  }
  END {
    print "| program | applied ms | mapped ms |"
    print "|---|---|---|"
    n = split("feh hsetroot floor pictoday bare_qt" extra, names, " ")
    for (i = 1; i <= n; ++i)
      printf "| %s | %s | %s |\n", names[i], times(names[i], "applied"), times(names[i], "mapped")
    print ""
    print "| ratio, paired within a round | median [min - max] |"
    print "|---|---|"
    m = split("pictoday" extra, ours, " ")
    for (i = 1; i <= m; ++i) {
      p = ours[i]
      if (p == "other_floor") continue
      row(p, "applied", "feh", "applied", "feh")
      row(p, "applied", "floor", "applied", "floor")
      row(p, "applied", "hsetroot", "applied", "hsetroot")
      row(p, "mapped", "bare_qt", "mapped", "bare Qt window")
    }
    row("feh", "applied", "floor", "applied", "floor")
    row("hsetroot", "applied", "floor", "applied", "floor")
    if (extra ~ /other_floor/) row("other_floor", "applied", "floor", "applied", "floor")
    if (extra ~ / before/) {
      row("pictoday", "applied", "before", "applied", "before")
      row("pictoday", "mapped", "before", "mapped", "before")
    }
    if (extra ~ /pp/) {
      row("pp", "applied", "pictoday", "applied", "pictoday")
      row("pp", "mapped", "pictoday", "mapped", "pictoday")
    }
  }' "$work/samples"
