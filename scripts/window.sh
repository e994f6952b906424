#!/usr/bin/env bash
# Opens the windowed program on the demo installation in build/demo (generated when it
# is missing), with the demo's own settings, never yours. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DMBC_BUILD_GUI=ON >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target mbcedoxls make_demo
[ -d build/demo ] || build/tests/make_demo build/demo
export VERDEMAR_DRIVE_C="$PWD/build/demo/C"
export XDG_CONFIG_HOME="$PWD/build/demo/config"
export XDG_RUNTIME_DIR="$PWD/build/demo/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
exec build/mbcedoxls "$@"
