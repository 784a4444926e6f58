#!/usr/bin/env bash
# The desktops that read GSettings through dconf: MATE's caja drawing the
# desktop, and gnome-flashback's desktop.
#   gsettings.sh WALLPAPER_TESTS mate|flashback
set -euo pipefail
# shellcheck source=tests/desktops/lib.sh
source "$(dirname "$0")/lib.sh"
kind=${2:?usage: $0 WALLPAPER_TESTS mate|flashback}

[[ -x /usr/libexec/dconf-service ]] || fail "dconf-service not found (scripts/install-deps --desktops)"
start_helper dconf /usr/libexec/dconf-service
export GSETTINGS_BACKEND=dconf
declare -A defaults

case $kind in
  mate)
    back_end=mate schema=org.mate.background keys=(picture-filename picture-options)
    session=MATE stored=$picture
    desktop=(caja -n --force-desktop)
    # MATE's default picture comes with its backgrounds package; without it
    # caja writes '' over the reset key itself. A vendor's default instead,
    # from a schema override as distributions ship them.
    convert -size 640x400 gradient:'#204060-#80a0c0' "$work/vendor.png"
    schemas=${XDG_DATA_DIRS%%:*}/glib-2.0/schemas
    mkdir -p "$schemas"
    cp /usr/share/glib-2.0/schemas/*.xml "$schemas/"
    printf "[org.mate.background]\npicture-filename='%s'\n" "$work/vendor.png" >"$schemas/90_vendor.gschema.override"
    glib-compile-schemas "$schemas" || fail "cannot compile the schemas with the vendor's default" ;;
  flashback)
    back_end=gnome schema=org.gnome.desktop.background
    keys=(picture-uri picture-uri-dark picture-options) session=GNOME-Flashback:GNOME
    stored="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$picture")"
    # Only the desktop: the other modules want a whole session.
    for module in $(gsettings list-keys org.gnome.gnome-flashback); do
      case $module in desktop) ;; *) gsettings set org.gnome.gnome-flashback "$module" false 2>/dev/null || true ;; esac
    done
    gsettings set org.gnome.gnome-flashback desktop true
    desktop=(gnome-flashback) ;;
  *) fail "unknown desktop $kind" ;;
esac
key=${keys[0]}
dconf_folder=/$(tr . / <<<"${schema/org.mate.background/org.mate.desktop.background}")/
get() { gsettings get "$schema" "$1"; }
options() { get picture-options; }
for k in "${keys[@]}"; do defaults[$k]=$(get "$k"); done
desktop_pid=''
start_desktop() { start_helper desktop "${desktop[@]}"; desktop_pid=$!; }
# The window the desktop draws on, once it is there.
drawn() { xdotool search --pid "$desktop_pid" >/dev/null 2>&1; }

# The desktop's own look, before anything was applied; then it stops again.
start_desktop
capture_default drawn
stop_helper "$desktop_pid"

# A first logon: the program applies before the desktop has drawn anything.
apply "$back_end" "$picture" centred || fail "centred apply failed"
[[ $(get "$key") == "'$stored'" ]] || fail "$key is $(get "$key")"
[[ $(options) == "'centered'" ]] || fail "picture-options is $(options)"
start_desktop
expect_screen centred 1280 800
note "first logon: centred picture shown"

# The real program in this session: its own choice of back end, today's
# entry applied as it starts.
install_program
schedule_today "$picture" tiled
start_program env XDG_CURRENT_DESKTOP="$session"
wait_for_output "'wallpaper'" options
stop_program
expect_screen tiled 1280 800
note "the program: tiled picture shown"

# No picture resets the keys: no value of the user's own is left (an empty
# one would be a value), and the schema's default is back.
apply "$back_end" - centred || fail "default apply failed"
for k in "${keys[@]}"; do
  [[ -z $(dconf read "$dconf_folder$k") ]] || fail "$k is not reset: $(dconf read "$dconf_folder$k")"
  [[ $(get "$k") == "${defaults[$k]}" ]] || fail "$k is $(get "$k"), not its default ${defaults[$k]}"
done
expect_screen none 1280 800
kill -0 "$desktop_pid" 2>/dev/null || fail "the desktop is gone: $(tail -n 5 "$work/desktop.log")"
note "default restored"
echo "$kind: all passed"
