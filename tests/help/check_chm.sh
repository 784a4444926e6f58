#!/usr/bin/env bash
# help.chm is a real CHM file that holds every page of its project, with its contents
# and index: the ITSF signature, then the pages as extract_chmLib (libchm-bin) reads them.
#
#   tests/help/check_chm.sh build/help.chm docs/help/help.hhp
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
(($# == 2)) || { echo "usage: $0 HELP.CHM PROJECT.HHP" >&2; exit 2; }
chm=$1 project=$2
[[ -s $chm ]] || fail "$chm is missing or empty"
command -v extract_chmLib >/dev/null || fail "extract_chmLib not found (scripts/install-deps --test)"

[[ $(head -c 4 "$chm") == ITSF ]] || fail "$chm does not start with the ITSF signature"

out=$(mktemp -d)
trap 'rm -rf -- "$out"' EXIT
extract_chmLib "$chm" "$out/x" >/dev/null || fail "extract_chmLib cannot read $chm"

# Every file of the [FILES] section, plus the contents and index named in [OPTIONS].
mapfile -t files < <(sed -n '/^\[FILES\]/,/^\[/{/^\[/d;/^[[:space:]]*$/d;s/\r$//;p}' "$project")
((${#files[@]})) || fail "$project lists no files"
for key in 'Contents file' 'Index file'; do
  name=$(sed -n "s/^$key=\(.*\)\r*$/\1/p" "$project")
  [[ -n $name ]] && files+=("$name")
done
for f in "${files[@]}"; do
  [[ -s $out/x/$f ]] || fail "$f is not in $chm"
  cmp -s "$out/x/$f" "$(dirname "$project")/$f" || fail "$f in $chm differs from its source"
done
# The default topic is what a viewer opens first.
topic=$(sed -n 's/^Default topic=\(.*\)\r*$/\1/p' "$project")
grep -q "$topic" "$out/x/#SYSTEM" 2>/dev/null || fail "default topic $topic is not in #SYSTEM"

echo "PASS: $chm holds ${#files[@]} files, default topic $topic"
