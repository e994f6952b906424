#!/usr/bin/env bash
# Rewrites docs/columns.md from the program's column map (a test fails while it is out
# of date).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target mbcedoxls-cli >/dev/null
build/mbcedoxls-cli columns --markdown > docs/columns.md
echo "docs/columns.md written"
