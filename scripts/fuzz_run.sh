#!/usr/bin/env bash
# scripts/fuzz_run.sh BUILD_DIR SECONDS [JOBS]
# Runs every fuzz target of BUILD_DIR/fuzz (built with KV_FUZZ=ON) for SECONDS on its seed corpus
# fuzz/corpus/<target>/, JOBS targets at a time (default: the cores), and prints one line per target: its
# executions and its findings (inputs that crashed, hung, leaked or ran out of memory; kept in
# BUILD_DIR/fuzz-findings/<target>/). New inputs the fuzzer finds go to a scratch folder, never into the
# repository's corpus. Exits non-zero when a target is missing, failed to run or found anything.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: scripts/fuzz_run.sh BUILD_DIR SECONDS [JOBS]}
seconds=${2:?usage: scripts/fuzz_run.sh BUILD_DIR SECONDS [JOBS]}
jobs=${3:-$(nproc 2>/dev/null || echo 2)}
build=$(cd "$build" && pwd)

targets=()
for source in "$root"/fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
((${#targets[@]})) || { echo "fuzz_run.sh: no targets in $root/fuzz" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
findings=$build/fuzz-findings
rm -rf "$findings"

# run_target NAME: one libFuzzer run; its log in the scratch folder, its status in NAME.rc.
run_target() {
  local name=$1 binary=$build/fuzz/$1 corpus=$root/fuzz/corpus/$1
  local log=$scratch/$name.log
  mkdir -p "$scratch/$name.new" "$findings/$name"
  if [ ! -x "$binary" ]; then
    echo "no program $binary (build the kvfuzz target)" >"$log"
    echo 127 >"$scratch/$name.rc"
    return
  fi
  [ -d "$corpus" ] || { echo "no seed corpus $corpus" >"$log"; echo 126 >"$scratch/$name.rc"; return; }
  # -timeout: an input that takes longer is a hang; -rss_limit_mb: unbounded memory is a finding too.
  set +e
  "$binary" "$scratch/$name.new" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$findings/$name/" >"$log" 2>&1
  echo $? >"$scratch/$name.rc"
  set -e
}

running=0
for name in "${targets[@]}"; do
  run_target "$name" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

status=0
total=0
failed=0
lines=()
for name in "${targets[@]}"; do
  log=$scratch/$name.log
  rc=$(cat "$scratch/$name.rc" 2>/dev/null || echo 1)
  runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -n 1)
  runs=${runs:-0}
  found=$(find "$findings/$name" -type f 2>/dev/null | wc -l)
  total=$((total + runs))
  result="$found"
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    status=1
    failed=$((failed + 1))
    result="$found (exit $rc)"
    echo "---- $name: the end of its log ----"
    grep -vE '^ +#[0-9]+ 0x|^INFO:|^#[0-9]+' "$log" | tail -n 30
  fi
  lines+=("$(printf '%-28s %14d  %s' "$name" "$runs" "$result")")
done
printf '%-28s %14s  %s\n' target executions findings
printf '%s\n' "${lines[@]}"
[ "$status" -eq 0 ] || echo "findings kept in $findings"
echo "$total executions in all"
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
exit "$status"
