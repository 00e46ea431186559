#!/bin/sh
# Redraws docs/<example>.png, the phase diagram of every answer file in
# examples/: each example runs in a fresh temporary folder, its data.txt is
# drawn with phasediagram-plot, and the SVG is rendered to PNG with
# rsvg-convert (Debian package librsvg2-bin; a documentation tool only, the
# build and the tests do not need it).
#
#   docs/make-diagrams.sh [BUILD_FOLDER]      default: build
#
# The build folder must hold phasediagram and phasediagram-plot, e.g. after
#   cmake -S . -B build && cmake --build build -j2
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
program="$build/phasediagram"
plot="$build/phasediagram-plot"

for tool in "$program" "$plot"; do
  if [ ! -x "$tool" ]; then
    echo "make-diagrams: $tool is missing; build first: cmake -S . -B build && cmake --build build -j2" >&2
    exit 1
  fi
done
if ! command -v rsvg-convert >/dev/null 2>&1; then
  echo "make-diagrams: rsvg-convert is missing; install it with: apt-get install librsvg2-bin" >&2
  exit 1
fi

title_of() {
  case "$1" in
    ideal-lens) echo "Ideal lens: liquid and solid, both ideal" ;;
    cu-ni-lens) echo "Cu-Ni-like lens: continuous solid solution" ;;
    pb-sn-eutectic) echo "Pb-Sn-like eutectic" ;;
    ag-pt-peritectic) echo "Ag-Pt-like peritectic" ;;
    *) echo "$1" ;;
  esac
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for answers in "$repo"/examples/*.txt; do
  name=$(basename "$answers" .txt)
  mkdir "$work/$name"
  (cd "$work/$name" && "$program" <"$answers" >/dev/null)
  "$plot" "$work/$name/data.txt" -o "$work/$name/$name.svg" --title "$(title_of "$name")"
  rsvg-convert "$work/$name/$name.svg" -o "$repo/docs/$name.png"
  echo "docs/$name.png"
done
