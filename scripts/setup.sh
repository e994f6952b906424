#!/usr/bin/env bash
# Installs everything the project needs on a Debian machine; safe to run again (it
# installs only what is missing).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3
  mdbtools
  libxlsxwriter-dev zlib1g-dev python3-openpyxl
  clang-format locales
  clang libclang-rt-dev
  qt6-base-dev fonts-liberation qt6-translations-l10n xvfb
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The tests read numbers under a comma-decimal locale: generate it when it is missing.
if ! locale -a 2>/dev/null | grep -qi '^it_IT\.utf-\?8$'; then
  echo "setup: generating the locale it_IT.UTF-8"
  if [ -f /etc/locale.gen ] && grep -q '^# *it_IT.UTF-8 UTF-8' /etc/locale.gen; then
    $SUDO sed -i 's/^# *it_IT.UTF-8 UTF-8/it_IT.UTF-8 UTF-8/' /etc/locale.gen
  else
    echo 'it_IT.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi

# Test-only tool: an independent Access reader, pinned in tests/tools/package-lock.json.
if [ -f tests/tools/package.json ] && [ ! -d tests/tools/node_modules ]; then
  echo "setup: installing the test tools from npm"
  npm ci --prefix tests/tools --no-audit --no-fund --loglevel=error
fi
# The Windows cross-build: mingw-w64, wine and the libraries built from Debian's sources.
scripts/windows.sh --install
echo "setup: ok"
