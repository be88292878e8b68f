#!/usr/bin/env bash
# Called at the end of scripts/test.sh: the runner tests under ThreadSanitizer, the
# pictures of the main window's pages from the real program under Xvfb, the Debian
# package (built from build/, listed, checked by lintian), a brief run of the
# fuzz targets, and the Windows build of the core and kestrel under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== ThreadSanitizer: the background runner"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKW_SANITIZE=thread -DKW_BUILD_GUI=ON \
      -DKW_BUILD_BENCH=OFF -DKW_UMOCKDEV_TESTS=OFF >/dev/null
ninja -C build-tsan -j"$jobs" kw_runner_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/widgets/tsan.supp" \
  build-tsan/tests/widgets/kw_runner_tests

echo "== the desktop program under Xvfb: a picture of each page"
shots=$(mktemp -d)
package=$(mktemp -d)
trap 'rm -rf "$shots" "$package"' EXIT
unset QT_QPA_PLATFORM # the real X11 platform this time
bash scripts/screenshots.sh "$shots"
export QT_QPA_PLATFORM=offscreen

echo "== the Debian package"
deb=$(bash scripts/package-deb.sh build "$package" | tail -1)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
lintian --fail-on error "$deb"

if [ -f scripts/fuzz-smoke.sh ]; then
  echo "== fuzz targets, briefly"
  FUZZ_SECONDS=${FUZZ_SECONDS:-10} bash scripts/fuzz-smoke.sh
fi

echo "== Windows: kestrel.exe and the core tests, cross-built, under wine"
bash scripts/test-windows.sh build-windows build
