#!/usr/bin/env bash
# Builds a silent NSIS installer around the library and runs it under Wine.
#   run_installer_test.sh LIBRARY CLIENT_LIBRARY WORK_DIR
set -euo pipefail
library="$1"
client="$2"
work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$work"
installer="$work/kmx-from-installer.exe"
result="$work/kmx-from-installer.txt"
rm -f "$installer" "$result"
makensis -V2 -DDLL="$library" -DCLIENT="$client" -DOUT="$installer" \
    -DRESULT="Z:${result//\//\\}" "$here/from_installer.nsi"
# What the simulated devices remember stays in this test's own folder.
rm -f "$work/state.json"
export KMX_SIM_STATE="Z:${work//\//\\}\\state.json"
status=0
wine "$installer" || status=$?
cat "$result" 2>/dev/null || true
# The library was installed as qzinst.dll: its settings live under its own family key.
wine reg delete 'HKLM\Software\Quillzen Office' /f /reg:64 >/dev/null 2>&1 || true
[ "$status" -eq 0 ] || { echo "installer stopped at step $status"; exit 1; }
echo "installer: every answer as expected"
