#!/usr/bin/env bash
# Start-up until the main window is mapped, and the peak resident set by
# then, with a user store of 100,000 keys, one whose header has 30,000
# parts and one whose file name (Ledit) is 50 MiB long, beside the same
# program with an ordinary store and a bare Qt window. Each sample gets a fresh Xvfb; the
# order is shuffled every round and ratios are paired within a round.
# Run inside tests/sandbox (throw-away HOME and XDG folders).
#
#   store_startup.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=$(cd "$1" && pwd) rounds=${2:-21}
watch=$build/bench/measure/bench_map_watch
fail() { echo "store_startup: $*" >&2; exit 1; }
command -v Xvfb >/dev/null || fail "Xvfb not found (scripts/install-deps --bench)"
[[ -x $watch && -x $build/bench/measure/bench_store ]] || fail "bench targets not built"

export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
trap 'stop_x; rm -rf -- "$work"' EXIT

mkdir -p "$work/app/data" "$work/stores"
cp "$build/pictoday" "$work/app/pictoday"
"$build/bench/measure/bench_store" --write "$work/stores" || fail "stores not written"

sample() { # NAME STORE|- COMMAND...
  local name=$1 store=$2
  shift 2
  rm -rf "$work/config"
  mkdir -p "$work/config/pictoday"
  [[ $store == - ]] || cp "$work/stores/$store" "$work/config/pictoday/HKEY_CURRENT_USER.reg"
  start_x 1280x800
  local ms
  ms=$(XDG_CONFIG_HOME=$work/config "$watch" --map-only --timeout 30 --peak "$work/peak" -- "$@" \
    2>>"$work/watch.log") || fail "$name: $(tail -n 3 "$work/watch.log")"
  stop_x
  echo "$ms" >>"$work/$name.ms"
  awk '{print $1 / 1024}' "$work/peak" >>"$work/$name.mib"
  echo "$ms"
}

names=(plain many_keys long_header long_file_name bare_qt)
for ((r = 0; r < rounds; ++r)); do
  declare -A got=()
  for name in $(printf '%s\n' "${names[@]}" | shuf); do
    case $name in
      plain) got[$name]=$(sample plain plain.reg "$work/app/pictoday") ;;
      many_keys) got[$name]=$(sample many_keys many_keys.reg "$work/app/pictoday") ;;
      long_header) got[$name]=$(sample long_header long_header.reg "$work/app/pictoday") ;;
      long_file_name) got[$name]=$(sample long_file_name long_file_name.reg "$work/app/pictoday") ;;
      bare_qt) got[$name]=$(sample bare_qt - "$build/bench/measure/bench_bare_tray") ;;
    esac
  done
  for name in "${names[@]}"; do
    awk -v a="${got[$name]}" -v b="${got[plain]}" 'BEGIN {print a / b}' >>"$work/$name.ratio"
  done
  unset got
done

median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
minmax() { sort -n "$1" | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "%.2f-%.2f", lo, hi}'; }
echo "| user store ($rounds rounds, shuffled) | to window mapped, median ms [range] | / ordinary store, median [range] | peak resident at the window, median MiB |"
echo "|---|---|---|---|"
for name in "${names[@]}"; do
  printf '| %s | %.1f [%s] | %.2f [%s] | %.1f |\n' "$name" "$(median "$work/$name.ms")" \
    "$(minmax "$work/$name.ms")" "$(median "$work/$name.ratio")" "$(minmax "$work/$name.ratio")" \
    "$(median "$work/$name.mib")"
done
echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
