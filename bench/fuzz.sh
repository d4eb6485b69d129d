#!/usr/bin/env bash
# bench/fuzz.sh [seconds] [jobs]
# Builds the fuzz targets (build-fuzz/, clang with libFuzzer and the address and undefined-behaviour sanitizers)
# and runs each for `seconds` (default 600) on its seed corpus fuzz/corpus/<target>/, `jobs` targets at a time
# (default: the cores). Prints the executions and findings of each target; findings are kept in
# build-fuzz/fuzz-findings/<target>/ (run a target on one to see it again: build-fuzz/fuzz/<target> FILE).
# The test command's fuzz stage runs the same for a few seconds each.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
seconds=${1:-600}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
kv_take_tree_lock
dir=$KV_ROOT/build-fuzz
kv_say "building $dir"
kv_configure "$dir" -DKV_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
kv_build "$dir" kvfuzz
kv_say "running every target for $seconds s, $jobs at a time"
bash "$KV_ROOT/scripts/fuzz_run.sh" "$dir" "$seconds" "$jobs"
