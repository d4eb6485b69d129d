#!/usr/bin/env bash
# scripts/wintest.sh BUILD_DIR [ctest args...]
# Runs ctest on a Windows (mingw-w64) build tree under Wine, headless: one Xvfb for the whole run and one
# persistent wineserver. Both, and Wine's service processes, are started *outside* ctest: otherwise every test
# pays about 3 s of Wine start-up and the first one may hang on pipes that the services keep open.
# Needs the prefix made by scripts/setup.sh.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ $# -ge 1 ] || kv_fail "usage: $0 BUILD_DIR [ctest args...]"
build=$1
shift
[ -f "$build/CTestTestfile.cmake" ] || kv_fail "$build is no configured build tree"
[ -f "$WINEPREFIX/system.reg" ] || kv_fail "no Wine prefix at $WINEPREFIX: run scripts/setup.sh first"

kv_take_wine_lock
kv_stop_wineserver

# fd 9 (the lock) stays with this shell only, so that no lingering child keeps the prefix locked.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  trap "wineserver -k 2>/dev/null; wineserver -w" EXIT
  wineserver -p
  "$KV_WINE64" cmd /c exit >/dev/null 2>&1 </dev/null
  ctest --test-dir "$0" "$@"
' "$build" "$@" 9>&-
