#!/usr/bin/env bash
# Starts the program again and again on a machine kept busy by stress-ng and
# counts the starts whose window is not mapped within LIMIT seconds. Run
# inside tests/sandbox --display (Xvfb, openbox and a bus, on the same cores
# as the load).
#
#   stress.sh BUILD_DIR [STARTS] [LIMIT]
# STRESS_WORKERS (one per core) sets the load.
set -euo pipefail
build=$(cd "$1" && pwd) starts=${2:-300} limit=${3:-5}
watch=$build/bench/measure/bench_map_watch
fail() { echo "stress: $*" >&2; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run me through tests/sandbox --display"
command -v stress-ng >/dev/null || fail "stress-ng not found (scripts/install-deps --bench)"
[[ -x $watch ]] || fail "$watch not built"

work=$(mktemp -d)
load=''
trap '[[ -n $load ]] && kill "$load" 2>/dev/null; wait 2>/dev/null; rm -rf -- "$work"' EXIT
mkdir -p "$work/app/data"
cp "$build/pictoday" "$work/app/pictoday"

stress-ng --cpu "${STRESS_WORKERS:-$(nproc)}" --timeout 0 --quiet </dev/null \
  >"$work/stress.log" 2>&1 &
load=$!
sleep 5
load_start=$(cut -d" " -f1-3 /proc/loadavg)
late=0 slowest=0
for ((i = 0; i < starts; ++i)); do
  # The watch ends the program once it is mapped, or after the limit.
  if ms=$("$watch" --mapped --timeout "$limit" -- "$work/app/pictoday" 2>>"$work/watch.log"); then
    ms=${ms#- }
    slowest=$(awk -v a="$ms" -v b="$slowest" 'BEGIN {print (a > b) ? a : b}')
    echo "$ms" >>"$work/mapped.ms"
  else
    late=$((late + 1))
  fi
done
load_end=$(cut -d" " -f1-3 /proc/loadavg)
median=$(sort -n "$work/mapped.ms" 2>/dev/null |
  awk '{v[NR] = $1} END {if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')
echo "$starts starts under stress-ng (load average $load_start at the start, $load_end at the end):"
echo "$late not mapped within $limit s; mapped ones: median ${median:--} ms, slowest $slowest ms"
