#!/usr/bin/env bash
# Solves endgame problems (positions the generator found, mates of several lengths) in all-solutions mode
# twice, without and with precalculated data, and prints both lines, whether the keys agree, and the totals.
# The data are generated into a temporary folder first (kvbench gen-precalc).
# Usage: bench/precalc_bench.sh [build-dir] [types...]   (default: build, Q R)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
shift || true
types=("$@")
[ ${#types[@]} -gt 0 ] || types=(Q R)
kvbench=$build/bench/kvbench
if [ ! -x "$kvbench" ]; then
  echo "precalc_bench.sh: no kvbench in $build/bench (build it first)" >&2
  exit 2
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$kvbench" gen-precalc "$data" "${types[@]}"
field() { awk -v key="$1" '{ for (i = 1; i < NF; i++) if ($i == key) print $(i + 1) }' <<<"$2"; }
total_plain=0 total_data=0 count=0 differ=0
for type in "${types[@]}"; do
  for moves in 5 7 9 11 13 15; do
    while read -r fen; do
      [ -n "$fen" ] || continue
      # kvbench exits 1 for a solve that ended in an error: counted with the differing key sets.
      plain=$("$kvbench" solve-fen "$fen" "$moves" --all --no-precalc) || differ=$((differ + 1))
      with=$("$kvbench" solve-fen "$fen" "$moves" --all --precalc "$data") || differ=$((differ + 1))
      same=yes
      [ "$(field keys "$plain")" == "$(field keys "$with")" ] || { same=NO; differ=$((differ + 1)); }
      printf '%-4s #%-2s %-32s keys agree: %s\n  without: %s\n  with:    %s\n' "$type" "$moves" "$fen" "$same" "$plain" "$with"
      total_plain=$((total_plain + $(field ms "$plain")))
      total_data=$((total_data + $(field ms "$with")))
      count=$((count + 1))
    done < <("$kvbench" precalc-positions "$type" "$moves" 2)
  done
done
echo "total: $count problems, ms without data $total_plain, ms with data $total_data, key sets differing $differ"
[ "$differ" -eq 0 ]
