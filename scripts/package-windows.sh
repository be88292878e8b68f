#!/usr/bin/env bash
# Builds the Windows release zip kestrel-VERSION-windows-x64.zip: kestrel.exe (one
# self-contained program), the README's section for Windows users, and the licence
# texts of everything linked into it (the GCC runtime and C++ library, mingw-w64's C
# runtime and winpthreads, CLI11, nlohmann/json), taken from their Debian packages.
# Usage: scripts/package-windows.sh [BUILD_DIR [OUT_DIR]]   (build-windows/ and BUILD_DIR/package)
# Prints the zip's path on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
out=${2:-$build/package}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
ninja -C "$build" kestrel >/dev/null
version=$(sed -n 's/^project(kestrelwizard VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="kestrel-$version-windows-x64"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir="$stage/$name"
mkdir -p "$dir/licences"
x86_64-w64-mingw32-strip -o "$dir/kestrel.exe" "$build/src/cli/kestrel.exe"
# The README's Windows section, up to the next section.
awk '/^## Windows/ {on = 1} on && /^## / && !/^## Windows/ {exit} on' README.md > "$dir/README.md"
[ -s "$dir/README.md" ] || { echo "README.md has no '## Windows' section" >&2; exit 1; }
licence() { cp "/usr/share/doc/$1/copyright" "$dir/licences/$2"; }
licence gcc-mingw-w64-base gcc-runtime-and-libstdc++.txt
licence mingw-w64-common mingw-w64-crt-and-winpthreads.txt
licence libcli11-dev CLI11.txt
licence nlohmann-json3-dev nlohmann-json.txt

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/$name.zip"
(cd "$stage" && zip -qr -X "$out/$name.zip" "$name")
echo "$out/$name.zip"
