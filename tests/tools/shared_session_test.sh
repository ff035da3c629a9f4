#!/usr/bin/env bash
# Scripts share a Wine session that runs already (a test run's): starting it again is a no-op, and
# scripts/kmxcall, run while it runs, answers and leaves the session and every program it serves
# running.
#   shared_session_test.sh SOURCE_DIR WORK_DIR
# WINEPREFIX names the running session's prefix, KMX_BUILD_DIR the build tree.
set -uo pipefail
src="$1"
work="$2"
: "${WINEPREFIX:?}" "${KMX_BUILD_DIR:?}"
rm -rf "$work"
mkdir -p "$work"
status=0
fail() { echo "FAILED: $*"; status=1; }

"$src/scripts/wine-session" start >"$work/start.txt" 2>&1 ||
    fail "wine-session start with the session running exited $?: $(cat "$work/start.txt")"

# A program of the session that waits for a line: ending the server would end it too. It is seen
# to run (its first line) before kmxcall starts, so it cannot start a server of its own later.
mkfifo "$work/line"
wine cmd /c "echo waiting & set /p x=" <"$work/line" >"$work/waiter.txt" 2>&1 &
waiter=$!
exec 7>"$work/line"
for _ in $(seq 100); do
    grep -q waiting "$work/waiter.txt" && break
    sleep 0.1
done
grep -q waiting "$work/waiter.txt" || fail "the waiting program did not start"

"$src/scripts/kmxcall" CreateP2PExceptions >"$work/kmxcall.raw" 2>&1 || fail "kmxcall exited $?"
tr -d '\r' <"$work/kmxcall.raw" >"$work/kmxcall.txt"
grep -qx 'CreateP2PExceptions -> 0 ERROR_SUCCESS: the operation succeeded' "$work/kmxcall.txt" ||
    fail "kmxcall answered: $(cat "$work/kmxcall.txt")"
kill -0 "$waiter" 2>/dev/null || fail "kmxcall ended the session and the programs it serves"

trap '' PIPE     # the line finds no reader if the program was ended
echo >&7 2>/dev/null
exec 7>&-
wait "$waiter" || fail "the waiting program exited $?"
exit "$status"
