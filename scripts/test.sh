#!/usr/bin/env bash
# scripts/test.sh [native] [asan] [tsan] [win] [fuzz]
# THE test command. Sets the machine up when needed (scripts/setup.sh --no-build), checks that no include goes
# up a layer or from a folder of the search to one above it (scripts/check_layers.py, which first tests itself)
# and that git tracks no build or log output and no file over 2 MB (scripts/check_tree.py), then runs the stages
# (all five without arguments), each a build and its ctest run (the fuzz stage: its smoke run):
#   native  build/       Release, every test
#   asan    build-asan/  address + undefined-behaviour sanitizers (KV_SANITIZE=ON, -O1, assertions on), on a
#                        sample: tests labelled `slow` left out, of a sharded program only its first share, of
#                        the others a third of their tests (GoogleTest's sharding, KV_ASAN_SHARES=3)
#   tsan    build-tsan/  thread sanitizer over the programs whose tests run many threads on shared objects
#                        (platform, registers, tablebase, the precalculated data's register shared by threads, and the
#                        stop, pause, skip and own-stop tests of the search with the moves box painted while
#                        threads search, and the position predicates whose
#                        short searches run beside searching threads)
#   win     build-win/   Windows build (Release) under Wine (scripts/wintest.sh), with the GUI test, tests labelled
#                        `slow` left out, of a sharded program only its first share
#   fuzz    build-fuzz/  the libFuzzer targets of fuzz/ (clang, KV_FUZZ=ON, address + undefined-behaviour
#                        sanitizers), each run for KV_FUZZ_SECONDS (3) on its seed corpus by scripts/fuzz_run.sh;
#                        any finding fails the stage
# A test program is labelled with kv_add_test(name src... LABELS slow); KV_INCLUDE_SLOW=1 runs them everywhere,
# with every share and every test (no sample) in the sanitizer and Wine stages. Programs labelled `long` (sweeps
# of tens of CPU minutes, and the shares of a sharded sweep beyond its default ones) run only with KV_INCLUDE_LONG=1.
# The whole run is meant to take under twenty minutes on two cores.
# The trees build one after the other, in the order above, through the compiler cache (scripts/common.sh); each
# tree's tests start in the background as soon as it is built, so they run beside the later builds and each
# other's tests. Each stage's output is printed when all are done.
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
kv_trim_ccache

# The test runs of the stages share the machine with each other and with the builds. No load limit: on a machine
# busy with other work it would keep every test from starting.
ctest_args=(--output-on-failure --no-tests=error -j "$KV_JOBS" --timeout "${KV_TEST_TIMEOUT:-600}")
# Labels left out: `long` (sweeps of tens of CPU minutes, run on demand with KV_INCLUDE_LONG=1) everywhere,
# `slow` too in the sanitizer and Windows stages (KV_INCLUDE_SLOW=1 runs them there as well).
skip_long=()
[ "${KV_INCLUDE_LONG:-0}" = 1 ] || skip_long=(-LE '^long$')
# The sanitizer and Wine stages also leave out every share of a sharded program but the first (label `share`).
skip_slow=("${skip_long[@]}")
asan_sample=()
if [ "${KV_INCLUDE_SLOW:-0}" != 1 ]; then
  if [ "${KV_INCLUDE_LONG:-0}" = 1 ]; then skip_slow=(-LE '^(slow|share)$'); else skip_slow=(-LE '^(slow|long|share)$'); fi
  # A program run as one entry takes the first of this many GoogleTest shards in the asan stage (its entries'
  # own share settings win over these for the sharded ones).
  asan_sample=(GTEST_TOTAL_SHARDS="${KV_ASAN_SHARES:-3}" GTEST_SHARD_INDEX=0)
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=0}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# build_stage NAME DIR [cmake args...]: configure and build (stage_targets, all without any), in the foreground:
# one tree builds at a time, with every core, while the tests of the trees built before it run.
build_stage() {
  local name=$1 dir=$2
  shift 2
  local t0=$SECONDS
  kv_say "[$name] configure and build $dir"
  kv_configure "$dir" "$@" && kv_build "$dir" "${stage_targets[@]}"
  local rc=$?
  stage_build_s=$((SECONDS - t0))
  [ "$rc" -eq 0 ] && drop_objects "$name" "$dir"
  return "$rc"
}

# drop_objects NAME DIR: with KV_DROP_OBJECTS=1 (.ci/run sets it) a built tree's object files and precompiled headers
# are deleted before its tests run: only the programs and their data are needed, and the five trees' objects
# together fill a small CI disk (the sanitizer trees' objects are several GB). The compiler cache keeps them for
# the next build. Locally they stay, so that a rebuild compiles only what changed.
drop_objects() {
  if [ "${KV_DROP_OBJECTS:-0}" = 1 ]; then
    find "$2" \( -name '*.o' -o -name '*.obj' -o -name '*.gch' -o -name '*.pch' \) -type f -delete
    kv_say "[$1] object files deleted; $(df -h --output=avail "$2" | tail -1 | tr -d ' ') left on the disk"
  fi
}

# test_stage NAME DIR RUNNER: the stage's test run, meant for the background; its output goes to DIR/ctest.log
# (the fuzz run's to DIR/fuzz.log), its exit status to DIR/test.rc and its duration in seconds to DIR/test.s.
test_stage() {
  local name=$1 dir=$2 runner=$3 t0=$SECONDS rc=0
  local log=$dir/ctest.log
  [ "$runner" = fuzz ] && log=$dir/fuzz.log
  case $runner in
    native) env "${stage_env[@]}" ctest --test-dir "$dir" "${ctest_args[@]}" "${stage_ctest_args[@]}" >"$log" 2>&1 || rc=$? ;;
    wine) bash "$KV_ROOT/scripts/wintest.sh" "$dir" "${ctest_args[@]}" "${stage_ctest_args[@]}" >"$log" 2>&1 || rc=$? ;;
    fuzz) bash "$KV_ROOT/scripts/fuzz_run.sh" "$dir" "${KV_FUZZ_SECONDS:-3}" "$KV_JOBS" >"$log" 2>&1 || rc=$? ;;
  esac
  echo "$rc" >"$dir/test.rc"
  echo $((SECONDS - t0)) >"$dir/test.s"
  kv_say "[$name] tests done (exit status $rc, $((SECONDS - t0)) s)"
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

# The layers of the folders: no include may go up a layer, nor from a folder of the search to one above it (README,
# "Layers"); the check first proves on planted includes that it catches both.
if python3 "$KV_ROOT/scripts/check_layers.py" --self-test && python3 "$KV_ROOT/scripts/check_layers.py" "$KV_ROOT"; then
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

# The stages: trees build one after the other, in this order (the long test runs first); each tree's tests start
# in the background as soon as it is built, beside the builds and tests of the others.
declare -A stage_dir stage_runner stage_built stage_build_time stage_pid
for stage in "${stages[@]}"; do
  stage_build_s=0
  stage_ctest_args=("${skip_long[@]}")
  stage_env=()
  stage_targets=()
  case $stage in
    native)
      dir=$KV_ROOT/build runner=native
      rm -f "$dir/ctest.log" "$dir/test.rc" "$dir/test.s"
      build_stage native "$dir" -DCMAKE_BUILD_TYPE=Release -DKV_WARNINGS_AS_ERRORS=ON && rc=0 || rc=$? ;;
    asan)
      dir=$KV_ROOT/build-asan runner=native
      rm -f "$dir/ctest.log" "$dir/test.rc" "$dir/test.s"
      stage_ctest_args=("${skip_slow[@]}")
      stage_env=("${asan_sample[@]}")
      # -O1 -g1: assertions stay on, stack traces get lines, and the build stays cheap on two cores.
      build_stage asan "$dir" -DKV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" && rc=0 || rc=$? ;;
    tsan)
      dir=$KV_ROOT/build-tsan runner=native
      rm -f "$dir/ctest.log" "$dir/test.rc" "$dir/test.s"
      if ! tsan_runs; then
        kv_say "[tsan] skipped: ThreadSanitizer programs do not run on this machine"
        stage_built[$stage]=skipped
        continue
      fi
      stage_targets=(kvtests_platform kvtests_registers kvtests_tablebase kvtests_search_control kvtests_precalc
                     kvtests_search_threads_control kvtests_board_predicates)
      stage_ctest_args=(-R '^kvtests_(platform|registers|tablebase|search_control|precalc_threads|search_threads_control|board_predicates_threads)(_[0-9]+)?$')
      build_stage tsan "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
        -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" && rc=0 || rc=$? ;;
    win)
      dir=$KV_ROOT/build-win runner=wine
      rm -f "$dir/ctest.log" "$dir/test.rc" "$dir/test.s"
      # A Wine process can hang on a loaded machine where the same program passes natively and on the next run
      # (seen once, after a test program had passed all its tests): a program that times out runs once more,
      # and the timeout is shorter so that such a retry stays affordable. A program that hangs twice fails.
      stage_ctest_args=("${skip_slow[@]}" --timeout "${KV_WINE_TEST_TIMEOUT:-360}" --repeat after-timeout:2)
      build_stage win "$dir" -DCMAKE_BUILD_TYPE=Release -DKV_WARNINGS_AS_ERRORS=ON \
        -DCMAKE_TOOLCHAIN_FILE="$KV_ROOT/cmake/mingw-w64-x86_64.cmake" && rc=0 || rc=$? ;;
    fuzz)
      dir=$KV_ROOT/build-fuzz runner=fuzz
      rm -f "$dir/fuzz.log" "$dir/test.rc" "$dir/test.s"
      stage_targets=(kvfuzz)
      # -O1 -g1 as in the asan stage: quick enough to fuzz, cheap to build.
      build_stage fuzz "$dir" -DKV_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
        && rc=0 || rc=$? ;;
  esac
  stage_dir[$stage]=$dir
  stage_runner[$stage]=$runner
  stage_build_time[$stage]=$stage_build_s
  if [ "$rc" -ne 0 ]; then
    stage_built[$stage]=failed
    continue
  fi
  stage_built[$stage]=ok
  kv_say "[$stage] built in ${stage_build_s} s; its tests start in the background"
  test_stage "$stage" "$dir" "$runner" &
  stage_pid[$stage]=$!
done

for stage in "${stages[@]}"; do
  [ -n "${stage_pid[$stage]:-}" ] && wait "${stage_pid[$stage]}" || true
done

# Each stage's output, in stage order, then the summary.
for stage in "${stages[@]}"; do
  [ "${stage_built[$stage]}" = ok ] || continue
  dir=${stage_dir[$stage]}
  echo
  kv_say "[$stage] test output"
  if [ "${stage_runner[$stage]}" = fuzz ]; then cat "$dir/fuzz.log"; else cat "$dir/ctest.log"; fi
done

for stage in "${stages[@]}"; do
  case ${stage_built[$stage]} in
    skipped)
      summary+=("$(printf '%-7s %-7s' "$stage" skipped)")
      continue ;;
  esac
  dir=${stage_dir[$stage]}
  read -r passed failed < <(ctest_counts "$dir/ctest.log")
  passed_all=$((passed_all + passed))
  failed_all=$((failed_all + failed))
  result=ok
  test_s=0
  if [ "${stage_built[$stage]}" != ok ]; then
    result="FAILED (build)"
    status=1
  else
    rc=$(cat "$dir/test.rc" 2>/dev/null || echo 1)
    test_s=$(cat "$dir/test.s" 2>/dev/null || echo 0)
    if [ "$rc" -ne 0 ]; then
      result=FAILED
      status=1
    fi
  fi
  summary+=("$(printf '%-7s %-7s %4d passed, %d failed  (build %d s, test %d s)' \
    "$stage" "$result" "$passed" "$failed" "${stage_build_time[$stage]}" "$test_s")")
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
