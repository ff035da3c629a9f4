#!/usr/bin/env bash
# Runs every export, called by the call driver with the same parameters, as each Windows
# generation of the support matrix's columns, and has the documentation check hold the table
# (docs/support-matrix.md) to the answers: what the table must say lives there, in one row.
#   support_matrix.sh BIN WORK
# BIN holds kmxcall.exe, kmxversion.exe, doc_tests.exe and the library with its client library.
# Runs in the caller's prefix (WINEPREFIX), whose doubles and printer the caller has registered;
# it changes the prefix's Windows version for the generations Wine has no name for (service
# packs, 11) and puts it back.
set -uo pipefail
bin="$1"
work="$2"
mkdir -p "$work"
. "$(dirname "$0")/../support/wine_prefix.sh"
. "$(dirname "$0")/../../scripts/wine-env.sh"
nt='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
status=0

# Each export with the parameters it is called with under every generation.
probes=(
    "AddPortKmx|"
    "AddProgramFirewallException|<PROGRAMPATH>C:\\Kmx\\matrix.exe</PROGRAMPATH><DISPLAYNAME>Kmx matrix</DISPLAYNAME>"
    "CreateP2PExceptions|"
    "CreateP2PPort|<SYSTEMNAME>kitpc</SYSTEMNAME><SHARENAME>KitLaser</SHARENAME>"
    "EnableFirewallExceptionsKmx|<KMXNETWORKEXCEPTION>1</KMXNETWORKEXCEPTION>"
    "GetDeviceFriendlyNameKmx|<PORTNAME>NET_192.0.2.10</PORTNAME>"
    "GetINAInfoKmx|<PORTNAME>NET_192.0.2.10</PORTNAME>"
    "GetScannerHostInfoKmx|"
    "GetSupportedUnicodeKmx|<PORTNAME>NET_192.0.2.10</PORTNAME>"
    "GetWirelessMedallionStateKmx|<PORTNAME>NET_192.0.2.10</PORTNAME>"
    "Initialize|"
    "RegisterRemoteSubnetsKmx|<RemoteSubnets>203.0.113.0;</RemoteSubnets>"
    "RemoveProgramFirewallException|<PROGRAMPATH>C:\\Kmx\\matrix.exe</PROGRAMPATH>"
    "SetDeviceFriendlyNameKmx|<PORTNAME>NET_192.0.2.10</PORTNAME><MDNSNAME>Matrix</MDNSNAME>"
    "SetScannerHostInfoKmx|<PcName>4b6d78506300</PcName><PinNumber>1234</PinNumber><CodePage>1252</CodePage>"
    "SharePrinter|<PRINTOBJECTNAME>Kmx Kit Laser</PRINTOBJECTNAME><SHARENAME>KitLaser</SHARENAME>"
    "SwitchAllPrintObjectPortsKmx|<OLDPORT>LPT3:</OLDPORT><NEWPORT>FILE:</NEWPORT>"
    "Uninitialize|"
    "VerifyPrinterConnectedKmx|<PORTNAME>NET_192.0.2.10</PORTNAME>"
    "VerifySharedPrinter|<SYSTEMNAME>kitpc</SYSTEMNAME><SHARENAME>KitLaser</SHARENAME>"
)

# The table's columns, each with the generations that back it: a Wine version name, or one of
# ours set through the registry (the service packs and 11 Wine 8 has no name for).
columns=("95/98/Me=win95 win98 winme" "NT 4.0=nt40" "2000=win2k" "XP=xpsp1" "XP SP2+=winxp"
         "2003=srv2003" "2003 SP1+=win2003" "Vista=vista" "7=win7" "8/8.1=win8 win81"
         "10=win10" "11=win11")
# What RtlGetVersion and GetVersionExA's service pack must then say ("major.minor pack").
# (The 9x family's service pack text is a letter or blanks: any.)
declare -A osOf=([win95]="4.0 *" [win98]="4.10 *" [winme]="4.90 *" [nt40]="4.0 Service Pack 6a"
    [win2k]="5.0 Service Pack 4" [xpsp1]="5.1 Service Pack 1" [winxp]="5.1 Service Pack 3"
    [srv2003]="5.2 -" [win2003]="5.2 Service Pack 2" [vista]="6.0 Service Pack 2"
    [win7]="6.1 Service Pack 1" [win8]="6.2 -" [win81]="6.3 -" [win10]="10.0 -" [win11]="10.0 -")

# VERSION BUILD PACK PRODUCT: the prefix's own version record (PACK "" for none).
set_registry_version() {
    wine reg add "$nt" /v CurrentVersion /t REG_SZ /d "$1" /f /reg:32 >/dev/null
    wine reg add "$nt" /v CurrentBuildNumber /t REG_SZ /d "$2" /f /reg:32 >/dev/null
    if [ -n "$3" ]; then
        wine reg add "$nt" /v CSDVersion /t REG_SZ /d "$3" /f /reg:32 >/dev/null
    else
        wine reg delete "$nt" /v CSDVersion /f /reg:32 >/dev/null 2>&1
    fi
    wine reg add 'HKLM\System\CurrentControlSet\Control\Windows' /v CSDVersion /t REG_DWORD \
        /d "$([ -n "$3" ] && echo "0x${3##* }00" || echo 0)" /f >/dev/null
    wine reg add 'HKLM\System\CurrentControlSet\Control\ProductOptions' /v ProductType \
        /t REG_SZ /d "$4" /f >/dev/null
}
restore_registry_version() { set_registry_version 6.1 7601 "Service Pack 1" WinNT; }
trap restore_registry_version EXIT

# GENERATION: runs every probe as that generation into $work/GENERATION.txt ("Export code").
run_generation() {
    local gen="$1" exe="kmx-matrix-$1.exe" os="kmx-matrix-$1-os.exe" probe name params code
    cp "$bin/kmxcall.exe" "$bin/$exe"
    cp "$bin/kmxversion.exe" "$bin/$os"
    case "$gen" in
        xpsp1) set_registry_version 5.1 2600 "Service Pack 1" WinNT ;;
        srv2003) set_registry_version 5.2 3790 "" ServerNT ;;
        win11) set_registry_version 10.0 22000 "" WinNT ;;
        *) for e in "$exe" "$os"; do
               wine reg add "$(app_defaults "$e")" /v Version /d "$gen" /f >/dev/null
           done ;;
    esac
    local seen
    wine_output "$work/os.txt" "$bin/$os" --os
    seen="$(cat "$work/os.txt")"
    # shellcheck disable=SC2053 # the wanted text may be a pattern
    if [[ "${seen%%.*}.$(cut -d. -f2 <<<"${seen%% *}") ${seen#* }" != ${osOf[$gen]} ]]; then
        echo "$gen: the process runs as $seen, not ${osOf[$gen]}"
        status=1
    fi
    : >"$work/$gen.txt"
    for probe in "${probes[@]}"; do
        name="${probe%%|*}"
        params="${probe#*|}"
        wine_output "$work/probe.txt" "$bin/$exe" "$name" ${params:+"$params"}
        code="$(sed -n "s/^$name -> \(-\{0,1\}[0-9]*\).*/\1/p" "$work/probe.txt" | head -1)"
        echo "$name ${code:-none}" >>"$work/$gen.txt"
    done
    case "$gen" in
        xpsp1|srv2003|win11) restore_registry_version ;;
        *) for e in "$exe" "$os"; do wine reg delete "$(app_defaults "$e")" /f >/dev/null 2>&1; done ;;
    esac
    rm -f "$bin/$exe" "$bin/$os"
}

# The answers, one line each: "column|generation|export|code".
: >"$work/answers.txt"
for column in "${columns[@]}"; do
    for gen in ${column#*=}; do
        run_generation "$gen"
        awk -v column="${column%%=*}" -v gen="$gen" '{print column "|" gen "|" $1 "|" $2}' \
            "$work/$gen.txt" >>"$work/answers.txt"
    done
done
echo "support matrix, answers as Windows 7: $(tr '\n' ' ' <"$work/win7.txt")"
KMX_MATRIX_ANSWERS="$(windows "$work/answers.txt")" wine_output "$work/check.txt" \
    "$bin/doc_tests.exe" --gtest_filter='Documents/DocContract.Holds/support_matrix' || status=1
# Ran, not skipped, and held.
grep -q '^\[  PASSED  \] 1 test' "$work/check.txt" || { cat "$work/check.txt"; status=1; }
exit "$status"
