#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, and runs the whole suite:
# the normal build, then once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# the runner tests under ThreadSanitizer, and the fuzz targets briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== include graph: no cycle, every folder includes only those below it"
bash scripts/include-graph.sh

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

if [ "${KW_QUICK:-0}" = 1 ]; then exit 0; fi

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKW_SANITIZE=address,undefined \
      -DKW_BUILD_BENCH=OFF >/dev/null
ninja -C build-asan -j"$jobs"
ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

if [ -f scripts/test-extra.sh ]; then
  bash scripts/test-extra.sh
fi
