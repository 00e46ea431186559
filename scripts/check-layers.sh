#!/usr/bin/env bash
# Checks that every folder's sources include only the folders beneath it:
# the program's wing never reaches into the companions', physics never into
# a file format's writer or a program's front end. Prints each include that
# breaks the order and exits 1 if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [program/os]=""
  [program/textio]="os"
  [program/numeric]="os"
  [program/model]="numeric os"
  [program/driver]="model numeric textio os"
  [companions/files]=""
  [companions/results]="files"
  [companions/tdb]="files"
  [companions/equilibrium]="tdb"
  [companions/map_files]="equilibrium tdb results"
  [companions/cli]="equilibrium tdb results files map_files textio"
  [companions/map]="cli equilibrium tdb results files map_files textio"
  [companions/plot]="cli equilibrium tdb results files map_files"
  [python/src]="cli equilibrium tdb results files map_files map plot textio"
)

status=0
for folder in program/* companions/* python/src; do
  [ -d "$folder" ] || continue
  if [[ ! -v allowed[$folder] ]]; then
    echo "$folder: not in the layer table of $0" >&2
    status=1
    continue
  fi
  own=$(basename "$folder")
  while IFS=: read -r file line text; do
    used=$(sed -E 's/^#include "([a-z_]+)\/.*/\1/' <<<"$text")
    [ "$used" = "$own" ] && continue
    if [[ " ${allowed[$folder]} " != *" $used "* ]]; then
      echo "$file:$line: $folder may not include $used/" >&2
      status=1
    fi
  done < <(grep -rnE '^#include "[a-z_]+/' "$folder" --include='*.h' --include='*.cpp' | sed -E 's/^([^:]+):([0-9]+):/\1:\2:/')
done
exit $status
