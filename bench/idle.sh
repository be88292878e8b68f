#!/usr/bin/env bash
# The desktop program left alone on the simulated devices under Xvfb, with its
# connection monitor running: how often its threads wake up (voluntary and involuntary
# context switches of every thread, per second) and how much of a core it uses, over
# SECONDS after it settled. Goals: under 50 wake-ups a second and under 0.5 % of a
# core, with the monitor still making its passes (each pass paints the lamps bright
# and dark once, so about two passes a second keep them blinking at their rate).
# Usage: bench/idle.sh [SECONDS]   (30 by default; KESTRELWIZARD=path picks the binary;
# KW_BENCH_STRICT=1 makes a missed goal fail the script)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
settle=3
program=${KESTRELWIZARD:-build/src/app/kestrelwizard}
if [ ! -x "$program" ]; then
  echo "idle: $program is missing; build first" >&2
  exit 1
fi
work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.1
done

DISPLAY=$display XDG_RUNTIME_DIR=$work "$program" --simulate --debug-log "$work/debug.log" >/dev/null 2>&1 &
pid=$!
pids+=("$pid")
sleep "$settle"
if ! kill -0 "$pid" 2>/dev/null; then
  echo "idle: the program ended during start-up" >&2
  exit 1
fi

# Context switches of all the program's threads, CPU ticks, and monitor passes so far
# (each pass asks the detector who it is once: one "msp430 get info" line).
switches() {
  cat /proc/"$pid"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}
# Nanoseconds on a CPU of every thread (the scheduler's own count: the 10 ms ticks of
# /proc/PID/stat are too coarse for a fraction of a percent).
cpu_ns() { cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%d\n", n }'; }
passes() { grep -c 'msp430 get info' "$work/debug.log" || true; }

s0=$(switches); t0=$(cpu_ns); p0=$(passes); start_ns=$(date +%s%N)
sleep "$seconds"
s1=$(switches); t1=$(cpu_ns); p1=$(passes); end_ns=$(date +%s%N)

awk -v s="$((s1 - s0))" -v t="$((t1 - t0))" -v p="$((p1 - p0))" -v ns="$((end_ns - start_ns))" \
    -v strict="${KW_BENCH_STRICT:-0}" 'BEGIN {
  secs = ns / 1e9
  wakeups = s / secs; cpu = 100 * t / 1e9 / secs; rate = p / secs
  printf "over %.1f s idle: %.1f wake-ups/s (goal < 50), %.2f %% of a core (goal < 0.5 %%), %.2f monitor passes/s (lamps blink at about 2/s)\n",
         secs, wakeups, cpu, rate
  missed = wakeups >= 50 || cpu >= 0.5 || rate < 1.5
  if (missed) print "idle: a goal was missed" > "/dev/stderr"
  exit (strict && missed) ? 1 : 0
}'
