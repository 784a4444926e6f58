# Shared steps of the tests against real desktops: source it from a script
# run by tests/sandbox --display. Each script starts its desktop, applies
# through the back end with `wallpaper_tests --apply`, and reads back both
# what the desktop stored and what the screen shows.

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run me through tests/sandbox --display"
apply_tool=${1:?usage: $0 WALLPAPER_TESTS}

# A script whose desktop runs as another user sets work_parent to a folder
# that user can reach.
work=$(mktemp -d "${work_parent:-${TMPDIR:-/tmp}}/desktop.XXXXXX")
pids=()
desktops_cleanup() {
  local status=$? pid
  set +e
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  sleep 0.2
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf -- "$work"
  exit "$status"
}
trap desktops_cleanup EXIT

# Starts a desktop process in the background, logging to $work/NAME.log.
start() {
  local name=$1; shift
  "$@" </dev/null >"$work/$name.log" 2>&1 &
  pids+=("$!")
}

# A picture colour no desktop's default shows, in a folder and file name that
# need quoting everywhere (blanks and "#").
colour='#c83214'
rgb='200,50,20'
mkdir -p "$work/my pictures #1"
picture="$work/my pictures #1/red sea.bmp"
convert -size 200x150 "xc:$colour" "BMP3:$picture" || fail "cannot make the test picture"

apply() { "$apply_tool" --apply "$@"; }

# Waits up to 20 s until COMMAND... prints EXPECTED (exactly).
wait_for_output() {
  local expected=$1 got=''; shift
  for _ in {1..100}; do
    got=$("$@" 2>/dev/null) && [[ $got == "$expected" ]] && return 0
    sleep 0.2
  done
  fail "waited 20 s for '$*' to print '$expected'; last: '$got'"
}

# The screen's pixel at X Y as "R,G,B", from a grab by SHOT_COMMAND (which
# writes a PNG to the path it is given; default: the X root with import).
shot_command=(import -window root)
pixel() {
  "${shot_command[@]}" "$work/shot.png" >/dev/null 2>&1 || return 1
  convert "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}

# Centre of the screen shows the picture; a corner shows it only when tiled.
expect_screen() {
  local mode=$1 width=$2 height=$3
  local cx=$((width / 2)) cy=$((height / 2))
  case $mode in
    centred)
      wait_for_output "$rgb" pixel "$cx" "$cy"
      [[ $(pixel 4 4) != "$rgb" ]] || fail "centred picture also fills the corner" ;;
    tiled)
      wait_for_output "$rgb" pixel 4 4
      [[ $(pixel "$cx" "$cy") == "$rgb" ]] || fail "tiled picture missing at the centre" ;;
    none)
      for _ in {1..50}; do
        [[ $(pixel "$cx" "$cy") != "$rgb" ]] && return 0
        sleep 0.2
      done
      fail "the picture is still shown after the default was asked for" ;;
  esac
}
