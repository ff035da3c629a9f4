# Wine's environment and session for the scripts and the tests' shell scripts (sourced).
# shellcheck shell=bash
#   wine_env BUILD_DIR [SESSION]  exports WINEPREFIX (BUILD_DIR/wineprefix, or wineprefix-SESSION
#                                 for a session of its own) and the settings of wine.env
#   wine_settings                 exports the settings of wine.env alone
#   wine_session_start            the prefix's persistent server and services (see below)
#   wine_session_end              stops them if wine_session_start started them
#   app_defaults EXE_NAME         the key of Wine's per-program settings of EXE_NAME
#   copy_as_windows EXE VERSION COPY   COPY of EXE, which Wine runs as Windows VERSION

wine_settings() {
    set -a
    . "${BASH_SOURCE[0]%/*}/wine.env"
    set +a
}

wine_env() {
    export WINEPREFIX="$1/wineprefix${2:+-$2}"
    wine_settings
}

# A server of the prefix may run already: a test run's session, another script's, or the server of
# a program that ended a moment ago (it lingers for a few seconds). Then there is nothing to start,
# and that server is not ours to stop: ending it would end every program it serves.
kmx_started_session=0
wine_session_start() {
    local rc=0
    kmx_started_session=0
    mkdir -p "$WINEPREFIX"
    # The server inherits our descriptors; redirect them, or whoever reads our output waits for the
    # server to exit.
    wineserver -p </dev/null >/dev/null 2>&1 || rc=$?
    case "$rc" in
    0) kmx_started_session=1 ;;
    2) return 0 ;;      # a server of this prefix runs already
    *) echo "wineserver -p failed ($rc) for $WINEPREFIX" >&2; return 1 ;;
    esac
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "creating Wine prefix $WINEPREFIX" >&2
        wine wineboot -i </dev/null >/dev/null 2>&1
    else
        wine wineboot </dev/null >/dev/null 2>&1
    fi
}

wine_session_end() {
    [ "$kmx_started_session" = 1 ] || return 0
    kmx_started_session=0
    wineserver -k </dev/null >/dev/null 2>&1 || true
}

app_defaults() { echo "HKCU\\Software\\Wine\\AppDefaults\\$1"; }

# Wine's version setting is per executable name, so another Windows version needs a copy of the
# program under a name of its own.
copy_as_windows() {
    cp "$1" "$3"
    wine reg add "$(app_defaults "$(basename "$3")")" /v Version /d "$2" /f >/dev/null
}
