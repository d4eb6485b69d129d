#!/usr/bin/env bash
# Solves every problem of a key-set file (default: tests/fixtures/more-direct-mates.tsv, the mates in five
# and six with every key) in all-solutions mode and prints per problem its number, n, the expected and the
# found keys (sorted, long algebraic), OK or WRONG, the milliseconds and nodes, then the totals. Options
# after the build folder go to `kvbench solve-fen` (e.g. --threads 8, --safe). With KV_TIMEOUT=<seconds> a
# problem that takes longer is stopped and counted as TIMEOUT. Exits with 1 when any key set is wrong or
# any problem timed out.
# Usage: bench/keyset_bench.sh [build-dir] [kvbench options...]   (KV_KEYSET_FILE=<file> for another file)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
shift || true
kvbench=$build/bench/kvbench
file=${KV_KEYSET_FILE:-$here/../tests/fixtures/more-direct-mates.tsv}
if [ ! -x "$kvbench" ]; then
  echo "keyset_bench.sh: no kvbench in $build/bench (build it first)" >&2
  exit 2
fi
field() { awk -v key="$1" '{ for (i = 1; i < NF; i++) if ($i == key) v = $(i + 1) } END { print v }' <<<"$2"; }
# The driver's key texts (Rg2-f2, e4:d5, e7-e8N, 0-0) as long algebraic text (g2f2, e4d5, e7e8n, e1g1),
# sorted and joined by commas; "-" for none.
long_keys() {
  tr ',' '\n' <<<"$1" | awk '
    $0 == "-" || $0 == "" { next }
    $0 == "0-0" { print "e1g1"; next }
    $0 == "0-0-0" { print "e1c1"; next }
    { m = $0; sub(/^[KQRBN]/, "", m); gsub(/[-:]/, "", m); print tolower(m) }' | sort | paste -sd, - | sed 's/^$/-/'
}
count=0 ok=0 wrong=0 timeouts=0 total_ms=0 total_nodes=0
while IFS=$'\t' read -r fen n keys _ || [ -n "$fen" ]; do
  [[ -z "$fen" || "$fen" == \#* ]] && continue
  count=$((count + 1))
  expected=$(tr ' ' '\n' <<<"$keys" | { grep -v '^-$' || true; } | sort | paste -sd, - | sed 's/^$/-/')
  start=$(date +%s%N)
  status=0
  if [ -n "${KV_TIMEOUT:-}" ]; then
    line=$(timeout "$KV_TIMEOUT" "$kvbench" solve-fen "$fen" "$n" --all "$@" </dev/null 2>/dev/null) || status=$?
  else
    line=$("$kvbench" solve-fen "$fen" "$n" --all "$@" </dev/null 2>/dev/null) || status=$?
  fi
  wall_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ "$status" -eq 124 ]; then
    timeouts=$((timeouts + 1))
    printf '%2d #%s expected %s got - TIMEOUT ms %d\t%s\n' "$count" "$n" "$expected" "$wall_ms" "$fen"
    total_ms=$((total_ms + wall_ms))
    continue
  fi
  got=$(long_keys "$(field keys "$line")")
  ms=$(field ms "$line"); ms=${ms:-$wall_ms}
  nodes=$(field nodes "$line"); nodes=${nodes:-0}
  verdict=OK
  if [ "$got" == "$expected" ]; then ok=$((ok + 1)); else verdict=WRONG; wrong=$((wrong + 1)); fi
  printf '%2d #%s expected %s got %s %s ms %s nodes %s result %s\t%s\n' "$count" "$n" "$expected" "$got" "$verdict" \
    "$ms" "$nodes" "$(field result "$line")" "$fen"
  total_ms=$((total_ms + ms))
  total_nodes=$((total_nodes + nodes))
done <"$file"
echo "total: $count problems, $ok OK, $wrong wrong, $timeouts timed out; nodes $total_nodes, ms $total_ms"
[ "$wrong" -eq 0 ] && [ "$timeouts" -eq 0 ]
