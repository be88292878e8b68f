#!/usr/bin/env bash
# Start-up of the real desktop program under Xvfb on the simulated devices: the time
# from starting the program to its main window shown, and its resident memory after
# reading the detector. Goals: under 0.5 s and under 80 MB.
# Usage: bench/startup.sh [RUNS]   (5 by default; KESTRELWIZARD=path picks the binary;
# KW_BENCH_STRICT=1 makes a missed goal fail the script)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
program=${KESTRELWIZARD:-build/src/app/kestrelwizard}
if [ ! -x "$program" ]; then
  echo "startup: $program is missing; build first" >&2
  exit 1
fi
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT

# One X server for every run, so its own start is not counted.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$runtime"' EXIT
for _ in $(seq 50); do
  xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.1
done

startups=()
memories=()
for run in $(seq "$runs"); do
  start_ms=$(date +%s%3N)
  out=$(DISPLAY=$display XDG_RUNTIME_DIR=$runtime "$program" --simulate --bench 2>/dev/null)
  shown_ms=$(sed -n 's/^shown_epoch_ms=//p' <<<"$out")
  rss_kb=$(sed -n 's/^rss_kb=//p' <<<"$out")
  if [ -z "$shown_ms" ] || [ -z "$rss_kb" ]; then
    echo "startup: run $run gave no figures:" >&2
    echo "$out" >&2
    exit 1
  fi
  startups+=($((shown_ms - start_ms)))
  memories+=("$rss_kb")
  printf 'run %d: shown after %d ms, %d kB resident after a read\n' "$run" "$((shown_ms - start_ms))" "$rss_kb"
done

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
startup=$(median "${startups[@]}")
memory=$(median "${memories[@]}")
printf 'median start-up to the main window: %d ms (goal < 500 ms)\n' "$startup"
awk -v kb="$memory" 'BEGIN { printf "median resident memory after a read: %.1f MB (goal < 80 MB)\n", kb / 1024 }'

if [ "${KW_BENCH_STRICT:-0}" = 1 ] && { [ "$startup" -ge 500 ] || [ "$memory" -ge $((80 * 1024)) ]; }; then
  echo "startup: a goal was missed" >&2
  exit 1
fi
