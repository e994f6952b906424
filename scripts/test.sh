#!/usr/bin/env bash
# Builds and runs the whole test suite twice: a normal build, then the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer; then runs each libFuzzer
# target for a short time on its committed corpus (clang build, scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMBC_WERROR=ON -DMBC_BUILD_GUI=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== normal build"
run_suite build -DMBC_BUILD_BENCH=ON

echo "== sanitizer build (ASan + UBSan)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
run_suite build-asan -DMBC_SANITIZE=ON -DMBC_BUILD_BENCH=OFF

echo "== fuzz targets (clang, ASan + UBSan), ${MBC_FUZZ_SECONDS:-20} s each on the committed corpus"
scripts/fuzz.sh "${MBC_FUZZ_SECONDS:-20}"
