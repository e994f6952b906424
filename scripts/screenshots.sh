#!/usr/bin/env bash
# The README's pictures of the windows, made by the real program on the demo installation
# under a virtual display: docs/images/export-window.png, docs/images/calendar-window.png
# and docs/images/report-dialog.png (the report of a real run, which writes the demo's
# files).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p docs/images
xvfb-run -a -s "-screen 0 1280x1024x24" scripts/window.sh --screenshots "$PWD/docs/images"
ls -l docs/images
