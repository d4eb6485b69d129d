# Shared by the scripts in this folder (sourced, not run): paths, packages, the Wine prefix, build steps.

KV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KV_JOBS=${KV_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Debian 12 packages for both builds and for running the Windows build headless. The native tablebase client
# speaks HTTP through libcurl (the Windows build uses WinINet); both read the answers with the header-only
# nlohmann-json; the tablebase tests serve answers from a small Python server on the loopback address. clang and its
# runtime libraries (libFuzzer and the sanitizers, only recommended by clang, so named here) build the fuzz targets
# (fuzz/, the test stage fuzz, bench/fuzz.sh).
# The *-posix compiler package alone: the mingw-w64 metapackages pull the win32 thread model, which takes the
# unsuffixed compiler names and lacks std::mutex/std::thread in GCC 12.
KV_PACKAGES=(
  g++ cmake ninja-build googletest libgtest-dev python3
  g++-mingw-w64-x86-64-posix
  wine64 wine fonts-wine
  xvfb xauth imagemagick x11-apps
  libcurl4-openssl-dev nlohmann-json3-dev python3
  xboard librsvg2-bin
  clang libclang-rt-14-dev
  ccache
)

# The project's own Wine prefix, kept across runs (creating one takes about 20 s and 700 MB).
KV_WINEPREFIX=${KV_WINEPREFIX:-$HOME/.wine-karvenlode}
export WINEPREFIX=$KV_WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
# Debian 12 has no /usr/bin/wine64; this is the 64-bit loader.
export KV_WINE64=/usr/lib/wine/wine64
# One user of the prefix at a time: a second wineserver session would tear down the first one's
# Xvfb-bound desktop process.
KV_WINE_LOCK=$KV_WINEPREFIX.lock

kv_say() { printf '==> %s\n' "$*"; }
kv_fail() { printf 'ERROR: %s\n' "$*" >&2; exit 1; }

kv_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    kv_fail "needs root for: $*"
  fi
}

# Holds the Wine lock on file descriptor 9 of the calling shell until it exits or closes fd 9.
# Children that outlive their command (wineserver, Xvfb) must be started with 9>&-.
kv_take_wine_lock() {
  exec 9>"$KV_WINE_LOCK"
  if ! flock -n 9; then
    kv_say "waiting for another user of the Wine prefix $KV_WINEPREFIX"
    flock 9
  fi
}

# Stops a wineserver of this prefix that an earlier run left behind (a persistent one would never exit).
kv_stop_wineserver() {
  timeout 10 wineserver -w 9>&- 2>/dev/null || { wineserver -k 9>&- 2>/dev/null; timeout 10 wineserver -w 9>&- 2>/dev/null; }
  return 0
}

# Runs one serialised step per build tree: several scripts in one tree must not run ninja in the same folder.
kv_take_tree_lock() {
  [ -n "${KV_TREE_LOCKED:-}" ] && return 0
  local lock
  lock=/tmp/karvenlode-tree-$(printf '%s' "$KV_ROOT" | md5sum | cut -c1-12).lock
  exec 8>"$lock"
  if ! flock -n 8; then
    kv_say "waiting for another build or test run in $KV_ROOT"
    flock 8
  fi
  export KV_TREE_LOCKED=1
}

# The compiler cache, shared by every tree and every clone on this machine (KV_CCACHE=0 builds without it). Paths
# are hashed relative to the checkout and without the build folder, so a fresh clone elsewhere hits the objects
# an earlier clone compiled; the sloppiness lets the test programs' precompiled header be cached too.
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/karvenlode-ccache}
export CCACHE_BASEDIR=$KV_ROOT
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
# The five trees' objects, compressed, take some 4 GB; the cap leaves room for a few versions of them on a small
# disk (a CI host keeps the cache from run to run).
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
export CCACHE_COMPRESS=1

# Trims the compiler cache to its cap before a run (a cache filled under a larger cap keeps its size until it
# is cleaned); with less than 15 GB free on its disk, to 2 GB, so that the trees find room: a cold cache
# costs build time, a full disk the run.
kv_trim_ccache() {
  [ "${KV_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null || return 0
  mkdir -p "$CCACHE_DIR"
  local free_kb
  free_kb=$(df -Pk "$CCACHE_DIR" | awk 'NR == 2 { print $4 }')
  if [ -n "$free_kb" ] && [ "$free_kb" -lt $((15 * 1024 * 1024)) ]; then
    kv_say "only $((free_kb / 1024)) MB free on the disk: the compiler cache is trimmed to 2 GB"
    CCACHE_MAXSIZE=2G ccache --cleanup >/dev/null 2>&1 || true
  else
    ccache --cleanup >/dev/null 2>&1 || true
  fi
}

# The cmake arguments that put the compiler cache in front of the compilers (none without ccache).
kv_ccache_args() {
  if [ "${KV_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
    printf '%s\n' -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  else
    printf '%s\n' -UCMAKE_C_COMPILER_LAUNCHER -UCMAKE_CXX_COMPILER_LAUNCHER
  fi
}

# kv_configure DIR [cmake args...]: configures DIR with Ninja; a folder configured otherwise (other generator or
# source tree) is started afresh, since CMake refuses to switch.
kv_configure() {
  local dir=$1; shift
  local cache=$dir/CMakeCache.txt
  if [ -f "$cache" ]; then
    if ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache" || ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$KV_ROOT" "$cache"; then
      kv_say "reconfiguring $dir from scratch"
      rm -rf "$dir"
    fi
  fi
  mkdir -p "$dir"
  local launcher
  mapfile -t launcher < <(kv_ccache_args)
  cmake -S "$KV_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@" >"$dir/configure.log" 2>&1 || {
    cat "$dir/configure.log"
    return 1
  }
}

# kv_build DIR [TARGET...]: builds the targets (everything without any); shows compiler diagnostics, and the
# tail of the log on failure.
kv_build() {
  local dir=$1; shift
  local log=$dir/build.log targets=()
  (($#)) && targets=(--target "$@")
  if cmake --build "$dir" -j"$KV_JOBS" "${targets[@]}" >"$log" 2>&1; then
    grep -E 'warning:' "$log" | head -50 || true
    return 0
  fi
  grep -E 'error:|warning:|FAILED:' "$log" | head -80
  echo "---- last lines of $log ----"
  tail -n 60 "$log"
  return 1
}
