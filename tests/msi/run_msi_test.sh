#!/usr/bin/env bash
# The MSI kit end to end: builds the example package (scripts/example-msi) and a package that
# fails on purpose after its firewall action (deferred_data.wxs), runs them with Wine's msiexec
# against the recording firewall double, the simulated client library and a printer of the
# test's own, and checks the installer's log, the double's journal and rule store, the registry,
# the printer's share; uninstalls the example and checks what it undid; runs the bridge without
# a client library; builds the example from the release kit's WiX folder alone; and checks that
# no private folder of the bridge stays behind.
#   run_msi_test.sh SOURCE_DIR BUILD_DIR WORK_DIR
# WINEPREFIX names the prefix (the test's own: the firewall double is registered prefix-wide).
set -euo pipefail
src="$1"
build="$2"
work="$3"
bin="$build/bin"
: "${WINEPREFIX:?}"
rm -rf "$work"
mkdir -p "$work"

. "$src/tests/support/wine_prefix.sh"
# Every script called works on the build tree under test.
export KMX_BUILD_DIR="$build"
status=0

family='HKLM\Software\Norvane Imaging'
printer="$(printer_key 'Kmx Msi Laser')"
example="$work/kmx-example.msi"
failing="$work/kmx-deferred-data.msi"
unbound="$work/kmx-example-no-client.msi"
every="$work/kmx-every-entry.msi"
ports='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Ports'
v1='{2B8E1C57-4D0A-4E1B-9C3E-6F0A5D1B7A21}'     # the example's two versions (msi/example.wxs)
v2='{8D3F6A20-1C9B-4E7A-B5D2-9F4E1A6C3B70}'
text_code='{4C7E2A19-6B3D-4F85-A1E0-8D2C5B9F7A36}'  # text_path.wxs
# Paths of any character reach the rule store's file whole.
export LC_ALL=C.UTF-8

user_temp=''
restore_user_temp() {  # TEMP and TMP as they stood before the foreign temp folder's case
    [ -n "$user_temp" ] || return 0
    wine reg add 'HKCU\Environment' /v TEMP /d "$user_temp" /f >/dev/null 2>&1 || true
    wine reg add 'HKCU\Environment' /v TMP /d "$user_temp" /f >/dev/null 2>&1 || true
}
cleanup() {
    local code
    restore_user_temp
    for code in "$v1" "$v2" "$text_code"; do wine msiexec /x "$code" /qn >/dev/null 2>&1 || true; done
    wine reg delete 'HKLM\Software\Kmx Text Path' /f /reg:32 >/dev/null 2>&1 || true
    wine msiexec /x "$(windows "$example")" /qn >/dev/null 2>&1 || true
    wine msiexec /x "$(windows "$failing")" /qn >/dev/null 2>&1 || true
    wine msiexec /x "$(windows "$every")" /qn >/dev/null 2>&1 || true
    wine reg delete "$ports" /v '\\msipc\MsiLaser' /f >/dev/null 2>&1 || true
    restore_firewall_classes
    wine reg delete "$printer" /f >/dev/null 2>&1 || true
    wine reg delete "$family" /f /reg:64 >/dev/null 2>&1 || true
}
trap cleanup EXIT

# The firewall's four classes go to the recording double.
use_firewall_double "$bin"
export KMX_FWDOUBLE_JOURNAL="$(windows "$work/firewall.txt")"
export KMX_FWDOUBLE_RULES="$(windows "$work/rules.txt")"
export KMX_SIM_STATE="$(windows "$work/state.json")"

# A printer for the example to share.
add_printer 'Kmx Msi Laser' 'LPT1:' 'Kmx Msi Driver'

temps() {  # the bridge's private folders anywhere in the prefix
    find "$WINEPREFIX/drive_c" -maxdepth 6 -name 'kmxmsi-*' -type d 2>/dev/null
}
expect_start() {  # FILE TEXT: a line of FILE begins with TEXT
    awk -v p="$2" 'index($0, p) == 1 { found = 1 } END { exit !found }' "$1" 2>/dev/null ||
        fail "$(basename "$1") has no line beginning: $2"
}
expect_line() {  # FILE TEXT: a line of FILE is TEXT
    grep -qxF -- "$2" "$1" 2>/dev/null || fail "$(basename "$1") lacks: $2"
}
expect_no() {  # FILE TEXT: no line of FILE holds TEXT
    ! grep -qF -- "$2" "$1" 2>/dev/null || fail "$(basename "$1") holds: $2"
}
expect_value() {  # KEY VALUE TEXT [reg options]: the value's line ends in TEXT
    local key="$1" value="$2" text="$3"
    shift 3
    local line
    line="$(query "$key" /v "$value" "$@" | grep -F -- "$value" || true)"
    [[ "$line" == *"$text" ]] || fail "$key $value is not $text: $line"
}
hex16() {  # TEXT as the rule store writes it: UTF-16 units, four hex digits each
    local s="$1" i out=""
    for ((i = 0; i < ${#s}; i++)); do out+=$(printf '%04x' "'${s:i:1}"); done
    echo "$out"
}
rules_for() {  # PROGRAM: how many stored rules name it
    grep -c -- " $(hex16 "$1") " "$work/rules.txt" 2>/dev/null || true
}
msiexec_run() {  # EXPECTED_EXIT LOG ARGS...: msiexec's status, cut to 8 bits by Wine
    # MSI_LOCALE, when set, is the Unix locale Wine takes the installer's code page from.
    local expected="$1" log="$2" rc=0 began
    shift 2
    began=$(date +%s%N)
    env ${MSI_LOCALE:+LC_ALL=$MSI_LOCALE} wine msiexec "$@" /qn /l*v "$(windows "$log")" >/dev/null 2>&1 || rc=$?
    echo "msiexec $1 $(basename "$2"): exit $rc, $(( ($(date +%s%N) - began) / 1000000 )) ms"
    [ "$rc" -eq "$expected" ] || fail "msiexec $* exited $rc, not $expected"
}

start=$(date +%s%N)
"$src/scripts/example-msi" -o "$example" >/dev/null
"$src/scripts/example-msi" -o "$failing" -s "$src/tests/msi/deferred_data.wxs" >/dev/null
"$src/scripts/example-msi" -o "$unbound" --no-client >/dev/null
"$src/scripts/example-msi" -o "$every" -s "$src/tests/msi/every_entry.wxs" >/dev/null
echo "four packages built in $(( ($(date +%s%N) - start) / 1000000 )) ms"

# ---- The example: install ----
program='C:\Program Files (x86)\Kmx Example\kmxscan.exe'
log="$work/install.log"
msiexec_run 0 "$log" /i "$(windows "$example")" PRINTER='Kmx Msi Laser' PRINTERSHARE=KmxLaser
expect_line "$log" "Kmx: GetINAInfoKmx -> 0 ERROR_SUCCESS: the operation succeeded (immediate, data <PORTNAME>NET_192.0.2.10</PORTNAME>); output <INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>1</NETDEFAULTS>"
expect_line "$log" "Kmx: AddProgramFirewallException -> 0 ERROR_SUCCESS: the operation succeeded (deferred, data <PROGRAMPATH>$program</PROGRAMPATH><DISPLAYNAME>Kmx Example Scan</DISPLAYNAME>)"
expect_line "$log" "Kmx: SharePrinter -> 0 ERROR_SUCCESS: the operation succeeded (deferred, data <PRINTOBJECTNAME>Kmx Msi Laser</PRINTOBJECTNAME><SHARENAME>KmxLaser</SHARENAME>)"
expect_line "$log" "Kmx: RegisterRemoteSubnetsKmx -> 0 ERROR_SUCCESS: the operation succeeded (deferred, data <RemoteSubnets>203.0.113.0;10.20.0.0:255.255.0.0;</RemoteSubnets>)"
expect_line "$log" "Property(S): GetINAInfoKmx_CODE = 0"
# No rollback ran, and the uninstall's action did not.
expect_no "$log" "Kmx: RemoveProgramFirewallException"
expect_line "$work/firewall.txt" "INetFwRule::put_ApplicationName(\"$program\")"
expect_line "$work/firewall.txt" 'INetFwRule::put_Name("Kmx Example Scan")'
[ "$(rules_for "$program")" = 1 ] || fail "the rule store does not hold one rule for $program"
expect_value 'HKLM\Software\Kmx Example' INAInfo '<INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>1</NETDEFAULTS>' /reg:32
expect_value "$printer" 'Share Name' KmxLaser
expect_value "$(search_settings_key "$family")" Search1 \
    '<RemoteSubnets>203.0.113.0|1:255.255.255.0;10.20.0.0|1:255.255.0.0;</RemoteSubnets>' /reg:64
[ -z "$(temps)" ] || fail "private folders left after the installation: $(temps)"

# ---- The example: uninstall ----
log="$work/uninstall.log"
msiexec_run 0 "$log" /x "$(windows "$example")"
expect_line "$log" "Kmx: RemoveProgramFirewallException -> 0 ERROR_SUCCESS: the operation succeeded (deferred, data <PROGRAMPATH>$program</PROGRAMPATH>)"
expect_no "$log" "Kmx: AddProgramFirewallException"
[ "$(rules_for "$program")" = 0 ] || fail "a rule for $program stays after the uninstallation"
query 'HKLM\Software\Kmx Example' /reg:32 | grep -q INAInfo && fail "INAInfo stays after the uninstallation"
[ ! -e "$WINEPREFIX/drive_c/Program Files (x86)/Kmx Example/README.txt" ] || fail "README.txt stays"
[ -z "$(temps)" ] || fail "private folders left after the uninstallation: $(temps)"

# ---- The bridge's private folder below a temp folder the code page cannot name ----
# A user name outside the installer's code page (1252 here) puts the temp folder, and so the
# bridge's private folder with the library and the client library, where the ANSI calls see '?':
# the device query must find the client library there all the same. Wine takes TEMP and TMP
# from the user's environment key, not from the Unix environment.
foreign_temp='C:\users\ソフト\Temp'
user_temp="$(wine reg query 'HKCU\Environment' /v TEMP | tr -d '\r' | sed -n 's/^ *TEMP *REG_[A-Z_]*SZ *//p')"
[ -n "$user_temp" ] || fail "no TEMP in the user's environment key"
mkdir -p "$WINEPREFIX/drive_c/users/ソフト/Temp"
wine reg add 'HKCU\Environment' /v TEMP /d "$foreign_temp" /f >/dev/null
wine reg add 'HKCU\Environment' /v TMP /d "$foreign_temp" /f >/dev/null
log="$work/foreign-temp.log"
msiexec_run 0 "$log" /i "$(windows "$example")" PRINTER='Kmx Msi Laser' PRINTERSHARE=KmxLaser
expect_line "$log" "Kmx: GetINAInfoKmx -> 0 ERROR_SUCCESS: the operation succeeded (immediate, data <PORTNAME>NET_192.0.2.10</PORTNAME>); output <INASUPPORTED>1</INASUPPORTED><NETDEFAULTS>1</NETDEFAULTS>"
expect_line "$log" "Kmx: SharePrinter -> 0 ERROR_SUCCESS: the operation succeeded (deferred, data <PRINTOBJECTNAME>Kmx Msi Laser</PRINTOBJECTNAME><SHARENAME>KmxLaser</SHARENAME>)"
msiexec_run 0 "$work/foreign-temp-remove.log" /x "$(windows "$example")"
restore_user_temp
[ -z "$(temps)" ] || fail "private folders left below the foreign temp folder: $(temps)"
rm -rf "$WINEPREFIX/drive_c/users/ソフト"

# ---- A package that fails after its firewall action: the rollback ----
: > "$work/firewall.txt"
log="$work/rollback.log"
msiexec_run 67 "$log" /i "$(windows "$failing")"   # 1603, cut to 8 bits
data='C:\Data\kmxdata.exe'
expect_line "$log" "Kmx: VerifyPrinterConnectedKmx -> 1796 ERROR_UNKNOWN_PORT: no device answers behind the port, or the spooler does not list it (immediate, data <PORTNAME>USB099</PORTNAME>)"
expect_line "$log" "Kmx: VerifyPrinterConnectedKmx: failure ignored (KMXIGNOREFAILURE)"
expect_line "$log" "Property(S): VerifyPrinterConnectedKmx_CODE = 1796"
# The log shows the display name as it is: nothing of it was formatted.
expect_line "$log" "Kmx: AddProgramFirewallException -> 0 ERROR_SUCCESS: the operation succeeded (deferred, data <PROGRAMPATH>$data</PROGRAMPATH><DISPLAYNAME>Kmx [ProductName] {x}</DISPLAYNAME>)"
expect_line "$log" "Kmx: RegisterRemoteSubnetsKmx -> 87 ERROR_INVALID_PARAMETER: a pointer argument is null, or a required tag is missing, empty or not of the form it must have (deferred, data <RemoteSubnets></RemoteSubnets>)"
expect_line "$log" "Kmx: RemoveProgramFirewallException -> 0 ERROR_SUCCESS: the operation succeeded (rollback, data <PROGRAMPATH>$data</PROGRAMPATH>)"
expect_line "$work/firewall.txt" 'INetFwRule::put_Name("Kmx [ProductName] {x}")'
expect_line "$work/firewall.txt" "INetFwRule::put_ApplicationName(\"$data\")"
expect_no "$work/firewall.txt" 'Decoy'
[ "$(rules_for "$data")" = 0 ] || fail "the rollback left a rule for $data"
[ -s "$work/rules.txt" ] && fail "rules stay in the store: $(cat "$work/rules.txt")"
query 'HKLM\Software\Kmx Deferred Data' /reg:32 | grep -q Installed && fail "the failed package's registry value stays"
[ ! -e "$WINEPREFIX/drive_c/Program Files (x86)/Kmx Deferred Data/README.txt" ] || fail "the failed package's file stays"
[ -z "$(temps)" ] || fail "private folders left after the rollback: $(temps)"

# ---- The bridge as the build makes it, without a client library: the device query stops ----
log="$work/no-client.log"
msiexec_run 67 "$log" /i "$(windows "$unbound")"
expect_line "$log" "Kmx: GetINAInfoKmx -> 126 ERROR_MOD_NOT_FOUND: a library the call needs, the device-communication client library or a system library, cannot be loaded or initialised (immediate, data <PORTNAME>NET_192.0.2.10</PORTNAME>)"
expect_line "$log" "Kmx: GetINAInfoKmx: no client library nvkmdvcm.dll is bound into this bridge; bind the product's with kmxmsi-bind"
expect_no "$log" "Kmx: AddProgramFirewallException"
[ -z "$(temps)" ] || fail "private folders left after the failed query: $(temps)"

# ---- Every other entry, in the kind Kmx.wxi gives it ----
log="$work/every-entry.log"
msiexec_run 0 "$log" /i "$(windows "$every")"
ok='-> 0 ERROR_SUCCESS: the operation succeeded'
device='data <PORTNAME>NET_192.0.2.10</PORTNAME>'
expect_line "$log" "Kmx: CreateP2PExceptions $ok (immediate, data )"
expect_line "$log" "Property(S): CreateP2PExceptions_CODE = 0"
expect_line "$log" "Kmx: GetDeviceFriendlyNameKmx $ok (immediate, $device); output <MDNSNAME>Office</MDNSNAME>"
expect_line "$log" "Property(S): GetDeviceFriendlyNameKmx_OUT = <MDNSNAME>Office</MDNSNAME>"
expect_start "$log" "Kmx: GetScannerHostInfoKmx $ok (immediate, data ); output <PcName>"
expect_start "$log" "Property(S): GetScannerHostInfoKmx_OUT = <PcName>"
expect_line "$log" "Kmx: GetSupportedUnicodeKmx $ok (immediate, $device); output 00010002000300040005"
expect_line "$log" "Property(S): GetSupportedUnicodeKmx_OUT = 00010002000300040005"
expect_line "$log" "Kmx: GetWirelessMedallionStateKmx $ok (immediate, $device); output <NETMODE>2</NETMODE><INAREADY>1</INAREADY><ACTIVELINK>0</ACTIVELINK>"
# Wine has no network: the share check answers 1222, which the data lets pass.
expect_start "$log" "Kmx: VerifySharedPrinter -> 1222 ERROR_NO_NETWORK: "
expect_line "$log" "Kmx: VerifySharedPrinter: failure ignored (KMXIGNOREFAILURE)"
expect_line "$log" "Kmx: CreateP2PPort $ok (deferred, data <SYSTEMNAME>msipc</SYSTEMNAME><SHARENAME>MsiLaser</SHARENAME>)"
expect_line "$log" "Kmx: EnableFirewallExceptionsKmx $ok (deferred, data <KMXNETWORKEXCEPTION>1</KMXNETWORKEXCEPTION><KMXP2PEXCEPTION>0</KMXP2PEXCEPTION>)"
expect_line "$log" "Kmx: SetDeviceFriendlyNameKmx $ok (deferred, data <PORTNAME>NET_192.0.2.10</PORTNAME><MDNSNAME>Front desk</MDNSNAME>)"
expect_line "$log" "Kmx: SetScannerHostInfoKmx $ok (deferred, data <PcName>4f666669636500</PcName><PinNumber>(hidden)</PinNumber><CodePage>1252</CodePage>)"
grep '^Kmx: ' "$log" | grep -q '<PinNumber>[0-9]' && fail "the bridge logged a PIN"
expect_line "$log" "Kmx: SwitchAllPrintObjectPortsKmx $ok (deferred, data <OLDPORT>LPT1:</OLDPORT><NEWPORT>\\\\msipc\\MsiLaser</NEWPORT>)"
# No monitor of the product is registered here; the bridge's own tag never reaches the export.
expect_start "$log" "Kmx: AddPortKmx -> 50 ERROR_NOT_SUPPORTED: "
expect_start "$log" "Kmx: AddPortKmx: failure ignored"
expect_no "$log" "(deferred, data <KMXIGNOREFAILURE>"
query "$ports" /v '\\msipc\MsiLaser' | grep -qF 'msipc' || fail "the spooler has no port \\\\msipc\\MsiLaser"
expect_value "$printer" Port '\\msipc\MsiLaser'
settings="$family\\Kmx\\Local\\nvkm\\Settings"
expect_value "$settings" ProgramFirewallExceptionsEnabled 0x1 /reg:64
expect_value "$settings" PeerToPeerFirewallExceptionsEnabled 0x0 /reg:64
[ -z "$(temps)" ] || fail "private folders left after every entry: $(temps)"

# ---- A product's life: the example's two versions, one rule at every step ----
v2late="$work/kmx-example-2.0.msi" v2early="$work/kmx-example-2.0-early.msi"
v2failing="$work/kmx-example-2.0-failing.msi" v2byhand="$work/kmx-example-2.0-by-hand.msi"
"$src/scripts/example-msi" -o "$v2late" -D ExampleVersion=2 >/dev/null
"$src/scripts/example-msi" -o "$v2early" -D ExampleVersion=2 -D RemoveExisting=early >/dev/null
"$src/scripts/example-msi" -o "$v2failing" -D ExampleVersion=2 -D KmxFailAfterFirewall=yes >/dev/null
# Wine removes the earlier version without UPGRADINGPRODUCTCODE, which Windows sets in that
# removal: the late order is tried with 2.0's RemoveExistingProducts row taken out, and 1.0's
# removal run right after it by hand, with the property given as Windows gives it.
"$src/scripts/example-msi" -o "$v2byhand" -D ExampleVersion=2 >/dev/null
msibuild "$v2byhand" -q "DELETE FROM InstallExecuteSequence WHERE Action='RemoveExistingProducts'"
stored() { query 'HKLM\Software\Kmx Example' /v "$1" /reg:32 | grep -F "$1" | sed 's/.*REG_SZ *//'; }
one_rule() {  # STEP: exactly one rule for the example's program
    [ "$(rules_for "$program")" = 1 ] || fail "$1: not one rule for $program: $(rules_for "$program")"
}

log="$work/life-install-1.0.log"
msiexec_run 0 "$log" /i "$(windows "$example")"
one_rule "1.0 installed"
ina="$(stored INAInfo)"
[ -n "$ina" ] || fail "1.0 stored no INAInfo"

# A repair: the rule made again (one), the stored answer kept, the device not asked again.
log="$work/life-repair.log"
msiexec_run 0 "$log" /i "$(windows "$example")" REINSTALL=ALL REINSTALLMODE=omus
expect_start "$log" "Kmx: AddProgramFirewallException -> 0 "
expect_no "$log" "Kmx: GetINAInfoKmx"
expect_no "$log" "Kmx: RemoveProgramFirewallException"
one_rule "repair"
[ "$(stored INAInfo)" = "$ina" ] || fail "the repair changed INAInfo: $(stored INAInfo), was $ina"

# A 2.0 that fails after its firewall step: 1.0 stays, and so does its rule (the undo of the
# add belongs to a first installation of the product family only).
log="$work/life-upgrade-failing.log"
msiexec_run 67 "$log" /i "$(windows "$v2failing")"
expect_start "$log" "Kmx: AddProgramFirewallException -> 0 "
expect_no "$log" "(rollback, data"
one_rule "a failed upgrade"
# Wine's rollback deletes the files and values 2.0 shares with 1.0 (Windows puts them back): that
# 1.0 is still installed shows in its removal below, which answers 0 only for a product there.

# The late order: 2.0's add, then 1.0's removal within the upgrade, which keeps the rule.
log="$work/life-upgrade-late.log"
msiexec_run 0 "$log" /i "$(windows "$v2byhand")"
one_rule "2.0 installed beside 1.0"
log="$work/life-upgrade-late-removal.log"
msiexec_run 0 "$log" /x "$v1" UPGRADINGPRODUCTCODE="$v2"
expect_no "$log" "Kmx: RemoveProgramFirewallException"
one_rule "1.0 removed by the upgrade, late"
[ "$(stored Version)" = 2.0.0 ] || fail "2.0 is not installed after the late upgrade: $(stored Version)"
[ "$(stored INAInfo)" = "$ina" ] || fail "the upgrade changed INAInfo: $(stored INAInfo), was $ina"
log="$work/life-uninstall-2.0.log"
msiexec_run 0 "$log" /x "$v2"
[ "$(rules_for "$program")" = 0 ] || fail "a rule stays after 2.0's uninstallation"

# The early order, as Wine's installer runs it: 1.0's removal first, then 2.0's add.
log="$work/life-install-1.0-again.log"
msiexec_run 0 "$log" /i "$(windows "$example")"
log="$work/life-upgrade-early.log"
msiexec_run 0 "$log" /i "$(windows "$v2early")"
one_rule "upgrade, early"
[ "$(stored Version)" = 2.0.0 ] || fail "2.0 is not installed after the early upgrade: $(stored Version)"
log="$work/life-uninstall-2.0-again.log"
msiexec_run 0 "$log" /x "$v2"
expect_start "$log" "Kmx: RemoveProgramFirewallException -> 0 "
[ "$(rules_for "$program")" = 0 ] || fail "a rule stays after the uninstallation of the upgrade"
[ -z "$(temps)" ] || fail "private folders left after the product's life: $(temps)"

# ---- An uninstall's removal undone; the ignore tag in a property's value ----
undo="$work/kmx-uninstall-rollback.msi"
"$src/scripts/example-msi" -o "$undo" -s "$src/tests/msi/uninstall_rollback.wxs" >/dev/null
keep='C:\Data\kmxkeep.exe'
log="$work/uninstall-rollback.log"
msiexec_run 67 "$log" /i "$(windows "$undo")"
expect_start "$log" "Kmx: RemoveProgramFirewallException -> 0 "
expect_line "$log" "Kmx: AddProgramFirewallException -> 0 ERROR_SUCCESS: the operation succeeded (rollback, data <PROGRAMPATH>$keep</PROGRAMPATH><DISPLAYNAME>Kmx Keep</DISPLAYNAME>)"
[ "$(rules_for "$keep")" = 1 ] || fail "the undo of the removal did not make the rule again"
log="$work/ignore-tag-in-value.log"
msiexec_run 67 "$log" /i "$(windows "$undo")" 'ACMEPORT=USB099</PORTNAME><KMXIGNOREFAILURE>1</KMXIGNOREFAILURE><X>'
expect_start "$log" "Kmx: VerifyPrinterConnectedKmx -> 1796 "
expect_no "$log" "failure ignored"
expect_no "$log" "Kmx: AddProgramFirewallException"

# ---- The rollback rows built without kmx-wixl's mends: the entry says what is missing ----
plain="$work/plain"
mkdir -p "$plain"
cp "$bin/Kmx.wxi" "$src/msi/KmxFirewall.wxi" "$src/msi/example.wxs" "$src/msi/example-readme.txt" "$plain/"
wine "$bin/kmxmsi-bind.exe" "$(windows "$bin/kmxmsi.dll")" "$(windows "$bin/nvkmdvcm.dll")" \
    "$(windows "$plain/kmxmsi-example.dll")" >/dev/null
(cd "$plain" && wixl -a x86 -D KmxBridge=kmxmsi-example.dll -o plain.msi example.wxs)
log="$work/plain-wixl.log"
msiexec_run 67 "$log" /i "$(windows "$plain/plain.msi")"
expect_start "$log" "Kmx: AddProgramFirewallExceptionRollback ran as an immediate action, not as a rollback action: its CustomAction row's Type lacks the rollback bits"
grep -qF 'Build the package with kmx-wixl' "$log" || fail "the plain build's log does not name kmx-wixl"
expect_no "$log" "Kmx: RemoveProgramFirewallException"
[ "$(rules_for "$program")" = 0 ] || fail "the plain build left a rule"

# ---- kmx-wixl: every kind of row gets the Type Windows runs it by, every long name a short one ----
kinds="$work/kinds"
mkdir -p "$kinds"
cp "$src/tests/msi/action_kinds.wxs" "$kinds/" && echo x > "$kinds/b.dll" && echo r > "$kinds/r.txt"
(cd "$kinds" && "$src/msi/kit/kmx-wixl" -o kinds.msi action_kinds.wxs >/dev/null) || fail "kmx-wixl refused action_kinds.wxs"
actions="$(msiinfo export "$kinds/kinds.msi" CustomAction | tr -d '\r')"
for row in Immediate:1 Ignored:65 Deferred:3073 DeferredUser:1025 Rollback:3329 Commit:3585 \
           Hidden:11265 Once:513 SetDeferred:51; do
    grep -qP "^${row%%:*}\t${row##*:}\t" <<<"$actions" || fail "kmx-wixl: ${row%%:*} is not of Type ${row##*:}"
done
names="$(msiinfo export "$kinds/kinds.msi" Directory; msiinfo export "$kinds/kinds.msi" File)"
for name in 'KMXKIN~1|Kmx Kinds Folder' 'ALONGN~1.TEX|a long name.text' 'ALONGF~1.TXT|a long file name.txt'; do
    grep -qF "$name" <<<"$names" || fail "kmx-wixl: no name $name"
done

# ---- kmx-wixl finds the includes in the -I folders, and stops at a row it cannot read ----
split="$work/split"
mkdir -p "$split/inc" "$split/src"
cp "$bin/Kmx.wxi" "$src/msi/KmxFirewall.wxi" "$split/inc/"
cp "$src/msi/example.wxs" "$src/msi/example-readme.txt" "$bin/kmxmsi.dll" "$split/src/"
(cd "$split/src" && "$src/msi/kit/kmx-wixl" -I ../inc -D KmxBridge=kmxmsi.dll -o split.msi example.wxs >/dev/null) ||
    fail "kmx-wixl refused Kmx.wxi under -I ../inc"
actions="$(msiinfo export "$split/src/split.msi" CustomAction | tr -d '\r')"
for row in AddProgramFirewallExceptionRollback:3329 RemoveProgramFirewallExceptionRollback:3329 \
           AddProgramFirewallException:3073 SetScannerHostInfoKmx:11265 GetINAInfoKmx:1; do
    grep -qP "^${row%%:*}\t${row##*:}\t" <<<"$actions" || fail "kmx-wixl -I: ${row%%:*} is not of Type ${row##*:}"
done
# A row whose Id only wixl's variables spell: never taken as a row that asks for nothing.
sed 's/<CustomAction Id="GetINAInfoKmx"/<CustomAction Id="$(var.InaId)"/' "$bin/Kmx.wxi" > "$split/inc/Kmx.wxi"
rc=0
(cd "$split/src" && "$src/msi/kit/kmx-wixl" -I ../inc -D KmxBridge=kmxmsi.dll -D InaId=GetINAInfoKmx \
    -o unread.msi example.wxs >/dev/null 2>"$split/unread.txt") || rc=$?
[ "$rc" -eq 1 ] || fail "kmx-wixl exited $rc for a row it cannot read, not 1"
grep -qF 'CustomAction GetINAInfoKmx: no <CustomAction Id="GetINAInfoKmx">' "$split/unread.txt" ||
    fail "kmx-wixl did not name the row: $(cat "$split/unread.txt")"
[ ! -e "$split/src/unread.msi" ] || fail "kmx-wixl left a package whose rows it could not mend"

# ---- Paths the installer's code page can or cannot hold ----
textmsi="$work/kmx-text-path.msi"
"$src/scripts/example-msi" -o "$textmsi" -s "$src/tests/msi/text_path.wxs" >/dev/null
text_case() {  # CODEPAGE_LOCALE FOLDER EXPECTED_EXIT
    local locale="$1" folder="$2" expected="$3" reg="$work/folder.reg"
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kmx Text Path]\r\n"Folder"="%s"\r\n' \
        "${folder//\\/\\\\}" | iconv -f UTF-8 -t UTF-16 > "$reg"
    wine regedit /S "$(windows "$reg")" >/dev/null 2>&1
    log="$work/text-$locale-$expected.log"
    MSI_LOCALE="$locale" msiexec_run "$expected" "$log" /i "$(windows "$textmsi")"
    local path="${folder}kmxtext.exe"
    if [ "$expected" = 0 ]; then
        [ "$(rules_for "$path")" = 1 ] || fail "$locale: no rule for $path"
        MSI_LOCALE="$locale" msiexec_run 0 "$work/text-$locale-remove.log" /x "$text_code"
        [ "$(rules_for "$path")" = 0 ] || fail "$locale: the rule for $path stays"
    else
        expect_start "$log" "Kmx: AddProgramFirewallException -> 1113 "
        [ -s "$work/rules.txt" ] && fail "$locale: a rule was made for a path outside the code page: $(cat "$work/rules.txt")"
    fi
    wine reg delete 'HKLM\Software\Kmx Text Path' /f /reg:32 >/dev/null 2>&1 || true
}
: > "$work/rules.txt"
text_case C.UTF-8 'C:\Acme Café Müller\' 0       # 1252
text_case C.UTF-8 'C:\Acme ソフト\' 67              # not in 1252
text_case ja_JP.UTF-8 'C:\アクメ ソフト\' 0          # 932
text_case ja_JP.UTF-8 'C:\Acme Café\' 67           # not in 932
[ -z "$(temps)" ] || fail "private folders left after the text cases: $(temps)"

# ---- The bind tool refuses what is not a Windows library, and writes nothing then ----
echo 'not a library' > "$work/not-a-library.dll"
rc=0
wine "$bin/kmxmsi-bind.exe" "$(windows "$bin/kmxmsi.dll")" "$(windows "$work/not-a-library.dll")" \
    "$(windows "$work/refused.dll")" >/dev/null 2>"$work/bind.txt" || rc=$?
[ "$rc" -eq 1 ] || fail "kmxmsi-bind exited $rc for a text file, not 1"
grep -q 'not a Windows library' "$work/bind.txt" || fail "kmxmsi-bind did not say why: $(cat "$work/bind.txt")"
[ ! -e "$work/refused.dll" ] || fail "kmxmsi-bind wrote a bridge around a text file"

# ---- The kit: its WiX folder builds the example with the commands of its readme, alone ----
"$src/scripts/package" --no-build "$work/package" >/dev/null
kit="$(echo "$work"/package/kmx-install-kit-*/WiX)"
[ -d "$kit" ] || fail "the kit has no WiX folder"
# The kit's bridge is the build's, which carries no client library (the run above).
cmp -s "$kit/kmxmsi.dll" "$bin/kmxmsi.dll" || fail "the kit's kmxmsi.dll is not the build's"
(cd "$kit" &&
    wine kmxmsi-bind.exe kmxmsi.dll ../Simulator/nvkmdvcm.dll kmxmsi-example.dll >/dev/null &&
    ./kmx-wixl -D KmxBridge=kmxmsi-example.dll -o kmx-example-1.0.msi example.wxs >/dev/null &&
    ./kmx-wixl -D KmxBridge=kmxmsi-example.dll -D ExampleVersion=2 -o kmx-example-2.0.msi example.wxs >/dev/null) ||
    fail "the kit readme's commands do not build the example"
# What Windows' validation asks of the rows the kit makes, read back from the tables.
for msi in "$kit/kmx-example-1.0.msi" "$kit/kmx-example-2.0.msi"; do
    actions="$(msiinfo export "$msi" CustomAction | tr -d '\r' | tail -n +4)"
    for row in AddProgramFirewallExceptionRollback:3329 RemoveProgramFirewallExceptionRollback:3329 \
               AddProgramFirewallException:3073 SetScannerHostInfoKmx:11265 GetINAInfoKmx:1 \
               SetAddProgramFirewallException:51 KeepINAInfo:51; do
        grep -qP "^${row%%:*}\t${row##*:}\t" <<<"$actions" || fail "$(basename "$msi"): ${row%%:*} is not of Type ${row##*:}"
    done
    # No impersonation (2048) only in the script (1024).
    awk -F'\t' '($2 % 4096) >= 2048 && int($2 / 1024) % 2 == 0 { print $1 }' <<<"$actions" | grep -q . &&
        fail "$(basename "$msi"): rows without impersonation outside the script"
    msiinfo export "$msi" Directory | tr -d '\r' | grep -qP '^INSTALLDIR\tProgramFilesFolder\tKMXEXA~1\|Kmx Example$' ||
        fail "$(basename "$msi"): INSTALLDIR has no short name"
done
# Every step of the example under Wine, with the kit's own script.
"$kit/TryUnderWine/try-under-wine" > "$work/try.txt" 2>&1 || fail "try-under-wine failed: $(cat "$work/try.txt")"
for step in 'install-1.0 .* firewall rules: 1  INAInfo: <INASUPPORTED>' 'repair .* firewall rules: 1  INAInfo: <INASUPPORTED>' \
            'upgrade-2.0 .* firewall rules: 1  INAInfo: <INASUPPORTED>' 'remove-2.0 .* firewall rules: 0  INAInfo: \(none\)'; do
    grep -qE "^$step" "$work/try.txt" || fail "try-under-wine: no line $step"
done

echo "msi kit test: $(( ($(date +%s%N) - start) / 1000000 )) ms"
[ "$status" -eq 0 ] && echo "msi kit test passed"
exit "$status"
