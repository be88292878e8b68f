#!/usr/bin/env bash
# Pictures of the main window's three pages, taken by the real program on the simulated
# devices under Xvfb (it reads the detector, then saves each page with the toolkit's grab).
# Usage: scripts/screenshots.sh [FOLDER]   (docs/ by default; CI writes to a scratch folder)
# Fails when the program cannot start, a picture comes out empty, or a text is cut: the
# program itself checks every label and button of every window it pictures, and of the
# main window's pages at sizes from its minimum up, against its geometry ("CUT ...").
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs}
program=${KESTRELWIZARD:-build/src/app/kestrelwizard}
if [ ! -x "$program" ]; then
  echo "screenshots: $program is missing; build first (cmake, ninja)" >&2
  exit 1
fi
mkdir -p "$out"
# A private runtime folder: the single-instance lock of a real session is never touched.
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT

pages=(page-1-address page-2-configuration page-3-advanced)
for page in "${pages[@]}"; do rm -f "$out/$page.png"; done

# As on a technician's Polish desktop: the toolkit's file dialog then gives dates and
# sizes in Polish as well (the toolkit's own locale data; no system locale is needed).
env -u LC_ALL -u LC_TIME -u LC_NUMERIC -u LC_MESSAGES LANG=pl_PL.UTF-8 XDG_RUNTIME_DIR="$runtime" timeout 120 \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --simulate --screenshot "$out" >"$runtime/out.txt" 2>&1 || {
  if grep -q '^CUT ' "$runtime/out.txt"; then
    echo "screenshots: texts that do not fit where they are shown:" >&2
    grep '^CUT ' "$runtime/out.txt" >&2
  else
    echo "screenshots: the program failed:" >&2
    cat "$runtime/out.txt" >&2
  fi
  exit 1
}
if grep -qiE '^(qt\.|QWidget|QObject|QPainter|This plugin)|warning' "$runtime/out.txt"; then
  echo "screenshots: the toolkit warned:" >&2
  cat "$runtime/out.txt" >&2
  exit 1
fi

# check_picture FILE [NEWER_THAN]: FILE was written (after NEWER_THAN, when given) and
# shows something; prints its size and colour count.
check_picture() {
  local file=$1 newer=${2:-}
  if [ ! -s "$file" ] || { [ -n "$newer" ] && [ -z "$(find "$file" -newer "$newer")" ]; }; then
    echo "screenshots: $file was not written" >&2
    exit 1
  fi
  # An empty or unpainted window has a handful of colours; a page with text has hundreds.
  local colours
  colours=$(identify -format '%k' "$file")
  if [ "$colours" -lt 64 ]; then
    echo "screenshots: $file looks empty ($colours colours)" >&2
    exit 1
  fi
  echo "$file  $(identify -format '%wx%h' "$file")  $colours colours"
}

for page in "${pages[@]}"; do
  check_picture "$out/$page.png"
done

# The panel connection window at work (connected to the simulated panel, an address
# chosen), the loop-module window after reading the module, and the production window
# at work (opened by "Prod..." with the runner in production mode, after a few passes
# over the simulated detector), saved by the same run after the pages (so older than
# the first page means left over from an earlier run).
for window in panel loop-module production; do
  check_picture "$out/$window.png" "$out/page-1-address.png"
done

# The main window at its minimum size (530 x 500) on the advanced page, the advanced
# page scrolled to its end, the file dialog of "Odczytaj z pliku...", and a read through
# the panel with the time left beside the progress bar (the panel window beside it).
for picture in minimum-size page-3-advanced-end file-dialog panel-read; do
  check_picture "$out/$picture.png" "$out/page-1-address.png"
done
