#!/usr/bin/env bash
# Memory and wakeups of the program waiting in the tray, beside a bare Qt 6
# window with a tray icon (bench_bare_tray) and a window of stock Qt widgets
# like the main window's with a tray icon (bench_widgets_tray). All start
# together, are minimised into the tray, left alone for SETTLE seconds, then
# watched for WINDOW seconds. Run inside tests/sandbox --display (Xvfb, openbox, bus).
#
#   idle.sh BUILD_DIR [SETTLE] [WINDOW]
# PICTODAY_BIN=path measures another pictoday binary; IDLE_SMAPS=folder keeps
# each program's /proc/PID/smaps there, to see where a difference lies.
set -euo pipefail
build=$(cd "$1" && pwd) settle=${2:-30} window=${3:-60}
fail() { echo "idle: $*" >&2; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run me through tests/sandbox --display"
for tool in trayer xdotool; do
  command -v "$tool" >/dev/null || fail "$tool not found (scripts/install-deps --bench)"
done

work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf -- "$work"' EXIT

trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel --height 24 \
  </dev/null >"$work/trayer.log" 2>&1 &
pids+=($!)
for _ in {1..100}; do
  xdotool search --classname trayer >/dev/null 2>&1 && break
  sleep 0.1
done

mkdir -p "$work/app/data"
cp "${PICTODAY_BIN:-$build/pictoday}" "$work/app/pictoday"
# Written back before it starts: pages of a file still dirty in the cache
# would count as the process's private dirty pages.
sync "$work/app/pictoday"
"$work/app/pictoday" </dev/null >"$work/pictoday.log" 2>&1 &
app=$!
pids+=($app)
"$build/bench/measure/bench_bare_tray" </dev/null >"$work/bare.log" 2>&1 &
bare=$!
pids+=($bare)
"$build/bench/measure/bench_widgets_tray" </dev/null >"$work/widgets.log" 2>&1 &
widgets=$!
pids+=($widgets)

window_of() { # TITLE
  local id
  for _ in {1..200}; do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no window '$1'"
}
app_window=$(window_of Pictoday)
bare_window=$(window_of 'Bare tray window')
widgets_window=$(window_of 'Widgets tray window')
for w in "$app_window" "$bare_window" "$widgets_window"; do xdotool windowminimize "$w"; done
sleep 2
for title in Pictoday 'Bare tray window' 'Widgets tray window'; do
  if xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; then
    fail "'$title' did not go into the tray"
  fi
done

# Sum over every thread: times put on a CPU (schedstat), context switches.
counters() { # PID -> "slices voluntary involuntary"
  local slices=0 vol=0 invol=0 t a b n
  for t in /proc/"$1"/task/*; do
    read -r _ _ n <"$t/schedstat"
    slices=$((slices + n))
    a=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status")
    b=$(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$t/status")
    vol=$((vol + a)) invol=$((invol + b))
  done
  echo "$slices $vol $invol"
}
# USS: the pages only this process maps (private clean and dirty); PSS also
# counts a share of every page it maps with others, so it moves with what
# else runs on the machine. USS moves a little too: a library page that
# another program happens to map at the moment is not private. Private
# dirty pages (heap, stacks, relocations) do not depend on other programs.
memory() { # PID -> "rss_kB uss_kB dirty_kB pss_kB threads"
  echo "$(awk '/^Rss:/ {r = $2} /^Pss:/ {p = $2} /^Private_(Clean|Dirty):/ {u += $2}
               /^Private_Dirty:/ {d = $2} END {print r, u, d, p}' /proc/"$1"/smaps_rollup)" \
       "$(ls /proc/"$1"/task | wc -l)"
}

sleep "$settle"
declare -A before
for p in $app $bare $widgets; do before[$p]=$(counters "$p"); done
sleep "$window"
echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"
echo
echo "| program | RSS kB | USS kB | private dirty kB | PSS kB | threads | wakeups in ${window} s | voluntary cs | involuntary cs |"
echo "|---|---|---|---|---|---|---|---|---|"
declare -A uss_of
for p in $app $bare $widgets; do
  name=pictoday
  [[ $p == "$bare" ]] && name=bare_tray
  [[ $p == "$widgets" ]] && name=widgets_tray
  read -r s0 v0 i0 <<<"${before[$p]}"
  read -r s1 v1 i1 <<<"$(counters "$p")"
  read -r rss uss dirty pss threads <<<"$(memory "$p")"
  uss_of[$name]=$uss
  [[ -n ${IDLE_SMAPS:-} ]] && cp /proc/"$p"/smaps "$IDLE_SMAPS/$name.smaps"
  echo "| $name | $rss | $uss | $dirty | $pss | $threads | $((s1 - s0)) | $((v1 - v0)) | $((i1 - i0)) |"
done
echo
awk -v a="${uss_of[pictoday]}" -v w="${uss_of[widgets_tray]}" -v b="${uss_of[bare_tray]}" \
  'BEGIN {printf "USS pictoday / widgets_tray: %.2f; pictoday / bare_tray: %.2f\n", a / w, a / b}'
