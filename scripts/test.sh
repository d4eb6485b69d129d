#!/usr/bin/env bash
# scripts/test.sh [native] [asan] [tsan] [win] [fuzz]
# THE test command. Sets the machine up when needed (scripts/setup.sh --no-build), checks that no include goes
# up a layer (scripts/check_layers.py) and that git tracks no build or log output and no file over 2 MB
# (scripts/check_tree.py), then runs the stages (all five without arguments), each a build and its
# ctest run (the fuzz stage: its smoke run):
#   native  build/       Release, every test
#   asan    build-asan/  address + undefined-behaviour sanitizers (KV_SANITIZE=ON, -O1, assertions on),
#                        tests labelled `slow` left out
#   tsan    build-tsan/  thread sanitizer over the programs whose tests run many threads on shared objects
#                        (platform, registers, tablebase, the precalculated data's register shared by threads, and the
#                        stop, pause, skip and own-stop tests of the search, and the position predicates whose
#                        short searches run beside searching threads)
#   win     build-win/   Windows build (Release) under Wine (scripts/wintest.sh), with the GUI test, tests labelled
#                        `slow` left out
#   fuzz    build-fuzz/  the libFuzzer targets of fuzz/ (clang, KV_FUZZ=ON, address + undefined-behaviour
#                        sanitizers), each run for KV_FUZZ_SECONDS (3) on its seed corpus by scripts/fuzz_run.sh;
#                        any finding fails the stage
# A test program is labelled with kv_add_test(name src... LABELS slow); KV_INCLUDE_SLOW=1 runs them everywhere.
# Programs labelled `long` (sweeps of tens of CPU minutes) run only with KV_INCLUDE_LONG=1.
# Every stage runs even after a failure; the exit status is non-zero when any stage failed. The summary gives each
# stage's build and test time.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

stages=("$@")
((${#stages[@]})) || stages=(native asan tsan win fuzz)
for stage in "${stages[@]}"; do
  case $stage in
    native|asan|tsan|win|fuzz) ;;
    -h|--help) awk 'NR > 1 && /^#/ { print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) kv_fail "unknown stage: $stage (native, asan, tsan, win, fuzz)" ;;
  esac
done

start=$SECONDS
bash "$KV_ROOT/scripts/setup.sh" --no-build
setup_s=$((SECONDS - start))
kv_take_tree_lock

ctest_args=(--output-on-failure --no-tests=error -j "$KV_JOBS" --timeout "${KV_TEST_TIMEOUT:-600}")
# Labels left out: `long` (sweeps of tens of CPU minutes, run on demand with KV_INCLUDE_LONG=1) everywhere,
# `slow` too in the sanitizer and Windows stages (KV_INCLUDE_SLOW=1 runs them there as well).
skip_long=()
[ "${KV_INCLUDE_LONG:-0}" = 1 ] || skip_long=(-LE '^long$')
skip_slow=("${skip_long[@]}")
if [ "${KV_INCLUDE_SLOW:-0}" != 1 ]; then
  if [ "${KV_INCLUDE_LONG:-0}" = 1 ]; then skip_slow=(-LE '^slow$'); else skip_slow=(-LE '^(slow|long)$'); fi
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=0}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# run_stage NAME DIR RUNNER [cmake args...]: configure, build, test; ctest's output goes to DIR/ctest.log too.
run_stage() {
  local name=$1 dir=$2 runner=$3
  shift 3
  local t0=$SECONDS
  kv_say "[$name] configure and build $dir"
  kv_configure "$dir" "$@" || return 1
  kv_build "$dir" "${stage_targets[@]}" || { stage_build_s=$((SECONDS - t0)); return 1; }
  stage_build_s=$((SECONDS - t0))
  kv_say "[$name] test (built in ${stage_build_s} s)"
  local log=$dir/ctest.log rc
  set +e
  case $runner in
    native) ctest --test-dir "$dir" "${ctest_args[@]}" "${stage_ctest_args[@]}" 2>&1 | tee "$log"; rc=${PIPESTATUS[0]} ;;
    wine) bash "$KV_ROOT/scripts/wintest.sh" "$dir" "${ctest_args[@]}" "${stage_ctest_args[@]}" 2>&1 | tee "$log"; rc=${PIPESTATUS[0]} ;;
    fuzz) bash "$KV_ROOT/scripts/fuzz_run.sh" "$dir" "${KV_FUZZ_SECONDS:-3}" "$KV_JOBS" 2>&1 | tee "$dir/fuzz.log"; rc=${PIPESTATUS[0]} ;;
  esac
  set -e
  return "$rc"
}

# True when a program built with ThreadSanitizer starts here (some kernels' memory layouts defeat it).
tsan_runs() {
  local probe
  probe=$(mktemp -d)
  printf 'int main() { return 0; }\n' >"$probe/probe.cpp"
  g++ -fsanitize=thread "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 && "$probe/probe" >/dev/null 2>&1
  local rc=$?
  rm -rf "$probe"
  return "$rc"
}

# The numbers of ctest's closing line "N% tests passed, F tests failed out of T" (of the fuzz run's closing line
# "fuzz: P passed, F failed" in build-fuzz/, whose ctest.log is its fuzz.log).
ctest_counts() {
  local line
  if [ "$(basename "$(dirname "$1")")" = build-fuzz ]; then
    line=$(grep -E '^fuzz: [0-9]+ passed, [0-9]+ failed' "$(dirname "$1")/fuzz.log" 2>/dev/null | tail -n 1) || true
    if [ -z "$line" ]; then
      echo "0 0"
    else
      sed -E 's/^fuzz: ([0-9]+) passed, ([0-9]+) failed.*/\1 \2/' <<<"$line"
    fi
    return
  fi
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" 2>/dev/null | tail -n 1) || true
  if [ -z "$line" ]; then
    echo "0 0"
    return
  fi
  local failed total
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  echo "$((total - failed)) $failed"
}

summary=()
passed_all=0
failed_all=0
status=0

# The layers of the folders: no include may go up a layer (README, "Layers").
if python3 "$KV_ROOT/scripts/check_layers.py" "$KV_ROOT"; then
  summary+=("$(printf '%-7s %-7s' layers ok)")
else
  summary+=("$(printf '%-7s %-7s an include goes up a layer (see above)' layers FAILED)")
  status=1
fi

# The tree: no build or log output and no file over 2 MB is tracked.
if python3 "$KV_ROOT/scripts/check_tree.py" "$KV_ROOT"; then
  summary+=("$(printf '%-7s %-7s' tree ok)")
else
  summary+=("$(printf '%-7s %-7s a tracked file does not belong in the tree (see above)' tree FAILED)")
  status=1
fi

for stage in "${stages[@]}"; do
  stage_start=$SECONDS
  stage_build_s=0
  stage_ctest_args=("${skip_long[@]}")
  stage_targets=()
  case $stage in
    native)
      dir=$KV_ROOT/build
      rm -f "$dir/ctest.log"
      run_stage native "$dir" native -DCMAKE_BUILD_TYPE=Release && rc=0 || rc=$? ;;
    asan)
      dir=$KV_ROOT/build-asan
      rm -f "$dir/ctest.log"
      stage_ctest_args=("${skip_slow[@]}")
      # -O1 -g1: assertions stay on, stack traces get lines, and the build stays cheap on two cores.
      run_stage asan "$dir" native -DKV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" && rc=0 || rc=$? ;;
    tsan)
      dir=$KV_ROOT/build-tsan
      rm -f "$dir/ctest.log"
      if ! tsan_runs; then
        kv_say "[tsan] skipped: ThreadSanitizer programs do not run on this machine"
        summary+=("$(printf '%-7s %-7s' tsan skipped)")
        continue
      fi
      stage_targets=(kvtests_platform kvtests_registers kvtests_tablebase kvtests_search_control kvtests_precalc
                     kvtests_search_threads_control kvtests_board_predicates)
      stage_ctest_args=(-R '^kvtests_(platform|registers|tablebase|search_control|precalc_threads|search_threads_control|board_predicates_threads)$')
      run_stage tsan "$dir" native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
        -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" && rc=0 || rc=$? ;;
    win)
      dir=$KV_ROOT/build-win
      rm -f "$dir/ctest.log"
      stage_ctest_args=("${skip_slow[@]}")
      run_stage win "$dir" wine -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$KV_ROOT/cmake/mingw-w64-x86_64.cmake" && rc=0 || rc=$? ;;
    fuzz)
      dir=$KV_ROOT/build-fuzz
      rm -f "$dir/fuzz.log"
      stage_targets=(kvfuzz)
      # -O1 -g1 as in the asan stage: quick enough to fuzz, cheap to build.
      run_stage fuzz "$dir" fuzz -DKV_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
        && rc=0 || rc=$? ;;
  esac
  read -r passed failed < <(ctest_counts "$dir/ctest.log")
  passed_all=$((passed_all + passed))
  failed_all=$((failed_all + failed))
  result=ok
  if [ "$rc" -ne 0 ]; then
    result=FAILED
    status=1
  fi
  stage_s=$((SECONDS - stage_start))
  summary+=("$(printf '%-7s %-7s %4d passed, %d failed  (%d s: build %d s, test %d s)' \
    "$stage" "$result" "$passed" "$failed" "$stage_s" "$stage_build_s" $((stage_s - stage_build_s)))")
done

echo
kv_say "summary ($((SECONDS - start)) s in all, set-up ${setup_s} s)"
for line in "${summary[@]}"; do
  echo "    $line"
done
for stage in "${stages[@]}"; do
  case $stage in native) d=build ;; asan) d=build-asan ;; tsan) d=build-tsan ;; win) d=build-win ;; fuzz) d=build-fuzz ;; esac
  grep -hE 'tests passed, .* failed out of' "$KV_ROOT/$d/ctest.log" 2>/dev/null | sed "s/^/    $stage: /" || true
  grep -hE '^fuzz: [0-9]+ passed' "$KV_ROOT/$d/fuzz.log" 2>/dev/null | sed "s/^fuzz: /    fuzz: targets /" || true
done
echo "total: $passed_all passed, $failed_all failed"
exit "$status"
