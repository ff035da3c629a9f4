#!/usr/bin/env bash
# The NSIS kit of a build that names the library otherwise (KMX_DLL_NAME=qzinst): a tree of its
# own, configured without tests, where only the shipped binaries are built; its kit packaged and
# unzipped, the example built there with makensis and run silently under Wine as Windows XP
# (whose firewall interface Wine answers), then its uninstaller. The kit's texts and the plugin
# follow the name: the client library is qzindvcm.dll, no text names the default library.
#   run_renamed_kit_test.sh SOURCE_DIR WORK_DIR
# WINEPREFIX names the prefix (the kit test's: never at the same time as it).
set -euo pipefail
src="$1"
work="$2"
: "${WINEPREFIX:?}"
. "$src/tests/support/wine_prefix.sh"
status=0
tree="$work/tree"
mkdir -p "$work"
start=$(date +%s)
if [ ! -f "$tree/CMakeCache.txt" ]; then
    cmake -S "$src" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DKMX_DLL_NAME=qzinst -DBUILD_TESTING=OFF >"$work/configure.txt" ||
        { cat "$work/configure.txt"; exit 1; }
fi
cmake --build "$tree" --target shipped -j "${KMX_BUILD_JOBS:-4}" >"$work/build.txt" 2>&1 ||
    { tail -30 "$work/build.txt"; exit 1; }
echo "the qzinst tree: $(( $(date +%s) - start )) s to configure and build"

rm -rf "$work/package" "$work/unzipped"
KMX_BUILD_DIR="$tree" "$src/scripts/package" --no-build "$work/package" >/dev/null
mkdir "$work/unzipped"
(cd "$work/unzipped" && unzip -q "$work/package"/kmx-install-kit-*.zip)
kit="$(echo "$work/unzipped"/kmx-install-kit-*)"
[ -f "$kit/Simulator/qzindvcm.dll" ] || fail "the kit lacks Simulator/qzindvcm.dll"
[ -z "$(find "$kit" -iname 'qzinst.dll')" ] || fail "the kit holds a loose qzinst.dll"
# (The WiX readme's commands still name the default client library: not checked here.)
grep -rlE 'nvkminst|nvkmdvcm' "$kit" --include='*.md' --include='*.nsh' --include='*.nsi' | grep -vx "$kit/WiX/README.md" &&
    fail "a kit text names the default library"
grep -q 'qzindvcm.dll' "$kit/Include/Kmx.nsh" || fail "the include does not name qzindvcm.dll"

(cd "$kit" && makensis -V2 Examples/Kmx/example.nsi) >"$work/example-build.txt" 2>&1 ||
    { cat "$work/example-build.txt"; fail "the example does not build in the qzinst kit"; }
exe=kmx-example-installer.exe
key="HKCU\\Software\\Wine\\AppDefaults\\$exe"
wine reg add "$key" /v Version /d winxp64 /f >/dev/null
run=0
wine_output "$work/installer.out" "$kit/Examples/Kmx/$exe" /S || run=$?
wine reg delete "$key" /f >/dev/null 2>&1 || true
tr -d '\r' <"$kit/Examples/Kmx/kmx-example-installer.log" >"$work/example.log" 2>/dev/null || true
cat "$work/example.log"
[ "$run" -eq 0 ] || fail "the qzinst kit's example reports $run failed steps"
grep -qxF 'GetINAInfoKmx NET_192.0.2.10: 0 KMX_OK: the operation succeeded' "$work/example.log" ||
    fail "the qzinst kit's example did not reach the simulated device"
uninstaller="$WINEPREFIX/drive_c/Program Files (x86)/Kmx Example/uninstall.exe"
[ -f "$uninstaller" ] && wine_output "$work/uninstaller.out" "$uninstaller" /S || true
for i in $(seq 1 60); do [ -e "$(dirname "$uninstaller")" ] || break; sleep 0.5; done
[ ! -e "$(dirname "$uninstaller")" ] || fail "the qzinst kit's uninstaller left its folder"
# The library was written as qzinst.dll: its settings live under its own family key.
wine reg delete 'HKLM\Software\Quillzen Office' /f /reg:64 >/dev/null 2>&1 || true
echo "the qzinst kit: $(( $(date +%s) - start )) s in all"
[ "$status" -eq 0 ] && echo "the qzinst kit: every answer as expected"
exit "$status"
