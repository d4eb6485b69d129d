#!/bin/sh
# Builds the register tests with ThreadSanitizer and runs them (native only; about half a minute).
# The multi-threaded register test is the one that matters here: eight threads insert, look up and clean
# up one register at once, and any data race on it is reported as a failure.
set -e
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build-registers-tsan}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$BUILD" --target kvtests_registers
cd "$BUILD/tests/registers"
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" ./kvtests_registers
