#!/usr/bin/env bash
# The call-driver transcripts of the export reference, run for real: every `scripts/kmxcall ...`
# line of its ```sh blocks, in the order they stand, with the driver of this build in a prefix
# made fresh for them (no product settings, the simulator's demo devices from a new state, no
# printers, monitors or firewall doubles, the computer named "VM"), and each answer compared with
# the "# " lines written under the command. Lines "#   (...)" are remarks, not output. Prints a
# diff for every transcript that differs; with --write, rewrites the reference from the runs.
#   run_transcripts.sh [--write] REFERENCE BIN WORK
# WINEPREFIX names the prefix; its Wine session must be running.
set -uo pipefail
write=0
if [ "${1:-}" = --write ]; then
    write=1
    shift
fi
reference="$1"
bin="$2"
work="$3"
: "${WINEPREFIX:?}"
rm -rf "$work"
mkdir -p "$work"

family='HKLM\Software\Norvane Imaging'
. "$(dirname "$0")/../../scripts/wine-env.sh"
computer='HKLM\System\CurrentControlSet\Control\ComputerName'
windows() { echo "Z:${1//\//\\}"; }

# A fresh start: no product settings (both views), a new simulator state, the computer "VM".
wine reg delete "$family" /f /reg:64 >/dev/null 2>&1
wine reg delete "$family" /f /reg:32 >/dev/null 2>&1
export KMX_SIM_STATE="$(windows "$work/state.json")"
savedName="$(wine reg query "$computer\\ActiveComputerName" /v ComputerName 2>/dev/null |
             tr -d '\r' | sed -n 's/^ *ComputerName *REG_SZ *//p')"
restore() {
    [ -n "$savedName" ] && wine reg add "$computer\\ActiveComputerName" /v ComputerName \
        /d "$savedName" /f >/dev/null 2>&1
    for exe in "$bin"/kmxcall-transcript-*.exe; do
        [ -e "$exe" ] || continue
        wine reg delete "$(app_defaults "$(basename "$exe")")" /f >/dev/null 2>&1
        rm -f "$exe"
    done
}
trap restore EXIT
wine reg add "$computer\\ActiveComputerName" /v ComputerName /d VM /f >/dev/null

# What scripts/kmxcall does, with this build's driver: --windows VERSION runs a copy of it as
# that Windows version. Prints what the reference shows: the driver's lines, without the
# Initialize and Uninitialize lines around another export.
kmxcall() {
    local exe="$bin/kmxcall.exe"
    if [ "${1:-}" = --windows ]; then
        exe="$bin/kmxcall-transcript-$2.exe"
        copy_as_windows "$bin/kmxcall.exe" "$2" "$exe"
        shift 2
    fi
    local out
    # Into a file, not a pipe: if this call is the first to need a window, Wine starts its desktop
    # process from it, and that process would hold a pipe open long after the driver ended.
    wine "$exe" "$@" >"$work/driver.out" 2>&1 </dev/null
    out="$(tr -d '\r' <"$work/driver.out")"
    if grep -qvE '^(Initialize|Uninitialize) -> ' <<<"$out"; then
        grep -vE '^(Initialize|Uninitialize) -> 0 ' <<<"$out"
    else
        printf '%s\n' "$out"
    fi
}

# Walks the reference: command lines run, their "# " lines compared (or replaced with --write).
status=0
inBlock=0
command=""
expected=()
remarks=()
out="$work/reference.md"
: >"$out"
finish() {  # the transcript of $command: run it, compare, write it out
    [ -n "$command" ] || return 0
    local got
    got="$(eval "kmxcall ${command#scripts/kmxcall}")"
    local want
    want="$(printf '%s\n' "${expected[@]}")"
    [ ${#expected[@]} -eq 0 ] && want=""
    if [ "$got" != "$want" ]; then
        status=1
        echo "transcript differs: $command"
        diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") | sed -n 's/^</  reference:/p; s/^>/  run:      /p'
    fi
    printf '%s\n' "$command" >>"$out"
    if [ $write -eq 1 ]; then
        [ -n "$got" ] && sed 's/^/# /' <<<"$got" >>"$out"
    else
        [ ${#expected[@]} -gt 0 ] && printf '# %s\n' "${expected[@]}" >>"$out"
    fi
    [ ${#remarks[@]} -gt 0 ] && printf '%s\n' "${remarks[@]}" >>"$out"
    command=""
    expected=()
    remarks=()
}

while IFS= read -r line; do
    if [ $inBlock -eq 0 ]; then
        printf '%s\n' "$line" >>"$out"
        [ "$line" = '```sh' ] && inBlock=1
        continue
    fi
    case "$line" in
        '```')
            finish
            printf '%s\n' "$line" >>"$out"
            inBlock=0 ;;
        'scripts/kmxcall'*)
            finish
            command="$line" ;;
        '#   ('*) remarks+=("$line") ;;
        '# '*) expected+=("${line#\# }") ;;
        *)
            finish
            printf '%s\n' "$line" >>"$out" ;;
    esac
done <"$reference"
if [ $write -eq 1 ]; then
    cp "$out" "$reference"
    echo "rewrote $reference from the runs"
    exit 0
fi
exit "$status"
