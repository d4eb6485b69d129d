#!/usr/bin/env bash
# The long-mate benchmark: solves every position of a FEN/n file (default: long-mates.tsv of the shared
# corpus, mates in 6 to 20 without listed keys) for its first solution, each under a time limit
# (KV_LIMIT seconds, default 10), and prints per position its number, n, the key found or TIMEOUT, the
# milliseconds and nodes, then how many were mated within the limit. Options after the build folder go to
# `kvbench solve-fen` (e.g. --heuristics SH_FINDFORCEDMATE, --threads 8). KV_JOBS=<k> solves k positions
# at once (default 1; the time of each then depends on the others). Always offline.
# Usage: bench/long_mates_bench.sh [build-dir] [kvbench options...]   (KV_LONG_FILE=<file> for another file)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
shift || true
kvbench=$build/bench/kvbench
file=${KV_LONG_FILE:-$here/../../shared/corpus/long-mates.tsv}
limit=${KV_LIMIT:-10}
jobs=${KV_JOBS:-1}
if [ ! -x "$kvbench" ]; then
  echo "long_mates_bench.sh: no kvbench in $build/bench (build it first)" >&2
  exit 2
fi
if [ ! -r "$file" ]; then
  echo "long_mates_bench.sh: cannot read $file" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
field() { awk -v key="$1" '{ for (i = 1; i < NF; i++) if ($i == key) v = $(i + 1) } END { print v }' <<<"$2"; }
solve_one() { # number fen n options...
  local number=$1 fen=$2 n=$3 status=0 line start wall_ms
  shift 3
  start=$(date +%s%N)
  line=$(timeout "$limit" "$kvbench" solve-fen "$fen" "$n" --offline "$@" </dev/null 2>/dev/null) || status=$?
  wall_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  # 124: the time limit; kvbench itself exits 1 for a solve that ended in an error, whose line tells.
  if [ "$status" -eq 124 ] || [ -z "$line" ]; then
    printf '%3d #%s TIMEOUT ms %d\t%s\n' "$number" "$n" "$wall_ms" "$fen" >"$work/$number"
  else
    printf '%3d #%s keys %s result %s ms %s nodes %s\t%s\n' "$number" "$n" "$(field keys "$line")" \
      "$(field result "$line")" "$(field ms "$line")" "$(field nodes "$line")" "$fen" >"$work/$number"
  fi
}
count=0
while IFS=$'\t' read -r fen n _ || [ -n "$fen" ]; do
  [[ -z "$fen" || "$fen" == \#* ]] && continue
  count=$((count + 1))
  solve_one "$count" "$fen" "$n" "$@" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done <"$file"
wait
mated=0 timeouts=0 other=0 total_ms=0
for i in $(seq 1 "$count"); do
  line=$(cat "$work/$i")
  echo "$line"
  if [[ "$line" == *" TIMEOUT "* ]]; then
    timeouts=$((timeouts + 1))
  elif [[ "$line" == *" result mate "* ]]; then
    mated=$((mated + 1))
    total_ms=$((total_ms + $(field ms "$line")))
  else
    other=$((other + 1))
  fi
done
echo "total: $count positions, $mated mated within ${limit} s, $timeouts timed out, $other without mate; ms of the mated $total_ms"
