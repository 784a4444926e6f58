#!/usr/bin/env bash
# Auto-Run: pressing the toggle writes Pictoday = the quoted path of the
# executable under HKLM\...\Run, releasing it deletes the value; a first
# start sets nothing up by itself.
set -euo pipefail
# shellcheck source=tests/windows/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
# The whole line, path spaces and all.
entry() {
  timeout 60 "$WINE" reg query "$run_key" /v Pictoday </dev/null 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *Pictoday *REG_SZ *//p'
}
has_entry() { [[ $(entry) == "\"$app_exe\"" ]]; }
no_entry() { [[ -z $(entry) ]]; }

start_app
main=$(wait_main_window)
no_entry || fail "a first start wrote a logon entry: $(entry)"
toggle() { click_in "$main" $((138 + 11)) $((3 + 11)); }

toggle # pressed at a first start: this releases it, with nothing to delete
sleep 1
no_entry || fail "releasing wrote an entry: $(entry)"
toggle
await has_entry || fail "pressing did not write the quoted path: '$(entry)'"
toggle
await no_entry || fail "releasing did not delete the entry: '$(entry)'"
echo "PASS: Auto-Run writes \"$app_exe\" under Run when pressed and deletes it when released"
