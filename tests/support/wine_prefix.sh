# Shell helpers of the end-to-end tests that set up a Wine prefix of their own (sourced).
# The caller sets `status=0` and reads it at the end; `fail` marks the run failed and goes on.

windows() { echo "Z:${1//\//\\}"; }
query() { wine reg query "$@" 2>/dev/null | tr -d '\r'; }
fail() { echo "FAILED: $*"; status=1; }

# wine_output FILE PROGRAM ARGS...: runs PROGRAM with its output in FILE (carriage returns
# dropped) and answers its status. Into a file, never a pipe: if the program is the first to need
# a window, Wine starts its desktop process from it, and that process would hold a pipe open, and
# whoever reads it waiting, long after the program ended.
wine_output() {
    local file="$1" rc=0
    shift
    wine "$@" >"$file.raw" 2>&1 </dev/null || rc=$?
    tr -d '\r' <"$file.raw" >"$file"
    rm -f "$file.raw"
    return "$rc"
}

# The firewall's four classes (both generations' managers and policies).
firewall_classes=(304CE942-6E39-40D8-943A-B913C40C9CD4 EC9846B3-2762-4A6B-A214-6ACB603462D2
                  E2B3C97F-6AE1-41AC-817A-F6F92166D7DD 2C5BC43E-3369-4C33-AB0C-BE9469677AF4)
firewall_saved=()

# use_firewall_double BIN_DIR: the four classes go to the recording double of BIN_DIR, prefix-wide;
# restore_firewall_classes gives Wine's own servers back.
use_firewall_double() {
    local c key
    firewall_saved=()
    for c in "${firewall_classes[@]}"; do
        firewall_saved+=("$(query "HKLM\\Software\\Classes\\CLSID\\{$c}\\InprocServer32" /ve /reg:32 |
                             sed -n 's/^ *(Default) *REG_SZ *//p')")
    done
    for c in "${firewall_classes[@]}"; do
        key="HKLM\\Software\\Classes\\CLSID\\{$c}\\InprocServer32"
        wine reg add "$key" /ve /d "$(windows "$1/kmxfwdouble.dll")" /f /reg:32 >/dev/null
        wine reg add "$key" /v ThreadingModel /d Both /f /reg:32 >/dev/null
    done
}
restore_firewall_classes() {
    local i key
    for i in "${!firewall_saved[@]}"; do
        key="HKLM\\Software\\Classes\\CLSID\\{${firewall_classes[$i]}}\\InprocServer32"
        if [ -n "${firewall_saved[$i]}" ]; then
            wine reg add "$key" /ve /d "${firewall_saved[$i]}" /f /reg:32 >/dev/null 2>&1 || true
        else
            wine reg delete "$key" /f /reg:32 >/dev/null 2>&1 || true
        fi
    done
    firewall_saved=()
}

# The search settings key of a product family's registry key (Search1 lists its remote subnets).
search_settings_key() { echo "$1\\Kmx\\Shared\\Vlp3\\Settings\\Ruz"; }

# add_printer NAME PORT DRIVER: a local printer in the spooler's registry (removed with
# `wine reg delete "$(printer_key NAME)" /f`).
printer_key() { echo "HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers\\$1"; }
add_printer() {
    local key
    key="$(printer_key "$1")"
    wine reg add "$key" /v Name /d "$1" /f >/dev/null
    wine reg add "$key" /v Port /d "$2" /f >/dev/null
    wine reg add "$key" /v 'Print Processor' /d WinPrint /f >/dev/null
    wine reg add "$key" /v Datatype /d RAW /f >/dev/null
    wine reg add "$key" /v 'Printer Driver' /d "$3" /f >/dev/null
    wine reg add "$key" /v Attributes /t REG_DWORD /d 0x40 /f >/dev/null
}
