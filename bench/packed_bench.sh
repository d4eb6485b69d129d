#!/usr/bin/env bash
# Packs generated tables into random-access LZW containers and prints, per type, the plain and packed sizes,
# the packing ratio and the look-ups per second from the plain table in memory, the container in memory and
# the container read bucket by bucket from disk; then the same for the run-length "simple" packing (in memory) and
# the LZ4e bucket container, read through a reader that keeps the last decoded 16 MiB bucket (kvbench bench-packed
# generates the tables itself).
# Usage: bench/packed_bench.sh [build-dir] [types...]   (default: build, Q R N QR)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
shift || true
kvbench=$build/bench/kvbench
if [ ! -x "$kvbench" ]; then
  echo "packed_bench.sh: no kvbench in $build/bench (build it first)" >&2
  exit 2
fi
"$kvbench" bench-packed "$@"
