#!/usr/bin/env bash
# Windows: cross-builds the core, kestrel.exe, the core test programs and the dongle
# road benchmark with mingw-w64 (cmake/mingw-w64-x86_64.cmake), runs every test
# program under wine with one persistent wineserver, checks that
# `kestrel.exe --simulate --virtual-time --json read` answers byte for byte what the
# Linux build answers, and prints the benchmark's figures.
# Arguments: the Windows build folder (build-windows) and the Linux one (build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
linux_build=${2:-build}
wine=/usr/lib/wine/wine64       # Debian's wine64 puts no command on PATH
wineserver=/usr/lib/wine/wineserver64
started=$(date +%s)

# -O1: the cross build is for the tests and the figures here, and CI time counts.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" >/dev/null
ninja -C "$build" -j"$(nproc)"
echo "-- cross build: $(( $(date +%s) - started )) s"

prefix=$(mktemp -d)
export WINEPREFIX="$prefix/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() { "$wineserver" -k 2>/dev/null || true; rm -rf "$prefix"; }
trap cleanup EXIT
# One server for every program (about 2.5 s saved on each start), and wine's own
# services started here, so that none of them holds the test runner's pipes open.
mkdir -p "$WINEPREFIX"
"$wineserver" -p
"$wine" wineboot -i >/dev/null 2>&1

ctest --test-dir "$build" -j2 --output-on-failure

echo "-- kestrel.exe --simulate --virtual-time --json read against the Linux build"
ninja -C "$linux_build" kestrel >/dev/null
diff <("$linux_build/src/cli/kestrel" --simulate --virtual-time --json read) \
     <("$wine" "$build/src/cli/kestrel.exe" --simulate --virtual-time --json read)
echo "identical"

echo "-- bench_dongle_road under wine"
"$wine" "$build/bench/bench_dongle_road.exe" 1
echo "-- Windows step: $(( $(date +%s) - started )) s"
