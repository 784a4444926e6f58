# shellcheck shell=bash
# Shared steps of the tests against real desktops: source it from a script
# run by tests/sandbox --display. Each script starts its desktop, applies
# through the back end with `wallpaper_tests --apply` and through the real
# program ($PICTODAY_PROGRAM, its own choice of back end and its start-up),
# and reads back both what the desktop stored and what the screen shows. The
# desktop's processes are the harness's helpers (start_helper NAME ...), the
# real program its app. A script whose desktop runs as another user sets
# work_parent to a folder that user can reach before sourcing it.

# shellcheck source=tests/support/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"
note() { echo "-- $*"; }

[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run me through tests/sandbox --display"
apply_tool=${1:?usage: $0 WALLPAPER_TESTS}
program=${PICTODAY_PROGRAM:-}

# Each look grabs the screen or asks the desktop's service.
poll_interval=0.2

# The test picture, in a folder and file name that need quoting everywhere
# (blanks and "#"): a body colour no desktop's default shows, with a marker
# of its own colour in each corner. At 300x200 on a 16:10 or 16:9 screen,
# centred, tiled, scaled, zoomed and stretched each put the markers
# somewhere else.
colour='#c83214' rgb='200,50,20'
picture_width=300 picture_height=200 marker=24
declare -A marker_rgb=([tl]='30,150,50' [tr]='30,70,200' [bl]='230,200,30' [br]='180,30,180')
mkdir -p "$work/my pictures #1"
picture="$work/my pictures #1/red sea.bmp"
m=$((marker - 1)) w=$((picture_width - 1)) h=$((picture_height - 1))
convert -size "${picture_width}x$picture_height" "xc:$colour" \
  -fill "rgb(${marker_rgb[tl]})" -draw "rectangle 0,0 $m,$m" \
  -fill "rgb(${marker_rgb[tr]})" -draw "rectangle $((w - m)),0 $w,$m" \
  -fill "rgb(${marker_rgb[bl]})" -draw "rectangle 0,$((h - m)) $m,$h" \
  -fill "rgb(${marker_rgb[br]})" -draw "rectangle $((w - m)),$((h - m)) $w,$h" \
  "BMP3:$picture" || fail "cannot make the test picture"
unset m w h

apply() { "$apply_tool" --apply "$@"; }

# Waits up to 20 s until COMMAND... prints EXPECTED (exactly).
wait_for_output() {
  local expected=$1 got=''
  shift
  await --for 20 prints "$@" || fail "waited 20 s for '$*' to print '$expected'; last: '$got'"
}
# Whether COMMAND... prints wait_for_output's EXPECTED, keeping what it printed.
prints() { got=$("$@" 2>/dev/null) && [[ $got == "$expected" ]]; }

# The screen's pixel at X Y as "R,G,B", from a grab by SHOT_COMMAND (which
# writes a PNG to the path it is given; default: the X root with import).
shot_command=(import -window root)
shoot() { "${shot_command[@]}" "$1" >/dev/null 2>&1; }
# The pixels of PNG at X1 Y1 X2 Y2 ..., one "R,G,B" a line.
pixels_of() {
  local png=$1 format='' p; shift
  while (($# >= 2)); do
    p="p{$1,$2}"
    format+="%[fx:round(255*$p.r)],%[fx:round(255*$p.g)],%[fx:round(255*$p.b)]\n"
    shift 2
  done
  convert "$png" -format "$format" info: 2>/dev/null
}
pixel() {
  shoot "$work/shot.png" || return 1
  pixels_of "$work/shot.png" "$1" "$2"
}

# Where a picture's markers and body land: "X Y RGB" lines, for the picture
# centred on a WIDTH x HEIGHT screen or tiled; the places just outside a
# centred picture must show none of its colours. Tiles start at the screen's
# top-left corner, or (tile_anchor=centre) so that one is centred.
tile_anchor=corner
placed_points() {
  local mode=$1 width=$2 height=$3 x=0 y=0 in=$((marker / 2))
  local right=$((picture_width - 1 - marker / 2)) bottom=$((picture_height - 1 - marker / 2))
  if [[ $mode == centred || $tile_anchor == centre ]]; then
    x=$(((width - picture_width) / 2)) y=$(((height - picture_height) / 2))
  fi
  if [[ $mode == tiled ]]; then
    x=$((x % picture_width)) y=$((y % picture_height))
  fi
  echo "$((x + in)) $((y + in)) ${marker_rgb[tl]}"
  echo "$((x + right)) $((y + in)) ${marker_rgb[tr]}"
  echo "$((x + in)) $((y + bottom)) ${marker_rgb[bl]}"
  echo "$((x + right)) $((y + bottom)) ${marker_rgb[br]}"
  echo "$((x + picture_width / 2)) $((y + picture_height / 2)) $rgb"
  if [[ $mode == tiled ]]; then
    # The next tiles across and down, and one further in.
    echo "$((x + picture_width + in)) $((y + in)) ${marker_rgb[tl]}"
    echo "$((x + in)) $((y + picture_height + in)) ${marker_rgb[tl]}"
    echo "$((x + 2 * picture_width + right)) $((y + 2 * picture_height + bottom)) ${marker_rgb[br]}"
    # The right edge shows whatever part of a tile lands there.
    local edge_x=$((width - 1)) edge_y=$((y + 2 * picture_height + in))
    local tile_x=$(((edge_x - x) % picture_width)) edge=$rgb
    ((tile_x < marker)) && edge=${marker_rgb[tl]}
    ((tile_x >= picture_width - marker)) && edge=${marker_rgb[tr]}
    echo "$edge_x $edge_y $edge"
  else
    echo "$((x - in)) $((y + in)) outside"
    echo "$((x + picture_width + in)) $((y + bottom)) outside"
    echo "$((x + in)) $((y - in)) outside"
    echo "$((x + right)) $((y + picture_height + in)) outside"
  fi
}

# What the screen shows at the placed points, checked against them; prints
# the first mismatch and fails, or prints nothing.
placed_mismatch() {
  local mode=$1 width=$2 height=$3 shot=$work/placed.png
  local -a points=() want=() got=()
  local x y expect i
  while read -r x y expect; do
    points+=("$x" "$y") want+=("$expect")
  done < <(placed_points "$mode" "$width" "$height")
  shoot "$shot" || { echo "no screen grab"; return 1; }
  mapfile -t got < <(pixels_of "$shot" "${points[@]}")
  for i in "${!want[@]}"; do
    x=${points[2 * i]} y=${points[2 * i + 1]} expect=${want[i]}
    case $expect in
      outside)
        [[ ${got[i]} != "$rgb" && " ${marker_rgb[*]} " != *" ${got[i]} "* ]] ||
          { echo "$x,$y, outside the picture, shows its colour ${got[i]}"; return 1; } ;;
      *)
        [[ ${got[i]} == "$expect" ]] || { echo "$x,$y shows ${got[i]}, not $expect"; return 1; } ;;
    esac
  done
}

# The desktop's own look, grabbed before the first apply: the default the
# picture must give way to again. A region (WxH+X+Y, default the whole
# screen) leaves out what changes by itself, such as a panel's clock.
default_region=''
crop_region() { [[ -z $default_region ]] || convert "$1" -crop "$default_region" +repage "$1"; }
# Grabs it once READY_COMMAND... (when given) succeeds and the screen then
# stays the same for a second and a half.
capture_default() {
  local ready=0 same=0 difference=''
  await --for 30 --every 0.5 default_settled "$@" ||
    fail "the desktop's default look did not settle in 30 s (ready: $ready, last change: $difference pixels)"
}
# One look of capture_default's, at its ready, same and difference.
default_settled() {
  if ((!ready)) && { (($# == 0)) || "$@"; }; then
    shoot "$work/default.png" && crop_region "$work/default.png" && ready=1
  elif ((ready)); then
    difference=$(default_difference)
    if [[ $difference == 0 ]]; then
      ((++same < 3)) || return 0
    else
      same=0
      [[ $difference == unknown ]] || mv "$work/now.png" "$work/default.png"
    fi
  fi
  return 1
}
# How many pixels of the screen differ from the default look.
default_difference() {
  shoot "$work/now.png" || { echo unknown; return; }
  crop_region "$work/now.png"
  compare -metric AE -fuzz "${default_fuzz:-0}" "$work/default.png" "$work/now.png" null: 2>&1 || true
}

# Waits up to 20 s until the screen shows the picture centred or tiled on a
# WIDTH x HEIGHT screen, every marker where it belongs, or (none) until it
# shows the desktop's default look again, pixel for pixel (capture_default).
expect_screen() {
  local last=''
  await --for 20 screen_shows "$@" || fail "the screen never showed the $1 picture in 20 s: $last"
}
# One look of expect_screen's, saying in its last what was wrong.
screen_shows() {
  local mode=$1 width=$2 height=$3
  if [[ $mode == none && ! -f $work/default.png ]]; then
    # A script that grabbed no default look: only that the picture is gone.
    last=$(pixel $((width / 2)) $((height / 2)))
    [[ -n $last && $last != "$rgb" ]] && return 0
    last="the centre still shows the picture"
  elif [[ $mode == none ]]; then
    last=$(default_difference)
    [[ $last == 0 ]] && return 0
    last="$last pixels differ from the desktop's default look"
  else
    last=$(placed_mismatch "$mode" "$width" "$height") && return 0
  fi
  return 1
}

# XFCE's settings service, from the multiarch folder it is installed in,
# once it answers with nothing stored.
start_xfconfd() {
  local candidate xfconfd=''
  for candidate in /usr/lib/*/xfce4/xfconf/xfconfd; do
    [[ -x $candidate ]] && { xfconfd=$candidate; break; }
  done
  [[ -n $xfconfd ]] || fail "xfconfd not found (scripts/install-deps --desktops)"
  start_helper xfconfd "$xfconfd"
  wait_for_output "" xfconf-query -c xfce4-desktop -l
}

# The real program: a copy in a folder of its own, where it keeps its
# schedule (data/shedule.dat), started as a user would.
app_cwd=$work/app
install_program() {
  [[ -n $program ]] || fail "PICTODAY_PROGRAM is not set"
  mkdir -p "$work/app/data"
  cp "$program" "$work/app/pictoday"
}
# Today's entry: PATH, centred or tiled.
schedule_today() {
  printf '\r\n[%s]\r\nWall=%s\r\nTile=%s\r\n' "$(date +'%d\%m\%Y')" "$1" \
    "$([[ $2 == tiled ]] && echo 1 || echo 0)" >"$work/app/data/shedule.dat"
}
# Starts it with PREFIX... before it (an environment, another user: commands
# that end in running it); app_pid is its process.
start_program() {
  app_command=("$@" ./pictoday)
  start_app
}
# Ends it; it must still have been running (no crash after applying).
stop_program() {
  app_running || fail "the program ended by itself"
  kill -TERM "$app_pid"
  await app_ended || fail "the program did not end in 10 s after SIGTERM"
  wait "$app_pid" 2>/dev/null || true
  app_pid=''
}
# A shown window of the program titled TITLE (any size).
find_window() { xdotool search --onlyvisible --pid "$app_pid" --name "^${1}\$" 2>/dev/null | head -n 1 | grep .; }
list_windows() { wmctrl -lG >&2 || true; }
