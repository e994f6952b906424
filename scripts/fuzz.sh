#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (the whole build under ASan
# and UBSan) and runs each one on its committed corpus for SECONDS (default 30).
# New inputs found go to a scratch folder; a crash leaves its input in build-fuzz/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     targets: database archive repository values
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(database archive repository values)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMBC_FUZZ=ON -DMBC_WERROR=OFF -DMBC_BUILD_TESTS=OFF -DMBC_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
declare -A max_len=([database]=262144 [archive]=8192 [repository]=16384 [values]=1024)
for t in "${targets[@]}"; do
  echo "== fuzz_$t: $seconds s on fuzz/corpus/$t"
  scratch=$(mktemp -d)
  status=0
  corpus=("$PWD/fuzz/corpus/$t")
  # The real Access files beside the project seed the Jet 3 and ACE formats too (those
  # of up to 256 KB: the inputs' limit).
  samples=../shared/samples/access
  if [ "$t" = database ] && [ -d "$samples" ]; then
    seeds=$(mktemp -d)
    find "$samples" -maxdepth 2 -type f \( -name '*.mdb' -o -name '*.accdb' \) -size -257k \
      -exec cp {} "$seeds" \;
    corpus+=("$seeds")
  fi
  (cd build-fuzz && fuzz/fuzz_$t -max_total_time="$seconds" -max_len="${max_len[$t]}" \
    -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 "$scratch" "${corpus[@]}") || status=$?
  rm -rf "$scratch"
  [ -z "${seeds:-}" ] || rm -rf "$seeds"
  seeds=""
  [ $status -eq 0 ] || { echo "fuzz_$t: finding (input saved in build-fuzz/)"; exit $status; }
done
