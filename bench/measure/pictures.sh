#!/usr/bin/env bash
# Time and peak memory to put an 8000x8000 picture (BMP, PNG, JPEG) centred
# on the root window of a 1920x1080 Xvfb: Pictoday's X11 back end
# (bench_picture_apply) beside feh --bg-center on the same files. Each
# sample gets a fresh Xvfb; the six program and format pairs run in a new
# random order every round, so drift on the machine falls on all alike.
# Warm: the files are read once before the first round.
# Run inside tests/sandbox (throw-away HOME and XDG folders).
#
#   pictures.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=$(cd "$1" && pwd) rounds=${2:-9}
apply=$build/bench/measure/bench_picture_apply
fail() { echo "pictures: $*" >&2; exit 1; }
for tool in Xvfb feh convert xprop shuf /usr/bin/time; do
  command -v "$tool" >/dev/null || fail "$tool not found (scripts/install-deps --bench)"
done
[[ -x $apply ]] || fail "$apply not built"

work=$(mktemp -d)
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
trap 'stop_x; rm -rf -- "$work"' EXIT

# 24 bits a pixel, 192 MB as a bitmap; the other two made from it.
convert -size 8000x8000 gradient:'#5aa9e6-#2c6e34' -type TrueColor BMP3:"$work/big.bmp"
convert "$work/big.bmp" "$work/big.png"
convert "$work/big.bmp" -quality 90 "$work/big.jpg"
cat "$work"/big.* >/dev/null

sample() { # PROGRAM FORMAT
  local program=$1 format=$2 file=$work/big.$2
  local cmd=("$apply" "$file")
  [[ $program == feh ]] && cmd=(feh --no-fehbg --bg-center "$file")
  start_x 1920x1080
  # The peak resident set in KiB, from the kernel's rusage; the time from
  # the spawn to the exit, which both programs wait for.
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/time.out" "${cmd[@]}" >/dev/null 2>>"$work/run.log" ||
    fail "$program $format failed: $(tail -n 3 "$work/run.log")"
  t1=$(date +%s%N)
  xprop -root _XROOTPMAP_ID | grep -q 'PIXMAP.*0x' || fail "$program $format set no root pixmap"
  stop_x
  read -r kib <"$work/time.out"
  echo "$(((t1 - t0) / 1000000))" >>"$work/$program.$format.ms"
  echo "$kib" >>"$work/$program.$format.kib"
}

for ((r = 0; r < rounds; ++r)); do
  for pair in $(printf '%s\n' {pictoday,feh}:{bmp,png,jpg} | shuf); do
    sample "${pair%:*}" "${pair#*:}"
  done
done

median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
minmax() { sort -n "$1" | awk 'NR == 1 {lo = $1} {hi = $1} END {print lo " - " hi}'; }
echo "| picture ($rounds rounds) | program | median ms | range ms | / feh | median peak MiB | range MiB | / feh |"
echo "|---|---|---|---|---|---|---|---|"
for format in bmp png jpg; do
  feh_s=$(median "$work/feh.$format.ms") feh_k=$(median "$work/feh.$format.kib")
  for program in pictoday feh; do
    s=$(median "$work/$program.$format.ms") k=$(median "$work/$program.$format.kib")
    printf '| %s | %s | %.0f | %s | %.2f | %.0f | %s | %.2f |\n' "$format" "$program" "$s" \
      "$(minmax "$work/$program.$format.ms")" "$(awk -v a="$s" -v b="$feh_s" 'BEGIN {print a / b}')" \
      "$(awk -v k="$k" 'BEGIN {print k / 1024}')" \
      "$(sort -n "$work/$program.$format.kib" | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "%.0f - %.0f", lo / 1024, hi / 1024}')" \
      "$(awk -v a="$k" -v b="$feh_k" 'BEGIN {print a / b}')"
  done
done
