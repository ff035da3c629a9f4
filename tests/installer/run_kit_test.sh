#!/usr/bin/env bash
# The NSIS kit end to end, from the released zip alone: unzips it into an empty folder and from
# there builds the include's test installer (macros.nsi), the example installer (as shipped, and
# once more with every step asked for) and the installer of the kit readme's "Include and call",
# runs each silently under Wine against the kit's simulated client library, the recording
# firewall double, the network provider double and the stand-in port monitor, and checks their
# answers and what only the prefix can show. Then the kit's links, its version, and the support
# matrix.
#   run_kit_test.sh SOURCE_DIR BUILD_DIR LIBRARY CLIENT_LIBRARY WORK_DIR VERSION
# The doubles and kmxversion.exe are beside the library. Every installer carries the library as
# nvkminst.dll (the include's default), so its settings live under the family key of that name.
# WINEPREFIX names the prefix (one of the kit test's own: the doubles are registered prefix-wide).
set -euo pipefail
src="$1"
build="$2"
library="$3"
client="$4"
work="$5"
version="$6"
bin="$(dirname "$library")"
here="$src/tests/installer"
: "${WINEPREFIX:?}"
rm -rf "$work"
mkdir -p "$work"

. "$src/tests/support/wine_prefix.sh"
status=0

# ---- Registrations, each undone by cleanup ----
family='HKLM\Software\Norvane Imaging'
printer="$(printer_key 'Kmx Kit Laser')"
monitor='HKLM\System\CurrentControlSet\Control\Print\Monitors\Kmx Kit Model Port'
ports='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Ports'
appDefaults='HKCU\Software\Wine\AppDefaults'
# The system folder of the installers (32-bit processes), where the library takes mpr.dll from.
systemMpr="$WINEPREFIX/drive_c/windows/syswow64/mpr.dll"

cleanup() {
    restore_firewall_classes
    wine reg delete "$printer" /f >/dev/null 2>&1 || true
    wine reg delete "$monitor" /f >/dev/null 2>&1 || true
    wine reg delete "$ports" /v '\\kitpc\KitLaser' /f >/dev/null 2>&1 || true
    wine reg delete "$family" /f /reg:64 >/dev/null 2>&1 || true
    wine reg delete "$appDefaults\\kmx-macros.exe" /f >/dev/null 2>&1 || true
    if [ -f "$systemMpr.kmx-saved" ]; then mv -f "$systemMpr.kmx-saved" "$systemMpr"; fi
}
trap cleanup EXIT
cleanup
# $PLUGINSDIR folders an earlier, failed run could not remove (checked again at the end).
rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/ns*.tmp

# The firewall's four classes go to the recording double; Wine's own servers come back afterwards.
use_firewall_double "$bin"
export KMX_FWDOUBLE_JOURNAL="$(windows "$work/firewall.txt")"

# A printer for sharing and port switching, on the port CreateP2PPort makes.
add_printer 'Kmx Kit Laser' '\\kitpc\KitLaser' 'Kmx Kit Driver'

# The product's port monitor, named after the model, by its path: NSIS lets only the system
# folder be searched (a DLL copied there would cost the next process start 10 s under Wine).
wine reg add "$family\\Kmx\\Local\\nvkm\\Runtime" /v DefaultModelName /d 'Kmx Kit Model' /f /reg:64 >/dev/null
wine reg add "$monitor" /v Driver /d "$(windows "$bin/kmxportmon.dll")" /f >/dev/null
wine reg add "$monitor" /v Self /d 'Kmx Kit Model Port' /f >/dev/null
wine reg add "$monitor" /v CreatePort /d KITMON_1 /f >/dev/null
wine reg add "$monitor" /v CreateOnRequest /t REG_DWORD /d 1 /f >/dev/null

# The network provider double, for the test installer only: in the system folder (Wine's own file
# is put back by cleanup), taken only by a process whose overrides ask for the native mpr.
cp "$systemMpr" "$systemMpr.kmx-saved"
cp "$bin/mpr.dll" "$systemMpr"
wine reg add "$appDefaults\\kmx-macros.exe\\DllOverrides" /v mpr /d native,builtin /f >/dev/null
export KMX_MPR_JOURNAL="$(windows "$work/mpr.txt")"

# What the simulated devices remember stays in this test's folder.
export KMX_SIM_STATE="$(windows "$work/state.json")"

# ---- The kit, unzipped into an empty folder: everything below is built from there ----
KMX_BUILD_DIR="$build" "$src/scripts/package" --no-build "$work/package" >/dev/null
zip="$work/package/kmx-install-kit-$version.zip"
[ -f "$zip" ] || { echo "FAILED: no $zip"; exit 1; }
mkdir "$work/unzipped"
(cd "$work/unzipped" && unzip -q "$zip")
kit="$work/unzipped/kmx-install-kit-$version"
[ -d "$kit" ] || { echo "FAILED: the zip does not hold kmx-install-kit-$version/"; exit 1; }
kitLibrary="$kit/Plugins/x86-ansi/$(basename "$library")"
kitClient="$kit/Simulator/$(basename "$client")"

# ---- The include's test installer ----
makensis -V2 -DKIT="$kit/Include" -DDLL="$kitLibrary" -DCLIENT="$kitClient" \
    -DMPR='C:\windows\system32\mpr.dll' -DOUT="$work/kmx-macros.exe" \
    -DRESULT="$(windows "$work/macros.txt")" -DKMX_BUFFER_SIZE=16 "$here/macros.nsi"
start=$(date +%s%N)
run=0
wine_output "$work/installer.out" "$work/kmx-macros.exe" || run=$?
cat "$work/macros.txt" 2>/dev/null || true
echo "test installer: exit $run, $(( ($(date +%s%N) - start) / 1000000 )) ms"
[ "$run" -eq 0 ] || fail "the test installer stopped at step $run"

expect_line() {  # FILE TEXT: a line of FILE is TEXT
    grep -qxF -- "$2" "$1" 2>/dev/null || fail "$1 lacks: $2"
}
expect_value() {  # KEY VALUE TEXT [reg options]: the value's line ends in TEXT
    local key="$1" value="$2" text="$3"
    shift 3
    query "$key" /v "$value" "$@" | grep -qF -- "$text" || fail "$key $value is not $text"
}

# The firewall double saw the rule and the removal, texts as given.
expect_line "$work/firewall.txt" 'INetFwRule::put_ApplicationName("C:\Program Files (x86)\Kmx\kmxscan.exe")'
expect_line "$work/firewall.txt" 'INetFwRule::put_Name("Kmx Scan, (test)")'
expect_line "$work/firewall.txt" 'INetFwAuthorizedApplications::Remove("C:\Program Files (x86)\Kmx\kmxscan.exe")'
# The preferences: "1", then "yes" for the other one.
settings="$family\\Kmx\\Local\\nvkm\\Settings"
expect_value "$settings" ProgramFirewallExceptionsEnabled 0x1 /reg:64
expect_value "$settings" PeerToPeerFirewallExceptionsEnabled 0x0 /reg:64
# The subnets, the registered ones and the one stored on the way of the port switch.
expect_value "$family\\Kmx\\Shared\\Vlp3\\Settings\\Ruz" Search1 \
    '10.20.0.0|1:255.255.0.0;192.0.2.0|1:255.255.255.0;</RemoteSubnets>' /reg:64
# The printer: shared, then moved to the monitor's port.
expect_value "$printer" 'Share Name' KitLaser
expect_value "$printer" Port KITMON_1
# The port monitor made KITMON_1 on the first of the two requests.
expect_value "$monitor" Requests 0x2
query "$monitor\\Ports\\KITMON_1" >/dev/null || fail "the monitor has no port KITMON_1"
# The network provider was asked about three names, the computer's in lower case.
expect_line "$work/mpr.txt" '\\kitpc\KitLaser|261|0,0,0,0|0'
expect_line "$work/mpr.txt" '\\kitpc\KitFiles|261|0,0,0,0|0'
expect_line "$work/mpr.txt" '\\\KitLaser|261|0,0,0,0|0'

# ---- The example installer as shipped, built and run in the kit's folder ----
expect_log() {  # LOG LINE...: the log holds each LINE
    local log="$1" line
    shift
    for line in "$@"; do expect_line "$log" "$line"; done
}
hostInfoBefore="$(query "$family\\Kmx\\Shared\\Settings" /v HostInfo1 /reg:64)"
rm -f "$work/firewall.txt"
(cd "$kit" && makensis -V2 Examples/example.nsi) >"$work/example-build.txt" 2>&1 ||
    { cat "$work/example-build.txt"; fail "the example does not build in the kit's folder"; }
grep -q 'simulated client library' "$work/example-build.txt" ||
    fail "building the example with the simulator gives no warning"
start=$(date +%s%N)
run=0
wine_output "$work/installer.out" "$kit/Examples/kmx-example-installer.exe" /S || run=$?
log="$kit/Examples/kmx-example-installer.log"
tr -d '\r' <"$log" >"$work/example.log" 2>/dev/null || true
cat "$work/example.log"
echo "example installer: exit $run, $(( ($(date +%s%N) - start) / 1000000 )) ms," \
    "$(stat -c %s "$kit/Examples/kmx-example-installer.exe") bytes"
[ "$run" -eq 0 ] || fail "the example installer as shipped reports $run failed steps"
expect_log "$work/example.log" \
    'Initialize: 0 KMX_OK: the operation succeeded' \
    'GetINAInfoKmx NET_192.0.2.10: 0 KMX_OK: the operation succeeded' \
    '  output: <INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>1</NETDEFAULTS>' \
    'VerifyPrinterConnectedKmx NET_192.0.2.10: 0 KMX_OK: the operation succeeded' \
    'SetScannerHostInfoKmx: left out (not asked for)' \
    'SharePrinter: left out (not asked for)' \
    'SwitchAllPrintObjectPortsKmx: left out (not asked for)' \
    'CreateP2PPort \\kmx-example-pc\KmxExample: 0 KMX_OK: the operation succeeded' \
    'undo: delete port \\kmx-example-pc\KmxExample: 0 KMX_OK: the operation succeeded' \
    'Uninitialize: 0 KMX_OK: the operation succeeded' \
    '0 step(s) failed'
# It made its own rule and removed it, made its own port and removed it, and left the rest.
expect_line "$work/firewall.txt" 'INetFwRule::put_ApplicationName("C:\Program Files (x86)\Kmx Example\kmx-example.exe")'
expect_line "$work/firewall.txt" 'INetFwAuthorizedApplications::Remove("C:\Program Files (x86)\Kmx Example\kmx-example.exe")'
! query "$ports" /v '\\kmx-example-pc\KmxExample' | grep -q REG_SZ || fail "the example left its port"
[ "$(query "$family\\Kmx\\Shared\\Settings" /v HostInfo1 /reg:64)" = "$hostInfoBefore" ] ||
    fail "the example changed the host-info record unasked"
expect_value "$printer" Port KITMON_1
expect_value "$printer" 'Share Name' KitLaser

# ---- The example once more, every step asked for ----
# Its port \\kitpc\KitLaser is there already (the printer's): it must neither make nor remove it.
rm -f "$work/firewall.txt"
(cd "$kit" && makensis -V2 -DOUTFILE=kmx-example-all.exe -DPRINTER='Kmx Kit Laser' -DPRINTER_SHARE=KitShare \
    -DREMOTE_SYSTEM=kitpc -DREMOTE_SHARE=KitLaser -DMONITOR_PORT=KITMON_1 -DOLD_PORT=KITMON_1 \
    '-DNEW_PORT=\\kitpc\KitLaser' -DPC_NAME_HEX=4b6d78506300 -DREMOTE_SUBNETS=203.0.113.0\; \
    '-DFIREWALL_PROGRAM=C:\Kmx\kmxscan.exe' Examples/example.nsi) >/dev/null
run=0
wine_output "$work/installer.out" "$kit/Examples/kmx-example-all.exe" /S || run=$?
tr -d '\r' <"$kit/Examples/kmx-example-all.log" >"$work/example-all.log" 2>/dev/null || true
[ "$run" -eq 0 ] || { cat "$work/example-all.log"; fail "the example with every step reports $run failed steps"; }
expect_log "$work/example-all.log" \
    'SetScannerHostInfoKmx: 0 KMX_OK: the operation succeeded' \
    'RegisterRemoteSubnetsKmx 203.0.113.0;: 0 KMX_OK: the operation succeeded' \
    'CreateP2PPort \\kitpc\KitLaser: left out (the port is there already)' \
    'SharePrinter Kmx Kit Laser: 0 KMX_OK: the operation succeeded' \
    'AddPortKmx KITMON_1: 0 KMX_OK: the operation succeeded' \
    'SwitchAllPrintObjectPortsKmx KITMON_1 -> \\kitpc\KitLaser: 0 KMX_OK: the operation succeeded'
expect_line "$work/firewall.txt" 'INetFwRule::put_ApplicationName("C:\Kmx\kmxscan.exe")'
expect_value "$printer" 'Share Name' KitShare
expect_value "$printer" Port '\\kitpc\KitLaser'
query "$ports" /v '\\kitpc\KitLaser' | grep -q REG_SZ || fail "the example removed a port it did not make"
expect_value "$family\\Kmx\\Shared\\Settings" HostInfo1 '<PcName>4b6d78506300</PcName>' /reg:64

# ---- The installer of the kit readme's "Include and call", as the readme says ----
awk '/^## Include and call/ {on = 1} on && /^```nsis/ {grab = 1; next} grab && /^```/ {exit}
     grab {print}' "$kit/README.md" >"$kit/my-setup.nsi"
[ -s "$kit/my-setup.nsi" ] || fail "the kit readme has no installer under \"Include and call\""
(cd "$kit" && makensis -V2 my-setup.nsi) >/dev/null || fail "the kit readme's installer does not build"
run=0
wine_output "$work/installer.out" "$kit/my-setup.exe" /S || run=$?
tr -d '\r' <"$kit/my-setup.log" >"$work/my-setup.log" 2>/dev/null || true
cat "$work/my-setup.log"
[ "$run" -eq 0 ] || fail "the kit readme's installer exits $run"
expect_log "$work/my-setup.log" \
    'GetINAInfoKmx: 0 <INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>1</NETDEFAULTS>' \
    'VerifyPrinterConnectedKmx: 0' 'Uninitialize: 0'

# Every installer unloaded the library, so NSIS could remove its $PLUGINSDIR.
leftover=$(find "$WINEPREFIX/drive_c/users" -path '*Temp/ns*.tmp' 2>/dev/null | head -1)
[ -z "$leftover" ] || fail "an installer left $leftover"

# ---- The kit's contents, links and version ----
for f in Plugins/x86-ansi/"$(basename "$library")" Include/Kmx.nsh Include/KmxCodes.nsh Examples/example.nsi \
         Docs/exports.md Docs/support-matrix.md Simulator/"$(basename "$client")" \
         Simulator/README.md README.md CHANGELOG.md LICENSE; do
    [ -f "$kit/$f" ] || fail "the kit lacks $f"
done
grep -qi 'never for shipping' "$kit/Simulator/README.md" || fail "the simulator's readme does not warn"
"$here/check_links.sh" "$kit" || fail "a link inside the kit does not resolve inside it"
# The include's code names and KmxCodeText's texts are the library's table of codes as the call
# driver prints it: an installer built from the kit's include writes, for every row the kit can
# answer, KmxCodeText of that row's name, which starts with the name's value; and the include
# names no other code.
wine_output "$work/codes.out" "$bin/kmxcall.exe" --codes || fail "kmxcall --codes failed"
row='^ *\(-\{0,1\}[0-9][0-9]*\)  *\([a-z]*\)  *[A-Z0-9_]*  *\(KMX_[A-Z0-9_]*\)  *\(.*\)$'
sed -n "s/$row/\2 \1 \3 \4/p" "$work/codes.out" | grep -v '^bridge ' | cut -d' ' -f2- >"$work/codes.txt"
[ -s "$work/codes.txt" ] || fail "kmxcall --codes printed no rows"
{
    echo "Unicode false"
    echo "Name \"kmx codes\""
    echo "OutFile \"$work/kmx-codes.exe\""
    echo "RequestExecutionLevel user"
    echo "SilentInstall silent"
    echo "!include \"$kit/Include/Kmx.nsh\""
    echo "Section"
    echo "  FileOpen \$9 \"$(windows "$work/codes-nsis.txt")\" w"
    while read -r value name meaning; do
        echo "  !insertmacro KmxCodeText \${$name} \$0"
        echo "  FileWrite \$9 \"\$0\$\\r\$\\n\""
    done <"$work/codes.txt"
    echo "  FileClose \$9"
    echo "SectionEnd"
} >"$work/codes.nsi"
makensis -V2 "$work/codes.nsi" >"$work/codes-build.txt" 2>&1 ||
    { cat "$work/codes-build.txt"; fail "an installer of every code name does not build"; }
wine_output "$work/codes-run.txt" "$work/kmx-codes.exe" || fail "the installer of every code name failed"
tr -d '\r' <"$work/codes-nsis.txt" >"$work/codes-got.txt" 2>/dev/null || true
sed 's/^\([^ ]*\) \([^ ]*\) /\1 \2: /' "$work/codes.txt" >"$work/codes-want.txt"
diff "$work/codes-want.txt" "$work/codes-got.txt" >"$work/codes.diff" ||
    fail "KmxCodeText and the code names are not the table of codes: $(grep '^[<>]' "$work/codes.diff" | tr '\n' ' ')"
sed -n 's/^!define \(KMX_[A-Z0-9_]*\) *-\{0,1\}[0-9][0-9]*.*/\1/p' "$kit/Include/KmxCodes.nsh" | sort >"$work/code-names.txt"
cut -d' ' -f2 "$work/codes.txt" | sort | diff - "$work/code-names.txt" >"$work/code-names.diff" ||
    fail "the include names other codes than the table: $(grep '^[<>]' "$work/code-names.diff" | tr '\n' ' ')"
grep -qx "## $version" "$kit/CHANGELOG.md" || fail "CHANGELOG.md has no section for $version"
grep -q '^MIT License' "$kit/LICENSE" || fail "LICENSE is not the MIT licence"
wine_output "$work/version.txt" "$bin/kmxversion.exe" "$(windows "$kitLibrary")" || true
cat "$work/version.txt"
expect_log "$work/version.txt" "fixed file version: $version.0" "fixed product version: $version.0" \
    "FileVersion: $version" "ProductVersion: $version" 'FileDescription: Kmx install-support library'
grep -q '^LegalCopyright: Copyright' "$work/version.txt" || fail "the library carries no copyright"

# ---- The support matrix: every export as every Windows generation of the kit's table ----
start=$(date +%s%N)
"$here/support_matrix.sh" "$bin" "$kit/Docs/support-matrix.md" "$work/matrix" ||
    fail "the support matrix disagrees with the runs"
echo "support matrix: $(( ($(date +%s%N) - start) / 1000000 )) ms"

[ "$status" -eq 0 ] && echo "NSIS kit: every answer as expected"
exit "$status"
