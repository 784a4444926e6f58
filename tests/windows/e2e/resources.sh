#!/usr/bin/env bash
# pictoday.exe carries, as Windows reads them, its version, its icon and a
# manifest asking for per-monitor DPI awareness and common controls 6.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

found=$(probe resources "$app_exe")
for line in 'FileVersion [0-9]+\.[0-9]+\.[0-9]+\.0' 'ProductName Pictoday' 'icon' 'manifest' \
            '.*PerMonitorV2.*' '.*name="Microsoft.Windows.Common-Controls" version="6\.0\.0\.0".*'; do
  grep -Eqx "\s*$line\s*" <<<"$found" || fail "no '$line' in the executable's resources: $found"
done
echo "PASS: version, icon and manifest (per-monitor DPI, common controls 6) in pictoday.exe"
