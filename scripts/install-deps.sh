#!/usr/bin/env bash
# Installs everything the build, the program and the test suite need on Debian 12.
# The one list of packages: the README's commands and CI both go through here.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git ccache
  clang libclang-rt-dev                       # libFuzzer targets and sanitizer runtimes
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-translations-l10n                       # the toolkit's own dialogs and buttons in Polish
  libhidapi-dev libhidapi-hidraw0 libudev-dev
  umockdev libumockdev-dev
  nlohmann-json3-dev libcli11-dev
  libsqlite3-dev                              # the detector history
  qt6-charts-dev libqt6opengl6-dev            # the history window's chart (Qt Charts needs the OpenGL module)
  poppler-utils                               # the report tests read the PDFs back (pdftotext)
  xvfb xauth x11-utils imagemagick fonts-dejavu-core
  lintian                                     # checks the Debian package in CI
  locales                                     # pl_PL.UTF-8 for the locale tests
  g++-mingw-w64-x86-64-posix wine64 zip       # kestrel.exe: cross build, tests under wine, the zip
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# The production log's locale test formats numbers under a Polish (decimal comma) locale.
if ! locale -a 2>/dev/null | grep -qi '^pl_PL\.utf-\?8$'; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO localedef -i pl_PL -f UTF-8 pl_PL.UTF-8
fi
