#!/usr/bin/env bash
# Solves the fixed set of mates in four to six (threads_bench_set.tsv) in all-solutions mode, first with one
# thread and then with --threads N (default 8: the thread settings of an eight-core machine), and prints per
# problem both lines, then the node totals and the ratio of the wall times (one thread over N threads). The
# keys of both runs must be equal.
# Usage: bench/threads_bench.sh [build-dir] [threads]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
threads=${2:-8}
kvbench=$build/bench/kvbench
if [ ! -x "$kvbench" ]; then
  echo "threads_bench.sh: no kvbench in $build/bench (build it first)" >&2
  exit 2
fi
field() { awk -v key="$1" '{ for (i = 1; i < NF; i++) if ($i == key) v = $(i + 1) } END { print v }' <<<"$2"; }
# The keys in sorted order: the threads find them in an order of their own.
sorted_keys() { field keys "$1" | tr ',' '\n' | sort | paste -sd, -; }
nodes1=0 ms1=0 nodesN=0 msN=0 count=0 differ=0
while IFS=$'\t' read -r fen n || [ -n "$fen" ]; do
  [[ -z "$fen" || "$fen" == \#* ]] && continue
  count=$((count + 1))
  # kvbench exits 1 for a solve that ended in an error: the run goes on, and fails at the end.
  one=$("$kvbench" solve-fen "$fen" "$n" --all) || differ=1
  many=$("$kvbench" solve-fen "$fen" "$n" --all --threads "$threads" 2>/dev/null) || differ=1
  printf '%2d 1: %s\n%2d %d: %s\n' "$count" "$one" "$count" "$threads" "$many"
  if [ "$(sorted_keys "$one")" != "$(sorted_keys "$many")" ]; then
    echo "   the keys differ"
    differ=1
  fi
  nodes1=$((nodes1 + $(field nodes "$one"))); ms1=$((ms1 + $(field ms "$one")))
  nodesN=$((nodesN + $(field nodes "$many"))); msN=$((msN + $(field ms "$many")))
done <"${KV_THREADS_BENCH_SET:-$here/threads_bench_set.tsv}"
echo "total: $count problems; 1 thread nodes $nodes1 ms $ms1; $threads threads nodes $nodesN ms $msN"
awk -v a="$ms1" -v b="$msN" -v t="$threads" 'BEGIN { if (b > 0) printf "wall-time ratio 1 : %d threads = %.2f\n", t, a / b }'
exit "$differ"
