#!/usr/bin/env bash
# cmake --install into a throw-away prefix, then checks what landed where.
#   install_layout_test.sh BUILD_DIR help|nohelp
set -euo pipefail
build=$1 help=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$(mktemp -d)
trap 'rm -rf -- "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

[[ -x $prefix/lib/pictoday/pictoday && ! -L $prefix/lib/pictoday/pictoday ]] ||
  fail "no executable in lib/pictoday"
if [[ $help == help ]]; then
  [[ -s $prefix/lib/pictoday/help.chm ]] || fail "help.chm is not beside the executable"
fi
[[ -f $prefix/lib/pictoday/installed ]] || fail "the installed copy is not marked as one"
[[ -s $prefix/share/man/man1/pictoday.1.gz ]] || fail "no manual page"
[[ -s $prefix/share/doc/pictoday/copyright && -s $prefix/share/doc/pictoday/changelog.gz ]] ||
  fail "no copyright or changelog"
[[ -L $prefix/bin/pictoday ]] || fail "bin/pictoday is not a link"
[[ $(readlink "$prefix/bin/pictoday") == ../lib/pictoday/pictoday ]] ||
  fail "bin/pictoday points to $(readlink "$prefix/bin/pictoday")"
[[ $(readlink -f "$prefix/bin/pictoday") == "$(readlink -f "$prefix/lib/pictoday/pictoday")" ]] ||
  fail "bin/pictoday does not lead to the executable"

desktop=$prefix/share/applications/pictoday.desktop
metainfo=$prefix/share/metainfo/example.pictoday.Pictoday.metainfo.xml
[[ -f $desktop ]] || fail "no menu entry"
[[ -f $metainfo ]] || fail "no AppStream metainfo"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the menu entry"
appstreamcli validate --no-net "$metainfo" >/dev/null ||
  fail "appstreamcli refuses the metainfo: $(appstreamcli validate --no-net "$metainfo")"
grep -qx 'Exec=pictoday' "$desktop" || fail "the menu entry does not start the program on PATH"

icons=$prefix/share/icons/hicolor
[[ -s $icons/scalable/apps/pictoday.svg ]] || fail "no scalable icon"
for size in 16 32 48 64 128 256; do
  png=$icons/${size}x${size}/apps/pictoday.png
  [[ -s $png ]] || fail "no ${size}x${size} icon"
  # Width and height stand big-endian at bytes 16..23 of a PNG.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
                  awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ $w == "$size" && $h == "$size" ]] || fail "${size}x${size}/pictoday.png is ${w}x${h}"
done

# Nothing else: a stray file would go into the package unnoticed.
unexpected=$(cd "$prefix" && find . \( -type f -o -type l \) | sort | grep -v -x -E \
  '\./lib/pictoday/(pictoday|help\.chm|installed)|\./share/man/man1/pictoday\.1\.gz|\./share/doc/pictoday/(copyright|changelog\.gz)|\./share/lintian/overrides/pictoday|\./bin/pictoday|\./share/applications/pictoday\.desktop|\./share/metainfo/example\.pictoday\.Pictoday\.metainfo\.xml|\./share/icons/hicolor/([0-9]+x[0-9]+/apps/pictoday\.png|scalable/apps/pictoday\.svg)' || true)
[[ -z $unexpected ]] || fail "unexpected files installed: $unexpected"
echo "install layout ok"
