#!/usr/bin/env bash
# Builds the DEB with CPack, checks it with lintian, unpacks it into an empty
# root and starts the program from there: it must show its main window, keep
# its data in the user's data folder and close cleanly.
# Runs inside tests/sandbox --display.
#   package_deb_test.sh BUILD_DIR
set -euo pipefail
build=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run me through tests/sandbox --display"

work=$(mktemp -d)
app_pid=''
cleanup() {
  [[ -n $app_pid ]] && kill -KILL "$app_pid" 2>/dev/null
  rm -rf -- "$work"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$work"/pkg/*.deb)
[[ -f ${debs[0]} && ${#debs[@]} == 1 ]] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}

[[ $(dpkg-deb -f "$deb" Package) == pictoday ]] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6widgets6* ]] || fail "Depends lacks Qt Widgets: $depends"
# Help goes through xdg-open, which needs a CHM viewer to show anything.
[[ ,$depends, =~ ,\ ?xdg-utils[\ ,] ]] || fail "Depends lacks xdg-utils: $depends"
[[ ,$depends, =~ ,\ ?qt6-wayland[\ ,] ]] || fail "Depends lacks Qt's Wayland plugin: $depends"
[[ $(dpkg-deb -f "$deb" Recommends) == *xchm* ]] || fail "Recommends lacks a CHM viewer"
listing=$(dpkg-deb -c "$deb")
for path in ./usr/lib/pictoday/pictoday ./usr/lib/pictoday/installed ./usr/bin/pictoday \
            ./usr/share/applications/pictoday.desktop ./usr/share/icons/hicolor/48x48/apps/pictoday.png \
            ./usr/share/man/man1/pictoday.1.gz ./usr/share/doc/pictoday/copyright \
            ./usr/share/doc/pictoday/changelog.gz; do
  grep -q " $path\( \|$\)" <<<"$listing" || fail "$path is not in the package"
done

# Debian's own checks: not even an informational tag.
command -v lintian >/dev/null || fail "lintian not found (scripts/install-deps --test)"
lintian --fail-on error,warning,info --info "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian finds fault with the package"; }

root=$work/root
dpkg-deb -x "$deb" "$root"
app=$root/usr/bin/pictoday
[[ -L $app && -x $app ]] || fail "usr/bin/pictoday is not a working link"

(cd "$work" && exec "$app") </dev/null >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
window=''
for _ in {1..200}; do
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/stderr" >&2; fail "the program exited at start"; }
  window=$(xdotool search --onlyvisible --name '^Pictoday$' 2>/dev/null | head -n 1 || true)
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { cat "$work/stderr" >&2; fail "no Pictoday window within 20 s"; }

# "Update" stores today's entry. The test runs as root, who could write into
# the installed folder: the installed copy must still keep its data in the
# user's data folder, so that removing the package leaves nothing behind.
data=$XDG_DATA_HOME/pictoday/data
xdotool windowactivate --sync "$window" mousemove --window "$window" 389 121 click 1
for _ in {1..100}; do
  [[ -s $data/shedule.dat ]] && break
  sleep 0.1
done
[[ -s $data/shedule.dat ]] || fail "Update stored nothing in $data"
[[ ! -e $root/usr/lib/pictoday/data ]] || fail "the installed copy made a data folder beside itself"

wmctrl -i -c "$(printf '0x%x' "$window")"
for _ in {1..100}; do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end after its window was closed"
status=0
wait "$app_pid" || status=$?
app_pid=''
((status == 0)) || { cat "$work/stderr" >&2; fail "the program exited with status $status"; }
echo "package ok: $(basename "$deb")"
