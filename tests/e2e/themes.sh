#!/usr/bin/env bash
# Contrast on a light palette (the toolkit's own) and on a dark one (qt6ct with
# its "darker" colour scheme, and its own fonts), measured from screenshots of
# the real program: weekend letters and days and the About window's links
# (also under the pointer) reach 4.5:1 against what is behind them; today's
# ring, on the selected day and on another, and the pressed Auto-Run 3:1.
# Places come from AT-SPI, so they follow the layout. Prints every figure.
#
#   tests/sandbox --display -- tests/e2e/themes.sh path/to/pictoday
set -euo pipefail
(($# == 1)) || { echo "usage: $0 BINARY" >&2; exit 2; }
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_app "$1"
export LC_ALL=C
[[ -f /usr/share/qt6ct/colors/darker.conf ]] || fail "no qt6ct colour schemes (scripts/install-deps --test)"
contrast() { "$python" "$(dirname "${BASH_SOURCE[0]}")/contrast.py" "$@"; }

start_a11y_bus
failed=0
# Measures KIND (text, ring, frame) of the object NAME in SHOT and compares
# the figure with the least it must reach.
measure() {
  local kind=$1 name=$2 least=$3 box figure
  box=$(atspi extents "$name") || fail "no place for '$name'"
  # shellcheck disable=SC2086  # x y w h
  figure=$(contrast "$kind" "$shot" $box)
  if awk -v f="$figure" -v l="$least" 'BEGIN { exit !(f >= l) }'; then
    echo "  $palette: $figure:1 $kind of $name"
  else
    echo "  $palette: $figure:1 $kind of $name, less than $least:1" >&2
    failed=1
  fi
}
snap() {
  shot=$work/$palette-$1.png
  sleep 0.3 # the last paint
  import -window root "$shot"
}
day() { date -d "$1" +'%A, %-d %B %Y'; }

today=$(date +%F)
first=$(date +%Y-%m-01)
# Another day of this month to select, and a weekend day of it that is
# neither that nor today.
other=$(date -d "$today +7 days" +%F)
[[ ${other:0:7} == "${today:0:7}" ]] || other=$(date -d "$today -7 days" +%F)
weekend=''
for n in $(seq 0 27); do
  d=$(date -d "$first +$n days" +%F)
  [[ $(date -d "$d" +%u) -ge 6 && $d != "$today" && $d != "$other" ]] && { weekend=$d; break; }
done

for palette in light dark; do
  if [[ $palette == dark ]]; then
    mkdir -p "$XDG_CONFIG_HOME/qt6ct"
    printf '[Appearance]\ncolor_scheme_path=%s\ncustom_palette=true\n' \
      /usr/share/qt6ct/colors/darker.conf >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
    export QT_QPA_PLATFORMTHEME=qt6ct
  fi
  start_app
  main=$(wait_main_window)
  xdotool windowactivate --sync "$main"
  xdotool mousemove 1000 700 # nothing under the pointer

  snap start
  measure text 'table column header|Saturday' 4.5
  measure text 'table column header|Sunday' 4.5
  measure text "table cell|$(day "$weekend")" 4.5
  measure ring "table cell|$(day "$today"), today" 3
  measure frame 'check box|Auto-Run' 3

  read -r x y w h < <(atspi extents "table cell|$(day "$other")")
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1 mousemove 1000 700
  snap other
  measure ring "table cell|$(day "$today"), today" 3

  read -r x y w h < <(atspi extents 'push button|About')
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1 mousemove 1000 700
  info=$(wait_window Information)
  snap about
  measure text 'link|www.pictoday.example' 4.5
  measure text 'link|support@pictoday.example' 4.5
  read -r x y w h < <(atspi extents 'link|support@pictoday.example')
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2))
  snap pointer
  measure text 'link|support@pictoday.example' 4.5
  xdotool windowactivate --sync "$info" key Escape
  await eval '! viewable "$info"' || fail "Escape left the Information window up"

  close_through_wm "$main"
  wait_clean_exit
done
((failed == 0)) || fail "contrast too low (screenshots in $work are removed at the end)"
echo "PASS: text 4.5:1, ring and pressed state 3:1, on the light and the dark palette"
