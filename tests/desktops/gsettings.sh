#!/usr/bin/env bash
# The desktops that read GSettings through dconf: MATE's caja drawing the
# desktop, and gnome-flashback's desktop.
#   gsettings.sh WALLPAPER_TESTS mate|flashback
set -euo pipefail
source "$(dirname "$0")/lib.sh"
kind=${2:?usage: $0 WALLPAPER_TESTS mate|flashback}

[[ -x /usr/libexec/dconf-service ]] || fail "dconf-service not found (scripts/install-deps --desktops)"
start dconf /usr/libexec/dconf-service
export GSETTINGS_BACKEND=dconf

case $kind in
  mate)
    back_end=mate schema=org.mate.background key=picture-filename stored=$picture
    desktop=(caja -n --force-desktop) ;;
  flashback)
    back_end=gnome schema=org.gnome.desktop.background key=picture-uri
    stored="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$picture")"
    # Only the desktop: the other modules want a whole session.
    for module in $(gsettings list-keys org.gnome.gnome-flashback); do
      case $module in desktop) ;; *) gsettings set org.gnome.gnome-flashback "$module" false 2>/dev/null || true ;; esac
    done
    gsettings set org.gnome.gnome-flashback desktop true
    desktop=(gnome-flashback) ;;
  *) fail "unknown desktop $kind" ;;
esac
options() { gsettings get "$schema" picture-options; }

# A first logon: the program applies before the desktop has drawn anything.
apply "$back_end" "$picture" centred || fail "centred apply failed"
[[ $(gsettings get "$schema" "$key") == "'$stored'" ]] || fail "$key is $(gsettings get "$schema" "$key")"
[[ $(options) == "'centered'" ]] || fail "picture-options is $(options)"
start desktop "${desktop[@]}"
expect_screen centred 1280 800
note "first logon: centred picture shown"

apply "$back_end" "$picture" tiled || fail "tiled apply failed"
[[ $(options) == "'wallpaper'" ]] || fail "picture-options is $(options)"
expect_screen tiled 1280 800
note "tiled picture shown"

apply "$back_end" - centred || fail "default apply failed"
[[ $(gsettings get "$schema" "$key") != "'$stored'" ]] || fail "$key still names the picture"
expect_screen none 1280 800
note "default restored"
echo "$kind: all passed"
