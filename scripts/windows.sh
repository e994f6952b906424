#!/usr/bin/env bash
# Cross-builds the command line and the test programs for 64-bit Windows into
# build-windows/ (static, Release, no sanitizers, windows, benchmarks or fuzzing) and
# runs the test programs under wine. Installs what it needs when it is missing:
# Debian's mingw-w64 toolchain and zlib, wine, and SQLite and libxlsxwriter built from
# Debian's source packages (the source lists are enabled for them) into
# build-windows/prefix, with GoogleTest from the sources Debian ships.
#
#   scripts/windows.sh            build, then run every test program under wine
#   scripts/windows.sh --build    build only
#   scripts/windows.sh --install  only the packages and libraries (scripts/setup.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
prefix=$out/prefix
jobs=2
run_tests=1
install_only=0
case "${1:-}" in
  --build) run_tests=0 ;;
  --install) install_only=1 ;;
  "") ;;
  *) echo "usage: scripts/windows.sh [--build | --install]" >&2; exit 2 ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# --- packages -------------------------------------------------------------------------
packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev cmake ninja-build
          pkg-config tcl googletest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "windows: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# The source lists, for the libraries built from Debian's own sources.
enable_sources() {
  if apt-get indextargets 2>/dev/null | grep -q 'Created-By: Sources'; then return; fi
  echo "windows: enabling Debian's source lists"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  fi
  if [ -f /etc/apt/sources.list ]; then
    $SUDO sed -i 's/^deb \(http[^ ]* [^ ]* main.*\)$/deb \1\ndeb-src \1/' /etc/apt/sources.list
  fi
  $SUDO apt-get update -qq
}

toolchain=$root/cmake/mingw-w64-x86_64.cmake
export MBC_WINDOWS_PREFIX=$prefix
mkdir -p "$out/sources" "$prefix"

# --- SQLite ---------------------------------------------------------------------------
if [ ! -f "$prefix/lib/libsqlite3.a" ]; then
  enable_sources
  echo "windows: building SQLite from Debian's sources"
  (cd "$out/sources" && rm -rf sqlite3-* && apt-get source -qq sqlite3 >/dev/null 2>&1)
  src=$(find "$out/sources" -maxdepth 1 -type d -name 'sqlite3-*' | head -1)
  build=$out/sources/sqlite-build
  rm -rf "$build" && mkdir -p "$build"
  # The amalgamation is made by the host's tools (tclsh), then compiled for Windows.
  (cd "$build" && "$src/configure" --disable-tcl --disable-readline >/dev/null &&
    nice make -s -j"$jobs" sqlite3.c >/dev/null)
  x86_64-w64-mingw32-gcc-posix -O2 -c "$build/sqlite3.c" -o "$build/sqlite3.o" -I"$build" \
    -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3.o"
  cp "$build/sqlite3.h" "$build/sqlite3ext.h" "$prefix/include/"
fi

# --- libxlsxwriter ---------------------------------------------------------------------
if [ ! -f "$prefix/lib/libxlsxwriter.a" ]; then
  enable_sources
  echo "windows: building libxlsxwriter from Debian's sources"
  (cd "$out/sources" && rm -rf libxlsxwriter-* && apt-get source -qq libxlsxwriter >/dev/null 2>&1)
  src=$(find "$out/sources" -maxdepth 1 -type d -name 'libxlsxwriter-*' | head -1)
  cmake -S "$src" -B "$out/sources/xlsxwriter-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DUSE_SYSTEM_MINIZIP=OFF -DUSE_STATIC_MSVC_RUNTIME=OFF >/dev/null
  nice cmake --build "$out/sources/xlsxwriter-build" -j"$jobs" >/dev/null
  cmake --install "$out/sources/xlsxwriter-build" >/dev/null
fi

# --- GoogleTest -----------------------------------------------------------------------
if [ ! -f "$prefix/lib/libgtest.a" ]; then
  echo "windows: building GoogleTest from /usr/src/googletest"
  cmake -S /usr/src/googletest -B "$out/sources/googletest-build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF >/dev/null
  nice cmake --build "$out/sources/googletest-build" -j"$jobs" >/dev/null
  cmake --install "$out/sources/googletest-build" >/dev/null
fi

[ "$install_only" = 0 ] || { echo "windows: packages and libraries ready"; exit 0; }

# --- the program and its tests ------------------------------------------------------
echo "windows: building mbcedoxls-cli.exe"
cmake -S . -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DMBC_WINDOWS_PREFIX="$prefix" \
  -DMBC_WERROR=ON -DMBC_SANITIZE=OFF -DMBC_BUILD_GUI=OFF -DMBC_BUILD_BENCH=OFF \
  -DMBC_FUZZ=OFF -DMBC_BUILD_TESTS=ON >/dev/null
nice cmake --build "$out/build" -j"$jobs" --target mbcedoxls-cli
cp "$out/build/mbcedoxls-cli.exe" "$out/"

# The test programs that build today (docs/windows.md says which do not yet).
tests=(mbc_foundation_tests mbc_payslip_tests mbc_databases_tests mbc_export_tests
       mbc_calendar_tests mbc_cli_tests mbc_e2e_tests)
built=()
for t in "${tests[@]}"; do
  if nice cmake --build "$out/build" -j"$jobs" --target "$t" >"$out/$t.build.log" 2>&1; then
    built+=("$t")
  else
    echo "windows: $t does not build yet (build-windows/$t.build.log)"
  fi
done
[ "$run_tests" = 1 ] || exit 0

# --- under wine ------------------------------------------------------------------------
# A private prefix, quiet, its server kept alive between the test programs.
export WINEPREFIX=$out/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -d "$WINEPREFIX" ]; then
  echo "windows: making the wine prefix"
  wineboot --init >/dev/null 2>&1 || true
fi
# The temporary folder on wine's drive Z: (this machine's own folders), away from drive
# C:, which the tests' installations map to a folder of their own (VERDEMAR_DRIVE_C).
mkdir -p "$out/tmp"
temp="Z:$(printf '%s' "$out/tmp" | tr / '\\')"
for v in TEMP TMP; do
  wine reg add 'HKCU\Environment' /v "$v" /t REG_SZ /d "$temp" /f >/dev/null 2>&1
done
# A server left by wineboot (or an earlier run) is waited for, so that this one lasts.
wineserver -w >/dev/null 2>&1 || true
wineserver --persistent=300
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT

wine "$out/mbcedoxls-cli.exe" --version
failed=()
for t in "${built[@]}"; do
  echo "== $t under wine"
  # A program that hangs under wine fails after 15 minutes instead of holding the run.
  if ! (cd "$out/build" && timeout 900 wine "tests/$t.exe" --gtest_brief=1 2>&1 | tee "$out/$t.log" |
          tail -n 40; exit "${PIPESTATUS[0]}"); then
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ] || [ ${#built[@]} -lt ${#tests[@]} ]; then
  echo "windows: failed under wine: ${failed[*]:-none}; not built: $((${#tests[@]} - ${#built[@]}))"
  exit 1
fi
echo "windows: ok"
