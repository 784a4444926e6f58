#!/usr/bin/env bash
# pictoday.exe carries, as Windows reads them, its version information with
# the product and its copyright, its icon and a manifest asking for
# per-monitor DPI awareness and common controls 6, naming Windows 10 and 11
# alone among the systems it runs on (Qt 6 runs on no older one).
set -euo pipefail
# shellcheck source=tests/windows/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

found=$(probe resources "$app_exe")
for line in 'FileVersion [0-9]+\.[0-9]+\.[0-9]+\.0' 'ProductName Pictoday' \
            'ProductVersion [0-9]+\.[0-9]+\.[0-9]+' 'LegalCopyright Copyright [0-9]{4} .+' \
            'CompanyName .+' 'FileDescription .+' 'OriginalFilename pictoday\.exe' 'icon' 'manifest' \
            '.*PerMonitorV2.*' '.*name="Microsoft.Windows.Common-Controls" version="6\.0\.0\.0".*' \
            '<supportedOS Id="\{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a\}"/>'; do
  grep -Eqx "\s*$line\s*" <<<"$found" || fail "no '$line' in the executable's resources: $found"
done
supported=$(grep -c '<supportedOS ' <<<"$found" || true)
((supported == 1)) || fail "the manifest names $supported systems, not Windows 10 and 11 alone: $found"
echo "PASS: version information with product and copyright, icon and manifest (per-monitor DPI," \
  "common controls 6, Windows 10 and 11 alone) in pictoday.exe"
