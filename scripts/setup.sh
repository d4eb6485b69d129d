#!/usr/bin/env bash
# scripts/setup.sh [--no-build]
# Prepares a Debian 12 machine (as root, or a user with sudo) for Karvenlode; safe to run again at any time.
#   1. installs the missing packages (apt-get update first, only when something is missing);
#   2. pins the unsuffixed mingw-w64 compiler names to the posix thread model;
#   3. creates the project's Wine prefix (headless, unmanaged windows, Wine's own fonts);
#   4. builds the native tree build/ and the Windows tree build-win/ (skipped with --no-build).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build=1
for arg in "$@"; do
  case $arg in
    --no-build) build=0 ;;
    -h|--help) awk 'NR > 1 && /^#/ { print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) kv_fail "unknown argument: $arg (see --help)" ;;
  esac
done

install_packages() {
  local missing=() p installed
  installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${KV_PACKAGES[@]}" 2>/dev/null | awk '/install ok installed/ { print $1 }') || true
  for p in "${KV_PACKAGES[@]}"; do
    grep -qx "$p" <<<"$installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  kv_say "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  kv_as_root apt-get -q update
  kv_as_root apt-get -q -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}" </dev/null
}

pin_posix_compilers() {
  local t
  for t in gcc g++; do
    local want=/usr/bin/x86_64-w64-mingw32-$t-posix
    [ -x "$want" ] || kv_fail "$want is missing after the package install"
    if [ "$(readlink -f "/usr/bin/x86_64-w64-mingw32-$t")" != "$(readlink -f "$want")" ]; then
      kv_as_root update-alternatives --set "x86_64-w64-mingw32-$t" "$want" >/dev/null
    fi
  done
}

# True when the prefix needs nothing more: then it is left alone, without waiting for a test run that uses it.
wine_prefix_ready() {
  [ -f "$WINEPREFIX/system.reg" ] && grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null || return 1
  local font
  for font in /usr/share/wine/fonts/*; do
    [ -e "$WINEPREFIX/drive_c/windows/Fonts/$(basename "$font")" ] || return 1
  done
}

prepare_wine_prefix() {
  wine_prefix_ready && return 0
  kv_take_wine_lock
  kv_stop_wineserver
  (
    # wineboot needs no X server, and with one it would wait for dialogs nobody answers.
    unset DISPLAY
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      kv_say "creating the Wine prefix $WINEPREFIX"
      mkdir -p "$(dirname "$WINEPREFIX")"
      # No Mono or Gecko: nothing here needs them, and their installers would ask.
      WINEDLLOVERRIDES="mscoree,mshtml=" "$KV_WINE64" wineboot -i 9>&- </dev/null
      # The registry files are written when the wineserver ends.
      wineserver -w 9>&-
      [ -f "$WINEPREFIX/system.reg" ] || kv_fail "wineboot did not create $WINEPREFIX"
    fi
    # Unmanaged windows: Xvfb has no window manager, and Wine would wait for one on every window.
    if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
      "$KV_WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 9>&- </dev/null
    fi
    # Tahoma, MS Sans Serif and Marlett from Wine itself, so dialogs do not fall back to other fonts.
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    ln -sfn -t "$WINEPREFIX/drive_c/windows/Fonts" /usr/share/wine/fonts/*
    # A wineserver started without DISPLAY must be gone before any GUI run, or CreateWindowEx fails there.
    wineserver -w 9>&-
  )
  exec 9>&-
}

build_trees() {
  kv_take_tree_lock
  kv_say "building build/ (native, Release)"
  kv_configure "$KV_ROOT/build" -DCMAKE_BUILD_TYPE=Release -DKV_WARNINGS_AS_ERRORS=ON
  kv_build "$KV_ROOT/build"
  kv_say "building build-win/ (Windows, mingw-w64)"
  kv_configure "$KV_ROOT/build-win" -DCMAKE_BUILD_TYPE=Release -DKV_WARNINGS_AS_ERRORS=ON -DCMAKE_TOOLCHAIN_FILE="$KV_ROOT/cmake/mingw-w64-x86_64.cmake"
  kv_build "$KV_ROOT/build-win"
}

install_packages
pin_posix_compilers
prepare_wine_prefix
if ((build)); then
  build_trees
fi
kv_say "setup done (Wine prefix $WINEPREFIX)"
