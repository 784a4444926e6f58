#!/usr/bin/env bash
# Start-up to "applied" (root pixmap set and the root's centre pixel showing
# the picture) and to "window mapped", measured apart, each from fork, by
# bench_map_watch. Peers for applied: feh --bg-center, hsetroot -center and
# bench_xcb_floor (plain XCB reading, converting and uploading the same BMP:
# the floor). Peer for mapped: bench_bare_tray (a bare Qt window). Every
# sample gets a fresh 1920x1080 Xvfb; each round runs every program once,
# in an order shuffled anew; ratios are taken within a round and reported as
# median [min - max] over the rounds. Run inside tests/sandbox.
#
#   startup.sh BUILD_DIR [ROUNDS] [warm|cold]
# cold: the page cache is dropped before every sample (root only), and the
# Qt programs load a private copy of the Qt libraries and plugins
# (LD_LIBRARY_PATH, qt.conf), which no other program on the machine keeps
# mapped, so their pages really leave the cache.
# PICTODAY_BEFORE=path adds another pictoday binary as "before".
# PRIVATE_PLUGINS=1 adds "pp": the same pictoday with a qt.conf naming a
# plugin folder of its own, where platforms holds the XCB plugin alone and
# every other kind of plugin is the system's folder (a link), so that Qt
# reads one platform plugin's metadata at start instead of all of them.
set -euo pipefail
build=$(cd "$1" && pwd) rounds=${2:-21} mode=${3:-warm}
bench=$build/bench/measure
watch=$bench/bench_map_watch
fail() { echo "startup: $*" >&2; exit 1; }
for tool in Xvfb feh hsetroot convert shuf; do
  command -v "$tool" >/dev/null || fail "$tool not found (scripts/install-deps --bench)"
done
for b in "$watch" "$bench/bench_xcb_floor" "$bench/bench_bare_tray" "$build/pictoday"; do
  [[ -x $b ]] || fail "$b not built"
done
if [[ $mode == cold ]]; then
  [[ -w /proc/sys/vm/drop_caches ]] || fail "cold start needs root (/proc/sys/vm/drop_caches)"
fi

export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
trap 'stop_x; rm -rf -- "$work"' EXIT

# Each Qt program in a folder of its own; today's entry a centred 1920x1080 BMP.
convert -size 1920x1080 gradient:'#5aa9e6-#2c6e34' -type TrueColor BMP3:"$work/day.bmp"
centre=0x$(convert "$work/day.bmp" -crop 1x1+960+540 -depth 8 txt:- |
  sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n 1)
install_app() { # NAME BINARY
  mkdir -p "$work/$1/data"
  cp "$2" "$work/$1/pictoday"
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
cp "$bench/bench_bare_tray" "$work/bare/"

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

# name | what bench_map_watch waits for | command
programs=(
  "feh|--applied|feh --no-fehbg --bg-center $work/day.bmp"
  "hsetroot|--applied|hsetroot -center $work/day.bmp"
  "floor|--applied|$bench/bench_xcb_floor $work/day.bmp"
  "pictoday|--applied --mapped|${qt_env[*]} $work/app/pictoday"
  "bare_qt|--mapped|${qt_env[*]} $work/bare/bench_bare_tray"
)
[[ -d $work/pp ]] && programs+=("pp|--applied --mapped|${qt_env[*]} $work/pp/pictoday")
[[ -d $work/before ]] && programs+=("before|--applied --mapped|${qt_env[*]} $work/before/pictoday")

sample() { # ROUND NAME WANT COMMAND
  local round=$1 name=$2 want=$3 cmd=$4 result
  start_x 1920x1080
  if [[ $mode == cold ]]; then
    sync
    echo 3 >/proc/sys/vm/drop_caches
  fi
  # shellcheck disable=SC2086 # the fields split into arguments on purpose
  result=$("$watch" --timeout 30 --pixel "$centre" $want -- $cmd 2>>"$work/watch.log") ||
    fail "$name: $(tail -n 3 "$work/watch.log")"
  stop_x
  echo "$round $name $result" >>"$work/samples"
}

load_before=$(cut -d" " -f1-3 /proc/loadavg)
for ((r = 0; r < rounds; ++r)); do
  while IFS= read -r p; do
    IFS='|' read -r name want cmd <<<"$p"
    sample "$r" "$name" "$want" "$cmd"
  done < <(printf '%s\n' "${programs[@]}" | shuf)
done
load_after=$(cut -d" " -f1-3 /proc/loadavg)

echo "$mode, $rounds rounds, order shuffled each round; load average $load_before at the start," \
     "$load_after at the end"
echo
# Medians [min - max] of the times, and of the ratios paired within a round.
awk -v have_before="$([[ -d $work/before ]] && echo 1 || echo 0)" \
    -v have_pp="$([[ -d $work/pp ]] && echo 1 || echo 0)" '
  function stats(list, n,    i, j, t, m) {
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
    m = (n % 2) ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
    return sprintf("%.2f [%.2f - %.2f]", m, list[1], list[n])
  }
  function times(name, col,    r, n, l) {
    n = 0
    for (r = 0; r < rounds; ++r) if ((r, name, col) in v) l[++n] = v[r, name, col]
    return n ? stats(l, n) : "-"
  }
  function ratio(a, ca, b, cb,    r, n, l) {
    n = 0
    for (r = 0; r < rounds; ++r)
      if ((r, a, ca) in v && (r, b, cb) in v) l[++n] = v[r, a, ca] / v[r, b, cb]
    return n ? stats(l, n) : "-"
  }
  {
    if ($1 + 1 > rounds) rounds = $1 + 1
    if ($3 != "-") v[$1, $2, "applied"] = $3
    if ($4 != "-") v[$1, $2, "mapped"] = $4
  }
  END {
    print "| program | applied ms | mapped ms |"
    print "|---|---|---|"
    n = split("feh hsetroot floor pictoday bare_qt" (have_pp ? " pp" : "") (have_before ? " before" : ""), names, " ")
    for (i = 1; i <= n; ++i)
      printf "| %s | %s | %s |\n", names[i], times(names[i], "applied"), times(names[i], "mapped")
    print ""
    print "| ratio, paired within a round | median [min - max] |"
    print "|---|---|"
    m = split("pictoday" (have_pp ? " pp" : "") (have_before ? " before" : ""), ours, " ")
    for (i = 1; i <= m; ++i) {
      p = ours[i]
      printf "| %s applied / feh | %s |\n", p, ratio(p, "applied", "feh", "applied")
      printf "| %s applied / hsetroot | %s |\n", p, ratio(p, "applied", "hsetroot", "applied")
      printf "| %s applied / floor | %s |\n", p, ratio(p, "applied", "floor", "applied")
      printf "| %s mapped / bare Qt window | %s |\n", p, ratio(p, "mapped", "bare_qt", "mapped")
    }
    printf "| feh applied / floor | %s |\n", ratio("feh", "applied", "floor", "applied")
    if (have_before) {
      printf "| pictoday applied / before applied | %s |\n", ratio("pictoday", "applied", "before", "applied")
      printf "| pictoday mapped / before mapped | %s |\n", ratio("pictoday", "mapped", "before", "mapped")
    }
    if (have_pp) {
      printf "| pp applied / pictoday applied | %s |\n", ratio("pp", "applied", "pictoday", "applied")
      printf "| pp mapped / pictoday mapped | %s |\n", ratio("pp", "mapped", "pictoday", "mapped")
    }
  }' "$work/samples"
