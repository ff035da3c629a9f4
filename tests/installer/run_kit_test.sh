#!/usr/bin/env bash
# The NSIS kit end to end, from the released zip alone: unzips it into an empty folder and from
# there builds the include's test installer (macros.nsi) as a Unicode and as an ANSI installer,
# the example installer and its uninstaller (as shipped, with every step asked for, and stopped by
# an Abort), the installer of the kit readme's "Include and call", and the code-page installer
# (code_pages.nsi) in both widths, run under code pages 1252, 1250, 1251 and 932. Runs each
# silently under Wine against the kit's simulated client library, the recording firewall double,
# the network provider double and the stand-in port monitor, and checks their answers and what
# only the prefix can show: the double's rules, the printers through the spooler's wide calls, the
# registry, the temp folder. Then the kit's layout, links, version, and the support matrix.
#   run_kit_test.sh SOURCE_DIR BUILD_DIR LIBRARY CLIENT_LIBRARY WORK_DIR VERSION
# The doubles, kmxversion.exe and kmxprinters.exe are beside the library. The plugin writes the
# library under its own file name, so its settings live under the family key of that name.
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
. "$src/scripts/wine-env.sh"
# Every script called works on the build tree under test.
export KMX_BUILD_DIR="$build"
status=0

# ---- Registrations, each undone by cleanup ----
family='HKLM\Software\Norvane Imaging'
printer="$(printer_key 'Kmx Kit Laser')"
monitor='HKLM\System\CurrentControlSet\Control\Print\Monitors\Kmx Kit Model Port'
ports='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Ports'
# The system folder of the installers (32-bit processes), where the library takes mpr.dll from.
systemMpr="$WINEPREFIX/drive_c/windows/syswow64/mpr.dll"
# The printers of the code-page runs, by their names (UTF-8 here; whole in the registry).
codePagePrinters=(Drucker€Büro DrukarkaŁódź Принтер プソンA AcmeŁaser AcmeLaser)
macroInstallers=(kmx-macros.exe kmx-macros-ansi.exe)

cleanup() {
    restore_firewall_classes
    local name
    for name in "${codePagePrinters[@]}"; do
        LC_ALL=C.UTF-8 wine reg delete "$(printer_key "$name")" /f >/dev/null 2>&1 || true
    done
    wine reg delete "$printer" /f >/dev/null 2>&1 || true
    wine reg delete "$monitor" /f >/dev/null 2>&1 || true
    wine reg delete "$ports" /v '\\kitpc\KitLaser' /f >/dev/null 2>&1 || true
    wine reg delete "$family" /f /reg:64 >/dev/null 2>&1 || true
    for name in "${macroInstallers[@]}" kmx-example-installer.exe; do
        wine reg delete "$(app_defaults "$name")" /f >/dev/null 2>&1 || true
    done
    if [ -f "$systemMpr.kmx-saved" ]; then mv -f "$systemMpr.kmx-saved" "$systemMpr"; fi
}
trap cleanup EXIT
cleanup
# The user's temp folder as Windows names it, as the prefix was made (the user's TEMP and TMP).
windows_temp() { echo "C:\\users\\$(basename "$(dirname "$(temp_dir)")")\\Temp"; }
# $PLUGINSDIR folders an earlier, failed run could not remove (checked again at the end).
temp_dir() { find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -name Temp | grep -v /Public/ | head -1; }
rm -rf "$(temp_dir)"/ns*.tmp "$(temp_dir)"/~nsu*.tmp

# The firewall's four classes go to the recording double, which keeps its rules in a file of this
# test; Wine's own servers come back afterwards.
use_firewall_double "$bin"
export KMX_FWDOUBLE_JOURNAL="$(windows "$work/firewall.txt")"
export KMX_FWDOUBLE_RULES="$(windows "$work/rules.txt")"

# The network provider double, for the test installers only: in the system folder, where the
# library takes mpr.dll from (Wine's own file is put back by cleanup), taken only by a process
# whose overrides ask for the native mpr.
cp "$systemMpr" "$systemMpr.kmx-saved"
cp "$bin/mpr.dll" "$systemMpr"
for name in "${macroInstallers[@]}"; do
    wine reg add "$(app_defaults "$name")\\DllOverrides" /v mpr /d native,builtin /f >/dev/null
done
export KMX_MPR_JOURNAL="$(windows "$work/mpr.txt")"

# What the simulated devices remember stays in this test's folder.
export KMX_SIM_STATE="$(windows "$work/state.json")"

# The world the test installers start from, made again before each of them: a printer for
# sharing and port switching on the port CreateP2PPort makes, the product's port monitor (named
# after the model, by its path: NSIS lets only the system folder be searched), no stored settings,
# no device state, no rules.
fresh_world() {
    wine reg delete "$printer" /f >/dev/null 2>&1 || true
    wine reg delete "$monitor" /f >/dev/null 2>&1 || true
    wine reg delete "$ports" /v '\\kitpc\KitLaser' /f >/dev/null 2>&1 || true
    wine reg delete "$family" /f /reg:64 >/dev/null 2>&1 || true
    add_printer 'Kmx Kit Laser' '\\kitpc\KitLaser' 'Kmx Kit Driver'
    wine reg add "$ports" /v '\\kitpc\KitLaser' /d '' /f >/dev/null   # the printer's port
    wine reg add "$family\\Kmx\\Local\\nvkm\\Runtime" /v DefaultModelName /d 'Kmx Kit Model' /f /reg:64 >/dev/null
    wine reg add "$monitor" /v Driver /d "$(windows "$bin/kmxportmon.dll")" /f >/dev/null
    wine reg add "$monitor" /v Self /d 'Kmx Kit Model Port' /f >/dev/null
    wine reg add "$monitor" /v CreatePort /d KITMON_1 /f >/dev/null
    wine reg add "$monitor" /v CreateOnRequest /t REG_DWORD /d 1 /f >/dev/null
    rm -f "$work/state.json" "$work/firewall.txt" "$work/rules.txt" "$work/mpr.txt"
}

# ---- The kit, unzipped into an empty folder: everything below is built from there ----
"$src/scripts/package" --no-build "$work/package" >/dev/null
zip="$work/package/kmx-install-kit-$version.zip"
[ -f "$zip" ] || { echo "FAILED: no $zip"; exit 1; }
mkdir "$work/unzipped"
(cd "$work/unzipped" && unzip -q "$zip")
kit="$work/unzipped/kmx-install-kit-$version"
[ -d "$kit" ] || { echo "FAILED: the zip does not hold kmx-install-kit-$version/"; exit 1; }
libraryName="$(basename "$library")"
clientName="$(basename "$client")"
kitClient="$kit/Simulator/$clientName"

expect_line() {  # FILE TEXT: a line of FILE is TEXT
    grep -qxF -- "$2" "$1" 2>/dev/null || fail "$1 lacks: $2"
}
expect_value() {  # KEY VALUE TEXT [reg options]: the value's line ends in TEXT
    local key="$1" value="$2" text="$3"
    shift 3
    query "$key" /v "$value" "$@" | grep -qF -- "$text" ||
        fail "$key $value is not $text: $(query "$key" /v "$value" "$@" | grep -F "$value")"
}
expect_log() {  # LOG LINE...: the log holds each LINE
    local log="$1" line
    shift
    for line in "$@"; do expect_line "$log" "$line"; done
}
utf16_hex() { printf %s "$1" | iconv -f UTF-8 -t UTF-16BE | od -An -tx1 -v | tr -d ' \n'; }
# The double's rules whose program is PATH (compared exactly, as the library makes them).
rules_for() {
    local hex
    hex="$(utf16_hex "$1")"
    [ -f "$work/rules.txt" ] || { echo 0; return; }
    awk -v app="$hex" '$4 == app' "$work/rules.txt" | wc -l
}
rule_count() { [ -f "$work/rules.txt" ] && wc -l <"$work/rules.txt" || echo 0; }
# The printers as the spooler's wide calls give them, read once per run (read_printers), and the
# share of the printer NAME among them ("-" when not shared).
read_printers() { wine_output "$work/printers.txt" "$bin/kmxprinters.exe" || fail "cannot list the printers"; }
printer_share() {
    local hex
    hex="$(utf16_hex "$1")"
    awk -F'|' -v name="$hex" '$1 == name { print (($3 % 16) >= 8 && $2 != "" ? $2 : "-") }' "$work/printers.txt"
}
# Nothing of the plugin's is left in the temp folder (no library, no $PLUGINSDIR) and none of it
# waits for a restart to be deleted; WHAT names the run. (An uninstaller's own copy in the temp
# folder, ~nsu*.tmp, is NSIS's: it deletes that at the next restart.)
plugin_leftover() { find "$(temp_dir)" \( -iname "$libraryName" -o -path '*/ns*.tmp' \) 2>/dev/null | head -1; }
expect_nothing_left() {
    local leftover pending
    leftover="$(plugin_leftover)"
    [ -z "$leftover" ] || fail "$1 left $leftover"
    pending="$(query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations |
        grep -iE "$libraryName|\\\\ns[a-z0-9]*\.tmp" || true)"
    [ -z "$pending" ] || fail "$1 left a pending file rename: $pending"
}
# The registry as the installers change it: HKLM\Software (both views) and HKCU\Software.
registry_snapshot() {
    local out="$1"
    wine reg export 'HKLM\Software' "$(windows "$out.64")" /reg:64 /y >/dev/null
    wine reg export 'HKCU\Software' "$(windows "$out.user")" /y >/dev/null
    # Wine itself fills in the network cards' key at some point of a fresh prefix's first runs:
    # that is no change of an installer's.
    cat "$out.64" "$out.user" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' |
        awk '/^\[/ { skip = ($0 ~ /\\NetworkCards/) } !skip' >"$out"
    rm -f "$out.64" "$out.user"
}
# Runs an uninstaller as Windows does, from a copy of its own in the temp folder, and waits for
# the copy's result line in FILE (up to 60 s).
run_uninstaller() {
    local exe="$1" file="$2" i
    rm -f "$file"
    wine_output "$work/uninstaller.out" "$exe" /S || true
    for i in $(seq 1 120); do
        grep -q "$3" "$file" 2>/dev/null && return 0
        sleep 0.5
    done
    fail "the uninstaller $exe wrote no result to $file"
}

# ---- The include's test installer, in both widths ----
# Scanners whose support answers are 511, 512 and 4,100 bytes (the hex text of 512 is longer than
# an NSIS string; 4,100 is more than the plugin's first buffer).
scanner_row() {  # ADDRESS BYTES
    printf '{"kind": "scanner", "port": "NET_%s", "transport": "network", "address": "%s", "unicode": "%s"}' \
        "$1" "$1" "$(head -c "$2" /dev/zero | tr '\0' 'A' | od -An -tx1 -v | tr -d ' \n')"
}
printf '{"devices": [%s, %s, %s]}\n' "$(scanner_row 192.0.2.71 511)" "$(scanner_row 192.0.2.72 512)" \
    "$(scanner_row 192.0.2.73 4100)" >"$work/long-scenario.json"
for flavour in unicode ansi; do
    fresh_world
    exe=kmx-macros.exe
    options=()
    if [ "$flavour" = ansi ]; then exe=kmx-macros-ansi.exe; options=(-DANSI); fi
    makensis -V2 "${options[@]}" -DKIT="$kit/Include" -DCLIENT="$kitClient" -DLIBRARY="$libraryName" \
        -DCLIENT_NAME="$clientName" -DMPR='C:\windows\system32\mpr.dll' -DOUT="$work/$exe" \
        -DLONG_SCENARIO="$(windows "$work/long-scenario.json")" \
        -DRESULT="$(windows "$work/macros-$flavour.txt")" "$here/macros.nsi"
    start=$(date +%s%N)
    run=0
    wine_output "$work/installer.out" "$work/$exe" || run=$?
    cat "$work/macros-$flavour.txt" 2>/dev/null || true
    echo "test installer ($flavour): exit $run, $(( ($(date +%s%N) - start) / 1000000 )) ms"
    [ "$run" -eq 0 ] || fail "the $flavour test installer stopped at step $run"

    # The firewall double saw the rule and the removal, texts as given.
    expect_line "$work/firewall.txt" 'INetFwRule::put_ApplicationName("C:\Program Files (x86)\Kmx\kmxscan.exe")'
    expect_line "$work/firewall.txt" 'INetFwRule::put_Name("Kmx Scan, (test)")'
    expect_line "$work/firewall.txt" 'INetFwAuthorizedApplications::Remove("C:\Program Files (x86)\Kmx\kmxscan.exe")'
    # The preferences: "1", then "yes" for the other one.
    settings="$family\\Kmx\\Local\\nvkm\\Settings"
    expect_value "$settings" ProgramFirewallExceptionsEnabled 0x1 /reg:64
    expect_value "$settings" PeerToPeerFirewallExceptionsEnabled 0x0 /reg:64
    # The subnets: the registered ones, the one stored on the way of the port switch and the one
    # of the text a character short of a whole NSIS string; the text that filled one stored
    # nothing.
    expect_value "$(search_settings_key "$family")" Search1 \
        '10.20.0.0|1:255.255.0.0;192.0.2.0|1:255.255.255.0;10.98.0.0|1:255.255.255.0;</RemoteSubnets>' /reg:64
    ! query "$(search_settings_key "$family")" /v Search1 /reg:64 | grep -qF 10.99.0.0 ||
        fail "a cut subnet list was stored ($flavour)"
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
    expect_nothing_left "the $flavour test installer"
done
# Both widths answered alike, the codes' texts included.
diff "$work/macros-unicode.txt" "$work/macros-ansi.txt" >"$work/macros-diff.txt" ||
    fail "the Unicode and the ANSI test installer answered differently: $(cat "$work/macros-diff.txt")"

# ---- The example installer and its uninstaller as shipped, built and run in the kit's folder ----
fresh_world
examples="$kit/Examples/Kmx"
program='C:\Program Files (x86)\Kmx Example\kmx-example.exe'
uninstaller="$WINEPREFIX/drive_c/Program Files (x86)/Kmx Example/uninstall.exe"
uninstallLog="$(temp_dir)/kmx-example-uninstall.log"
registry_snapshot "$work/registry-before.txt"
(cd "$kit" && makensis -V2 Examples/Kmx/example.nsi) >"$work/example-build.txt" 2>&1 ||
    { cat "$work/example-build.txt"; fail "the example does not build in the kit's folder"; }
grep -q 'simulated client library' "$work/example-build.txt" ||
    fail "building the example with the simulator gives no warning"
start=$(date +%s%N)
run=0
wine_output "$work/installer.out" "$examples/kmx-example-installer.exe" /S || run=$?
tr -d '\r' <"$examples/kmx-example-installer.log" >"$work/example.log" 2>/dev/null || true
cat "$work/example.log"
echo "example installer: exit $run, $(( ($(date +%s%N) - start) / 1000000 )) ms," \
    "$(stat -c %s "$examples/kmx-example-installer.exe") bytes"
[ "$run" -eq 0 ] || fail "the example installer as shipped reports $run failed steps"
ok='0 KMX_OK: the operation succeeded'
expect_log "$work/example.log" \
    "GetINAInfoKmx NET_192.0.2.10: $ok" \
    '  output: <INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>1</NETDEFAULTS>' \
    "VerifyPrinterConnectedKmx NET_192.0.2.10: $ok" \
    'GetScannerHostInfoKmx: left out (not asked for)' \
    'SetScannerHostInfoKmx: left out (not asked for)' \
    'SharePrinter: left out (not asked for)' \
    'SwitchAllPrintObjectPortsKmx: left out (not asked for)' \
    "AddProgramFirewallException $program: $ok" \
    "CreateP2PPort \\\\kmx-example-pc\\KmxExample: $ok" \
    '0 step(s) failed'
[ "$(rules_for "$program")" = 1 ] && [ "$(rule_count)" = 1 ] ||
    fail "the example's install left $(rule_count) rules, not one for $program"
query "$ports" /v '\\kmx-example-pc\KmxExample' | grep -q REG_SZ || fail "the example made no port"
expect_nothing_left "the example's install"
run_uninstaller "$uninstaller" "$uninstallLog" 'step(s) failed'
tr -d '\r' <"$uninstallLog" >"$work/example-uninstall.log" 2>/dev/null || true
cat "$work/example-uninstall.log"
expect_log "$work/example-uninstall.log" \
    "RemoveProgramFirewallException $program: $ok" \
    "delete port \\\\kmx-example-pc\\KmxExample: $ok" '0 step(s) failed'
[ "$(rule_count)" = 0 ] || fail "the example's uninstaller left $(rule_count) rules"
expect_line "$work/firewall.txt" "INetFwAuthorizedApplications::Remove(\"$program\")"
! query "$ports" /v '\\kmx-example-pc\KmxExample' | grep -q REG_SZ || fail "the example left its port"
[ ! -e "$(dirname "$uninstaller")" ] || fail "the example's uninstaller left its folder"
# Everything it made is gone again: the registry is as before (the host-info record included,
# which only reading it would have made).
registry_snapshot "$work/registry-after.txt"
diff "$work/registry-before.txt" "$work/registry-after.txt" >"$work/registry-diff.txt" ||
    fail "the example's install and uninstall changed the registry: $(head -20 "$work/registry-diff.txt")"

# ---- The example as the readme's Wine runs have it: Wine's own firewall, then Windows XP ----
# With Wine's own firewall classes the firewall step answers 31 and is the one failed step; as
# Windows XP (the readme's winxp64, set here for the installer alone) it answers 0. The double's
# classes come back afterwards.
restore_firewall_classes
for row in "win10 1 31 KMX_ERROR_GEN_FAILURE" "winxp64 0 0 KMX_OK"; do
    read -r windowsVersion failedSteps code name <<<"$row"
    wine reg add "$(app_defaults kmx-example-installer.exe)" /v Version /d "$windowsVersion" /f >/dev/null
    run=0
    wine_output "$work/installer.out" "$examples/kmx-example-installer.exe" /S || run=$?
    wine reg delete "$(app_defaults kmx-example-installer.exe)" /f >/dev/null 2>&1 || true
    tr -d '\r' <"$examples/kmx-example-installer.log" >"$work/example-wine.log" 2>/dev/null || true
    [ "$run" = "$failedSteps" ] || fail "the example with Wine's own firewall as $windowsVersion reports $run failed steps"
    grep -qF "AddProgramFirewallException $program: $code $name:" "$work/example-wine.log" ||
        fail "the example with Wine's own firewall as $windowsVersion: $(grep AddProgramFirewallException "$work/example-wine.log")"
    run_uninstaller "$uninstaller" "$uninstallLog" 'step(s) failed'
    [ ! -e "$(dirname "$uninstaller")" ] || fail "the example's uninstaller left its folder ($windowsVersion)"
    expect_nothing_left "the example with Wine's own firewall as $windowsVersion"
done
use_firewall_double "$bin"

# ---- The plugin's end on the other ways an installer ends: Quit in .onInit, Abort in un.onInit ----
for way in onInit unOnInit; do
    rm -f "$work/unload.txt"
    makensis -V2 -DKIT="$kit/Include" -DWAY="$way" -DOUT="$work/kmx-unload-$way.exe" \
        -DRESULT="$(windows "$work/unload.txt")" -DUNINSTALLER="$(windows "$work/kmx-unload-uninstall.exe")" \
        "$here/unload_paths.nsi" >/dev/null || fail "the installer that ends by $way does not build"
    wine_output "$work/installer.out" "$work/kmx-unload-$way.exe" /S || true
    [ "$way" = unOnInit ] && run_uninstaller "$work/kmx-unload-uninstall.exe" "$work/unload.txt" called:
    grep -q '^called: 126' "$work/unload.txt" 2>/dev/null || fail "the installer that ends by $way made no call"
    # The uninstaller's copy may still be ending when its line is written.
    for i in $(seq 1 20); do [ -z "$(plugin_leftover)" ] && break; sleep 0.25; done
    expect_nothing_left "an installer that ends by $way"
done

# ---- The example stopped by an Abort after its firewall step ----
(cd "$kit" && makensis -V2 -DOUTFILE=kmx-example-abort.exe -DABORT_AFTER_FIREWALL=1 \
    Examples/Kmx/example.nsi) >/dev/null || fail "the aborting example does not build"
run=0
wine_output "$work/installer.out" "$examples/kmx-example-abort.exe" /S || run=$?
[ "$run" -ne 0 ] || fail "the aborted example exits 0"
expect_nothing_left "the aborted example"
[ "$(rules_for "$program")" = 1 ] || fail "the aborted example made no rule"
run_uninstaller "$uninstaller" "$uninstallLog" 'step(s) failed'
[ "$(rule_count)" = 0 ] || fail "the aborted example's uninstaller left $(rule_count) rules"
registry_snapshot "$work/registry-after.txt"
diff "$work/registry-before.txt" "$work/registry-after.txt" >"$work/registry-diff.txt" ||
    fail "the aborted example changed the registry: $(head -20 "$work/registry-diff.txt")"

# ---- The example once more, every step asked for ----
# Its port \\kitpc\KitLaser is there already (the printer's): it must neither make nor remove it.
# The printer prints to the monitor's port, as the test installer left it: the example moves it.
wine reg add "$printer" /v Port /d KITMON_1 /f >/dev/null
(cd "$kit" && makensis -V2 -DOUTFILE=kmx-example-all.exe -DPRINTER='Kmx Kit Laser' -DPRINTER_SHARE=KitShare \
    -DREMOTE_SYSTEM=kitpc -DREMOTE_SHARE=KitLaser -DMONITOR_PORT=KITMON_1 -DOLD_PORT=KITMON_1 \
    '-DNEW_PORT=\\kitpc\KitLaser' -DPC_NAME_HEX=4b6d78506300 -DREMOTE_SUBNETS=203.0.113.0\; \
    -DHOST_INFO=1 Examples/Kmx/example.nsi) >/dev/null
run=0
wine_output "$work/installer.out" "$examples/kmx-example-all.exe" /S || run=$?
tr -d '\r' <"$examples/kmx-example-all.log" >"$work/example-all.log" 2>/dev/null || true
[ "$run" -eq 0 ] || { cat "$work/example-all.log"; fail "the example with every step reports $run failed steps"; }
expect_log "$work/example-all.log" \
    "SetScannerHostInfoKmx: $ok" \
    "RegisterRemoteSubnetsKmx 203.0.113.0;: $ok" \
    'CreateP2PPort \\kitpc\KitLaser: left out (the port is there already)' \
    "SharePrinter Kmx Kit Laser: $ok" \
    "AddPortKmx KITMON_1: $ok" \
    "SwitchAllPrintObjectPortsKmx KITMON_1 -> \\\\kitpc\\KitLaser: $ok"
grep -q '^GetScannerHostInfoKmx: 0 ' "$work/example-all.log" || fail "the example read no host-info record"
expect_value "$printer" 'Share Name' KitShare
expect_value "$printer" Port '\\kitpc\KitLaser'
expect_value "$family\\Kmx\\Shared\\Settings" HostInfo1 '<PcName>4b6d78506300</PcName>' /reg:64
run_uninstaller "$uninstaller" "$uninstallLog" 'step(s) failed'
query "$ports" /v '\\kitpc\KitLaser' | grep -q REG_SZ || fail "the example removed a port it did not make"
[ "$(rule_count)" = 0 ] || fail "the example's uninstaller left $(rule_count) rules"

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
    'VerifyPrinterConnectedKmx: 0'

# ---- The kit's plugin carrying a library that fails to start ----
# Each call answers KMX_LIBRARY_INIT_FAILED with the error flag, whatever Initialize answered,
# and takes the library away again.
for flavour in unicode ansi; do
    mkdir -p "$work/initfail/x86-$flavour"
    wine_output "$work/swap.out" "$bin/kmxswaplibrary.exe" "$(windows "$kit/Plugins/x86-$flavour/Kmx.dll")" \
        "$(windows "$bin/kmxinitfail.dll")" "$(windows "$work/initfail/x86-$flavour/Kmx.dll")" ||
        fail "cannot make the $flavour plugin that carries a failing library: $(cat "$work/swap.out")"
done
initFailed="$(sed -n 's/^!define KMX_LIBRARY_INIT_FAILED *\(-[0-9]*\).*/\1/p' "$kit/Include/KmxCodes.nsh")"
[ "$initFailed" = -1114 ] || fail "the include names KMX_LIBRARY_INIT_FAILED $initFailed, not -1114"
for flavour in unicode ansi; do
    options=()
    [ "$flavour" = ansi ] && options=(-DANSI)
    makensis -V2 "${options[@]}" -DPLUGINS="$work/initfail" -DLIBRARY="$libraryName" \
        -DOUT="$work/kmx-initfail-$flavour.exe" -DRESULT="$(windows "$work/initfail-$flavour.txt")" \
        "$here/init_failure.nsi" >/dev/null || fail "the $flavour installer of a failing library does not build"
    wine_output "$work/installer.out" "$work/kmx-initfail-$flavour.exe" || fail "the $flavour installer of a failing library failed"
    tr -d '\r' <"$work/initfail-$flavour.txt" >"$work/initfail-answers.txt" 2>/dev/null || true
    cat "$work/initfail-answers.txt"
    expect_log "$work/initfail-answers.txt" 'call 1: -1114 1 gone' 'call 2: -1114 1 gone'
    expect_nothing_left "the $flavour installer of a failing library"
done

# ---- One installer and uninstaller, Unicode and ANSI, under four code pages ----
# Wine takes a process's code page from its locale; locales of our own keep the command line's
# text whole on its way into the installer.
locales="$build/locales"
mkdir -p "$locales"
for locale in en_US pl_PL ru_RU ja_JP; do
    [ -d "$locales/$locale.UTF-8" ] || localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8" >/dev/null 2>&1 ||
        [ -d "$locales/$locale.UTF-8" ] || fail "cannot make the locale $locale.UTF-8"
done
for name in "${codePagePrinters[@]}"; do
    LC_ALL=C.UTF-8 add_printer "$name" 'FILE:' 'Kmx Kit Driver'
done
for flavour in unicode ansi; do
    options=()
    [ "$flavour" = ansi ] && options=(-DANSI)
    makensis -V2 "${options[@]}" -DKIT="$kit/Include" -DOUT="$work/kmx-codepage-$flavour.exe" \
        -DRESULT="$(windows "$work/codepage.txt")" -DUNRESULT="$(windows "$work/codepage-un.txt")" \
        -DTEXTRESULT="$(windows "$work/codepage-text.txt")" \
        "$here/code_pages.nsi" || fail "the $flavour code-page installer does not build"
done
# page locale folder printer (the folder below C:\ and the printer hold text of the code page;
# no spaces: Wine would quote the argument, and NSIS reads /D= unquoted). Under 932 the printer's
# second character ends in the byte of a backslash; the folder avoids such a character, as the
# ANSI uninstaller of NSIS itself cannot copy itself out of such a folder.
codePageRuns=(
    "1252 en_US KmxTest-é-ü-€ Drucker€Büro"
    "1250 pl_PL KmxTest-Łódź DrukarkaŁódź"
    "1251 ru_RU KmxTest-скан Принтер"
    "932 ja_JP KmxTest-プリン プソンA"
)
codepage_run() {  # FLAVOUR PAGE LOCALE FOLDER PRINTER: the install's answers in codepage.txt
    rm -f "$work/codepage.txt" "$work/codepage-text.txt"
    LOCPATH="$locales" LC_ALL="$3.UTF-8" wine_output "$work/installer.out" \
        "$work/kmx-codepage-$1.exe" /S "/PRINTER=$5" "/D=C:\\$4" || true
    tr -d '\r' <"$work/codepage.txt" >"$work/codepage-answers.txt" 2>/dev/null || true
}
for row in "${codePageRuns[@]}"; do
    read -r page locale folder name <<<"$row"
    for flavour in unicode ansi; do
        what="$flavour installer under $page"
        rm -f "$work/rules.txt"
        codepage_run "$flavour" "$page" "$locale" "$folder" "$name"
        expect_log "$work/codepage-answers.txt" 'add: 0' 'share: 0'
        [ "$(rules_for "C:\\$folder\\scan.exe")" = 1 ] && [ "$(rule_count)" = 1 ] ||
            fail "the $what left $(rule_count) rules, not one for C:\\$folder\\scan.exe"
        read_printers
        [ "$(printer_share "$name")" = "$(utf16_hex KmxCodePage)" ] || fail "the $what did not share $name"
        for other in "${codePagePrinters[@]}"; do
            [ "$other" = "$name" ] || [ "$(printer_share "$other")" = - ] || fail "the $what shared $other"
        done
        encoding=UTF-16LE
        [ "$flavour" = ansi ] && encoding="CP$page"
        { iconv -f "$encoding" -t UTF-8 "$work/codepage-text.txt" && echo; } >>"$work/codepage-texts-$page.txt" ||
            fail "the $what wrote no code text"
        LOCPATH="$locales" LC_ALL="$locale.UTF-8" run_uninstaller \
            "$WINEPREFIX/drive_c/$folder/uninstall.exe" "$work/codepage-un.txt" remove:
        tr -d '\r' <"$work/codepage-un.txt" >"$work/codepage-removal.txt"
        expect_line "$work/codepage-removal.txt" 'remove: 0'
        [ "$(rule_count)" = 0 ] || fail "the $what's uninstaller left $(rule_count) rules"
        [ ! -e "$WINEPREFIX/drive_c/$folder" ] || fail "the $what's uninstaller left C:\\$folder"
        LC_ALL=C.UTF-8 add_printer "$name" 'FILE:' 'Kmx Kit Driver'   # not shared again
        expect_nothing_left "the $what"
    done
    # A system code's text in both widths: the same line.
    [ "$(sort -u "$work/codepage-texts-$page.txt" | wc -l)" = 1 ] && grep -q '^2: .' "$work/codepage-texts-$page.txt" ||
        fail "KmxCodeText differs between the widths under $page: $(cat "$work/codepage-texts-$page.txt")"
done
# A Unicode installer's text that code page 1252 cannot hold: 1113 and nothing done. Acme Łaser
# is never taken for Acme Laser, and no rule names a folder that is not there.
rm -f "$work/rules.txt"
codepage_run unicode 1252 en_US 'KmxTest-é-ü-ł' AcmeŁaser
expect_log "$work/codepage-answers.txt" 'add: 1113' 'share: 1113'
[ "$(rule_count)" = 0 ] || fail "text outside the code page made $(rule_count) rules"
read_printers
[ "$(printer_share AcmeLaser)" = - ] && [ "$(printer_share AcmeŁaser)" = - ] ||
    fail "text outside the code page shared a printer"
rm -rf "$WINEPREFIX/drive_c/KmxTest-é-ü-ł"

# ---- A Unicode installer whose $PLUGINSDIR lies in a folder outside the code page ----
# The temp folder (the user's TEMP, from which NSIS makes $PLUGINSDIR) is C:\KmxTemp-ł under code
# page 1252 for this one run: the library must find its own folder, and the client library
# beside it, as in an ASCII one.
makensis -V2 -DKIT="$kit/Include" -DCLIENT="$kitClient" -DOUT="$work/kmx-pluginsdir.exe" \
    -DRESULT="$(windows "$work/pluginsdir.txt")" "$here/plugins_dir.nsi" >/dev/null ||
    fail "the installer of a temp folder outside the code page does not build"
for tempFolder in 'C:\KmxTemp-a' 'C:\KmxTemp-ł'; do
    rm -f "$work/pluginsdir.txt"
    mkdir -p "$WINEPREFIX/drive_c/${tempFolder#C:\\}"
    for name in TEMP TMP; do LC_ALL=C.UTF-8 wine reg add 'HKCU\Environment' /v "$name" /d "$tempFolder" /f >/dev/null; done
    LOCPATH="$locales" LC_ALL=en_US.UTF-8 wine_output "$work/installer.out" "$work/kmx-pluginsdir.exe" || true
    for name in TEMP TMP; do wine reg add 'HKCU\Environment' /v "$name" /d "$(windows_temp)" /f >/dev/null; done
    tr -d '\r' <"$work/pluginsdir.txt" >"$work/pluginsdir-answer.txt" 2>/dev/null || true
    grep -qxF 'ina: 0 <INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>1</NETDEFAULTS>' "$work/pluginsdir-answer.txt" ||
        fail "with the temp folder $tempFolder the device answered otherwise than from an ASCII folder: $(cat "$work/pluginsdir-answer.txt")"
    [ -z "$(find "$WINEPREFIX/drive_c/${tempFolder#C:\\}" -mindepth 1 | head -1)" ] ||
        fail "the installer left files in $tempFolder"
    rm -rf "$WINEPREFIX/drive_c/${tempFolder#C:\\}"
done

# ---- The kit's contents, links and version ----
for f in Plugins/x86-unicode/Kmx.dll Plugins/x86-ansi/Kmx.dll Include/Kmx.nsh Include/KmxCodes.nsh Examples/Kmx/example.nsi \
         Docs/Kmx/README.md Docs/Kmx/support-matrix.md Simulator/"$clientName" \
         Simulator/README.md README.md CHANGELOG.md LICENSE; do
    [ -f "$kit/$f" ] || fail "the kit lacks $f"
done
# The library travels inside the plugin only.
[ -z "$(find "$kit" -iname "$libraryName")" ] || fail "the kit holds a loose $libraryName"
KMX_KIT_ROOT="$(windows "$kit")" wine_output "$work/kit-links.txt" "$bin/doc_tests.exe" \
    --gtest_filter='Documents/DocContract.Holds/kit_links' || true
grep -q '^\[  PASSED  \] 1 test' "$work/kit-links.txt" ||
    { cat "$work/kit-links.txt"; fail "a link inside the kit does not resolve inside it"; }
# The include's code names and KmxCodeText's texts are the library's table of codes as the call
# driver prints it: an installer built from the kit's include writes, for every row the kit can
# answer, KmxCodeText of that row's name, which starts with the name's value; and the include
# names no other code.
wine_output "$work/codes.out" "$bin/kmxcall.exe" --codes || fail "kmxcall --codes failed"
row='^ *\(-\{0,1\}[0-9][0-9]*\)  *\([a-z]*\)  *[A-Z0-9_]*  *\(KMX_[A-Z0-9_]*\)  *\(.*\)$'
sed -n "s/$row/\2 \1 \3 \4/p" "$work/codes.out" | grep -v '^bridge ' | cut -d' ' -f2- >"$work/codes.txt"
[ -s "$work/codes.txt" ] || fail "kmxcall --codes printed no rows"
{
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
# The documents as packaged (the reference filtered for the kit included) speak of the kit alone.
grep -rlE 'kmxcall|call driver|scripts/|src/|tests/' "$kit/README.md" "$kit/Docs" "$kit/Include" "$kit/Examples" \
    "$kit/WiX/README.md" "$kit/WiX/exports.md" &&
    fail "the kit's documents name the repository's tools or sources"
# The kit's texts name the library's files as this build names them.
grep -rl '@KMX_' "$kit" --include='*.md' --include='*.nsh' --include='*.nsi' &&
    fail "a kit text was not filled in"
# What the kit's documents must say (its readme's codes, no repository names, the simulator's
# warning, the support matrix) is held by the documentation check (tests/docs/).
nsh="$kit/Include/Kmx.nsh"
# The include refuses an NSIS older than 3.0 (here: one that says it is 2.46).
printf '!undef NSIS_PACKEDVERSION\n!define NSIS_PACKEDVERSION 0x02046000\n!include "%s"\nOutFile x.exe\nSection\nSectionEnd\n' \
    "$nsh" >"$work/old-nsis.nsi"
makensis -V1 "$work/old-nsis.nsi" >"$work/old-nsis.txt" 2>&1 && fail "the include accepts NSIS 2"
grep -q 'NSIS 3.0 or later' "$work/old-nsis.txt" || fail "the include's version check does not say why"
grep -qx "## $version" "$kit/CHANGELOG.md" || fail "CHANGELOG.md has no section for $version"
grep -q '^MIT License' "$kit/LICENSE" || fail "LICENSE is not the MIT licence"
for flavour in x86-unicode x86-ansi; do
    wine_output "$work/version.txt" "$bin/kmxversion.exe" "$(windows "$kit/Plugins/$flavour/Kmx.dll")" || true
    cat "$work/version.txt"
    expect_log "$work/version.txt" "fixed file version: $version.0" "fixed product version: $version.0" \
        "FileVersion: $version" "ProductVersion: $version" 'OriginalFilename: Kmx.dll'
    grep -q '^LegalCopyright: Copyright' "$work/version.txt" || fail "the $flavour plugin carries no copyright"
done

# ---- The support matrix: every export as every Windows generation of its table ----
start=$(date +%s%N)
"$here/support_matrix.sh" "$bin" "$work/matrix" || fail "the support matrix disagrees with the runs"
echo "support matrix: $(( ($(date +%s%N) - start) / 1000000 )) ms"

[ "$status" -eq 0 ] && echo "NSIS kit: every answer as expected"
exit "$status"
