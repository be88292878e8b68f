#!/usr/bin/env bash
# Prints which folder of src/ includes which (with the number of includes), and fails
# when the arrows form a cycle or one points up the layers below: a window including
# the main window, the core including a window, two windows including each other.
# Each line of layers is one layer, lowest first; an arrow may only point to a lower
# layer. A new folder goes into the layer it belongs to.
set -euo pipefail
cd "$(dirname "$0")/../src"

layers="platform
hid
memory sim
config sim/direct
production
history
report history/without_sqlite
cli widgets
panel loopmodule production_ui history_ui
app"

declare -A rank
n=0
while read -r line; do
  for folder in $line; do rank[$folder]=$n; done
  n=$((n + 1))
done <<<"$layers"

# "from to" for every quoted include of a file under src/, one line per include.
edges=$(grep -rE --include='*.cpp' --include='*.hpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+/[^"]+"' . |
  sed -E 's#^\./(.*)/[^/:]+:[[:space:]]*\#[[:space:]]*include[[:space:]]+"([^"]+)/[^/"]+".*#\1 \2#' |
  while read -r from to; do
    if [ -d "$to" ] && [ "$from" != "$to" ]; then echo "$from $to"; fi
  done | sort || true)

status=0
echo "include graph of src/ (folder -> folder, includes):"
uniq -c <<<"$edges" | while read -r count from to; do echo "  $from -> $to ($count)"; done

for folder in $(find . -name '*.[ch]pp' -printf '%h\n' | sed 's#^\./##' | sort -u); do
  if [ -z "${rank[$folder]+x}" ]; then
    echo "FAIL: src/$folder is in no layer of scripts/include-graph.sh" >&2
    status=1
  fi
done

while read -r from to; do
  if [ -z "$from" ] || [ -z "${rank[$from]+x}" ] || [ -z "${rank[$to]+x}" ]; then continue; fi
  if [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
    echo "FAIL: src/$from includes src/$to, which is not below it:" >&2
    (cd .. && grep -rnE "#[[:space:]]*include[[:space:]]+\"$to/[^/\"]+\"" "src/$from" --include='*.[ch]pp' | sed 's/^/  /' >&2)
    status=1
  fi
done < <(uniq <<<"$edges")

loops=$(mktemp)
trap 'rm -f "$loops"' EXIT
if ! uniq <<<"$edges" | tsort >/dev/null 2>"$loops"; then
  echo "FAIL: the folders include each other in a cycle:" >&2
  sed 's/^/  /' "$loops" >&2
  status=1
fi

if [ "$status" = 0 ]; then
  echo "ok: no cycle, every arrow points down"
fi
exit "$status"
