#!/usr/bin/env bash
# Solves the fixed problem set (solve_bench_set.tsv) in all-solutions mode with one thread and prints,
# per problem, the driver's line with its nodes and milliseconds, then the totals. The node total is
# the same on every run; a change that is not meant to change the search must leave it equal.
# Usage: bench/solve_bench.sh [build-dir]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
kvbench=$build/bench/kvbench
if [ ! -x "$kvbench" ]; then
  echo "solve_bench.sh: no kvbench in $build/bench (build it first)" >&2
  exit 2
fi
total_nodes=0
total_ms=0
count=0
errors=0
while IFS=$'\t' read -r fen n || [ -n "$fen" ]; do
  [[ -z "$fen" || "$fen" == \#* ]] && continue
  count=$((count + 1))
  # kvbench exits 1 for a solve that ended in an error: the run goes on, and fails at the end.
  line=$("$kvbench" solve-fen "$fen" "$n" --all) || errors=$((errors + 1))
  nodes=$(awk '{ for (i = 1; i < NF; i++) if ($i == "nodes") print $(i + 1) }' <<<"$line")
  ms=$(awk '{ for (i = 1; i < NF; i++) if ($i == "ms") v = $(i + 1) } END { print v }' <<<"$line")
  printf '%2d %s\n' "$count" "$line"
  total_nodes=$((total_nodes + nodes))
  total_ms=$((total_ms + ms))
done <"$here/solve_bench_set.tsv"
echo "total: $count problems, nodes $total_nodes, ms $total_ms, errors $errors"
[ "$errors" -eq 0 ]
