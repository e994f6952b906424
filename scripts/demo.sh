#!/usr/bin/env bash
# Builds the program, generates the demo installation into build/demo and runs the
# export on it. Nothing outside build/ is read or written (own settings, own drive C).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target mbcedoxls-cli make_demo
rm -rf build/demo
build/tests/make_demo build/demo
export VERDEMAR_DRIVE_C="$PWD/build/demo/C"
export XDG_CONFIG_HOME="$PWD/build/demo/config"
export XDG_RUNTIME_DIR="$PWD/build/demo/run"
set +e
build/mbcedoxls-cli --archives "$PWD/build/demo/ARCHIVI" --programs "$PWD/build/demo/PROGRAMMI" \
  export --yes "$@"
status=$?
set -e
echo "mbcedoxls-cli: exit status $status"
ls -l "$PWD/build/demo/PROGRAMMI/DATACEDO" 2>/dev/null || true
exit $status
