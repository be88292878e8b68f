#!/usr/bin/env bash
# Builds the Debian package kestrelwizard_VERSION_ARCH.deb with CPack: both programs,
# the desktop entry and icon, and the udev rule (reloaded on install).
# Usage: scripts/package-deb.sh [BUILD_DIR [OUT_DIR]]   (build/ and BUILD_DIR/package by default)
# Prints the package's path on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-$build/package}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
ninja -C "$build" kestrelwizard kestrel >/dev/null
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/kestrelwizard_*.deb
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
ls "$out"/kestrelwizard_*.deb
