#!/usr/bin/env bash
# Sets everything up, builds, and starts the desktop program with the given arguments
# (use --simulate on a machine without the devices).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build
if [ -x build/src/app/kestrelwizard ]; then
  exec build/src/app/kestrelwizard "$@"
fi
# Until the desktop program is built, show a read of the simulated detector.
exec build/src/cli/kestrel --virtual-time "$@" read
