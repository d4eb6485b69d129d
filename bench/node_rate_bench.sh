#!/usr/bin/env bash
# The node-rate benchmark: the same search done by two binaries, and how many nodes a second each does it in.
# Every position of a FEN/n file (default: long-mates.tsv of the shared corpus) is solved on one thread by the
# kvbench of OLD and then by that of NEW (the order turns at every position, so that a drift of the machine
# falls on both), with `--node-clock` (the search's time budgets fall at the same node on every run) and
# `--node-limit` (a stop once the node counter reaches the limit). Both binaries therefore do the same work:
# a solve that ends before the limit must end with the same node count, result and keys in both, and a solve
# the limit stops must stop with the same keys at nearly the same count (the limit is looked at every
# millisecond, so the stop lands some nodes past it: at most 500 nodes or 1 % apart; a loaded machine can
# starve the watcher that long). The time taken is the process's processor time (user and
# system), which a busy machine disturbs less than the wall clock.
#
# Prints per position: number, n, nodes and processor milliseconds of OLD and NEW, the rate ratio NEW/OLD and
# SAME or DIFF; then the totals (nodes a second of each, and their ratio) of all positions and of the mates
# in 11 to 15. Exits 1 when a position differs.
#
# Usage: bench/node_rate_bench.sh OLD_BUILD NEW_BUILD [kvbench options...]
#   OLD_BUILD, NEW_BUILD: build folders (with bench/kvbench) or kvbench binaries.
#   KV_NODE_LIMIT (default 300000), KV_NODE_CLOCK (nodes per millisecond of the solve's clock, default 50),
#   KV_EVERY=K (every K-th position), KV_JOBS=J (positions at once, default 1), KV_LONG_FILE (another file).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 2 ]; then
  echo "usage: bench/node_rate_bench.sh OLD_BUILD NEW_BUILD [kvbench options...]" >&2
  exit 2
fi
binary() { if [ -f "$1" ] && [ -x "$1" ]; then echo "$1"; else echo "$1/bench/kvbench"; fi; }
old=$(binary "$1")
new=$(binary "$2")
shift 2
for b in "$old" "$new"; do
  if [ ! -x "$b" ]; then
    echo "node_rate_bench.sh: no kvbench at $b (build it first)" >&2
    exit 2
  fi
done
file=${KV_LONG_FILE:-$here/../../shared/corpus/long-mates.tsv}
limit=${KV_NODE_LIMIT:-300000}
clock=${KV_NODE_CLOCK:-50}
every=${KV_EVERY:-1}
jobs=${KV_JOBS:-1}
if [ ! -r "$file" ]; then
  echo "node_rate_bench.sh: cannot read $file" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
field() { awk -v key="$1" '{ for (i = 1; i < NF; i++) if ($i == key) v = $(i + 1) } END { print v }' <<<"$2"; }

# One solve: its report line, then a line "cpu <milliseconds>".
run_one() { # binary fen n out options...
  local bin=$1 fen=$2 n=$3 out=$4
  shift 4
  /usr/bin/time -f "cpu %U %S" -o "$out.time" "$bin" solve-fen "$fen" "$n" --offline --node-clock "$clock" \
    --node-limit "$limit" "$@" </dev/null >"$out.line" 2>/dev/null || true
  awk '/^cpu/ { printf "%d\n", ($2 + $3) * 1000 + 0.5 }' "$out.time" >"$out.cpu"
}

solve_pair() { # number fen n options...
  local number=$1 fen=$2 n=$3
  shift 3
  if (( number % 2 )); then
    run_one "$old" "$fen" "$n" "$work/$number.old" "$@"
    run_one "$new" "$fen" "$n" "$work/$number.new" "$@"
  else
    run_one "$new" "$fen" "$n" "$work/$number.new" "$@"
    run_one "$old" "$fen" "$n" "$work/$number.old" "$@"
  fi
  : >"$work/$number.done"
}

count=0 index=0
numbers=()
while IFS=$'\t' read -r fen n _ || [ -n "$fen" ]; do
  [[ -z "$fen" || "$fen" == \#* ]] && continue
  index=$((index + 1))
  (( (index - 1) % every == 0 )) || continue
  count=$((count + 1))
  numbers+=("$index")
  echo "$n" >"$work/$index.n"
  solve_pair "$index" "$fen" "$n" "$@" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done <"$file"
wait

printf '%4s %3s %10s %10s %8s %8s %6s %s\n' pos n nodes-old nodes-new ms-old ms-new ratio check
diffs=0
declare -A nodes_sum=() ms_sum=()
for i in "${numbers[@]}"; do
  n=$(cat "$work/$i.n")
  lo=$(cat "$work/$i.old.line") ln=$(cat "$work/$i.new.line")
  co=$(cat "$work/$i.old.cpu") cn=$(cat "$work/$i.new.cpu")
  no=$(field nodes "$lo") nn=$(field nodes "$ln")
  ro=$(field result "$lo") rn=$(field result "$ln")
  check=SAME
  if [ -z "$no" ] || [ -z "$nn" ] || [ "$ro" != "$rn" ] || [ "$(field keys "$lo")" != "$(field keys "$ln")" ]; then
    check=DIFF
  elif [ "$ro" = stopped ]; then
    # The stop lands a millisecond's nodes after the counter reached the limit (the counter can have gone
    # down again since: a probe's end puts back the count of its start), in either binary alike.
    d=$(( no > nn ? no - nn : nn - no ))
    (( d <= 500 || d * 100 <= no )) || check=DIFF
  elif [ "$no" != "$nn" ]; then
    check=DIFF
  fi
  [ "$check" = DIFF ] && diffs=$((diffs + 1))
  ratio=-
  if [ -n "$no" ] && [ -n "$nn" ] && (( co > 0 && cn > 0 && no > 0 )); then
    ratio=$(awk -v a="$no" -v b="$co" -v c="$nn" -v d="$cn" 'BEGIN { printf "%.2f", (c / d) / (a / b) }')
  fi
  printf '%4d %3s %10s %10s %8d %8d %6s %s\n' "$i" "$n" "${no:--}" "${nn:--}" "$co" "$cn" "$ratio" "$check"
  for group in all $( (( n >= 11 && n <= 15 )) && echo band ); do
    nodes_sum[$group.old]=$(( ${nodes_sum[$group.old]:-0} + ${no:-0} ))
    nodes_sum[$group.new]=$(( ${nodes_sum[$group.new]:-0} + ${nn:-0} ))
    ms_sum[$group.old]=$(( ${ms_sum[$group.old]:-0} + co ))
    ms_sum[$group.new]=$(( ${ms_sum[$group.new]:-0} + cn ))
  done
done
summary() { # group label
  local g=$1
  [ -n "${ms_sum[$g.old]:-}" ] || return 0
  awk -v label="$2" -v no="${nodes_sum[$g.old]}" -v mo="${ms_sum[$g.old]}" -v nn="${nodes_sum[$g.new]}" -v mn="${ms_sum[$g.new]}" \
    'BEGIN { ro = mo ? no * 1000 / mo : 0; rn = mn ? nn * 1000 / mn : 0;
             printf "%s: old %d nodes in %.1f s (%.0f nodes/s), new %d nodes in %.1f s (%.0f nodes/s), ratio %.2f\n",
                    label, no, mo / 1000, ro, nn, mn / 1000, rn, ro ? rn / ro : 0 }'
}
echo "positions $count, node limit $limit, node clock $clock per ms, differing $diffs"
summary all "all"
summary band "mates in 11-15"
[ "$diffs" -eq 0 ]
