#!/usr/bin/env bash
# A close keeps the five settings with their types; a value edited into the
# wrong type gives one error box at the next start, the program stays usable,
# and the close after it writes the right type again.
#
#   tests/sandbox --display -- tests/e2e/settings_roundtrip.sh path/to/pictoday
set -euo pipefail
(($# == 1)) || { echo "usage: $0 BINARY" >&2; exit 2; }
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
install_app "$1"
store=$XDG_CONFIG_HOME/pictoday/HKEY_CURRENT_USER.reg

start_app
main=$(wait_main_window)
close_through_wm "$main"
wait_clean_exit
[[ -f $store ]] || fail "no settings store at $store after a close"
# No stored folder: the selection window started at the root and keeps that.
for value in '"top"=dword:' '"left"=dword:' '"Run"=dword:00000001' '"Ledit"=""'; do
  grep -qF "$value" "$store" || { cat "$store" >&2; fail "store lacks $value"; }
done
grep -qx '"Ldir"="/"' "$store" || { cat "$store" >&2; fail "Ldir is not the root folder"; }

# The next run starts in a stored folder and keeps exactly that one.
mkdir -p "$work/pics"
sed -i -e 's/^"top"=dword:.*$/"top"="ab"/' -e "s|^\"Ldir\"=.*\$|\"Ldir\"=\"$work/pics\"|" "$store"
grep -qF '"top"="ab"' "$store" || fail "could not mistype top"
grep -qxF "\"Ldir\"=\"$work/pics\"" "$store" || fail "could not store a folder"

# A window titled as the main window but not of its size.
error_box() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Pictoday$' 2>/dev/null); do
    [[ $(window_size "$id") != 436x195 ]] && { echo "$id"; return 0; }
  done
  return 1
}
start_app
box=$(await --for 20 error_box) || fail "no error box at the start with a mistyped top"
xdotool windowactivate --sync "$box" key Return

main=$(wait_main_window)
sleep 0.5
others=0
for id in $(xdotool search --onlyvisible --name '^Pictoday$' 2>/dev/null); do
  [[ $id == "$main" ]] || others=$((others + 1))
done
((others == 0)) || fail "$others more box(es) after the first"

close_through_wm "$main"
wait_clean_exit
grep -q '^"top"=dword:' "$store" || { cat "$store" >&2; fail "the close did not repair top"; }
grep -qxF "\"Ldir\"=\"$work/pics\"" "$store" ||
  { cat "$store" >&2; fail "the close did not keep the folder the selection window was in"; }
echo "PASS: five typed values kept, the selection window's folder among them; a mistyped top" \
     "gave one box and was repaired at the next close"
