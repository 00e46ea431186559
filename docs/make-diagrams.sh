#!/bin/sh
# Redraws the pictures in docs/ from the answer files in examples/: each
# example's stable diagram is computed by phasediagram-map and drawn by
# phasediagram-plot with its phases named and every field labelled, in K and
# mole fraction, and for the examples that stand for a real alloy once more in
# °C and wt% (docs/<example>-celsius-wt.png). For the intermediate-phase
# example the program's own rows are drawn over its map as well
# (docs/intermediate-phase-rows.png) and the row check's summary is printed.
# For the lead-tin example, the worked example's teaching figure (an alloy of
# 40 wt% Sn at 200 °C: docs/pb-sn-teach-200c.png) and the solidification of
# 10 wt% Sn, Scheil against equilibrium (docs/pb-sn-scheil-10wt.png). Last, a
# lecture's figures of Pb-Sn (docs/lecture-*.png), a crowded real diagram,
# Al-Mg of COST507 (docs/crowded-al-mg.png), and two assessed binaries of the
# public corpus (docs/corpus-*.png).
#
#   docs/make-diagrams.sh [BUILD_FOLDER]      default: build
#
# The build folder must hold phasediagram, phasediagram-map and
# phasediagram-plot, e.g. after
#   cmake -S . -B build && cmake --build build -j2
#
# The program seeds its restarts from the clock unless given a seed; the rows
# are computed with --seed 43200 (noon), so that a second run redraws the same
# files byte for byte.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
program="$build/phasediagram"
map="$build/phasediagram-map"
plot="$build/phasediagram-plot"

for tool in "$program" "$map" "$plot"; do
  if [ ! -x "$tool" ]; then
    echo "make-diagrams: $tool is missing; build first: cmake -S . -B build && cmake --build build -j2" >&2
    exit 1
  fi
done

# name|phase names|components|molar masses (g/mol) of a real alloy, or empty|title
examples='
ideal-lens|L,solid|A,B||Ideal lens: liquid and solid, both ideal
cu-ni-lens|L,fcc|Cu,Ni|63.546,58.693|Cu-Ni-like lens: continuous solid solution
pb-sn-eutectic|L,(Pb),(Sn)|Pb,Sn|207.2,118.71|Pb-Sn-like eutectic
ag-pt-peritectic|L,(Ag),(Pt)|Ag,Pt|107.87,195.08|Ag-Pt-like peritectic
gap-in-fcc|L,fcc|Cu,Ni|63.546,58.693|Cu-Ni-like: miscibility gap in the fcc solid solution
intermediate-phase|L,(A),(B),g|A,B||Intermediate phase g
one-fcc-eutectic|L,fcc|Ag,Cu|107.87,63.546|Ag-Cu-like eutectic of one fcc phase with a gap
'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "$examples" | while IFS='|' read -r name names components masses title; do
  [ -n "$name" ] || continue
  answers="$repo/examples/$name.txt"
  if [ ! -f "$answers" ]; then
    echo "make-diagrams: $answers is missing; skipped" >&2
    continue
  fi
  "$map" "$answers" --names "$names" --json "$work/$name.json"
  "$plot" "$work/$name.json" -o "$repo/docs/$name.png" --components "$components" --title "$title"
  echo "docs/$name.png"
  if [ -n "$masses" ]; then
    "$plot" "$work/$name.json" -o "$repo/docs/$name-celsius-wt.png" --components "$components" \
      --celsius --wt --masses "$masses" --title "$title"
    echo "docs/$name-celsius-wt.png"
  fi
done

name=intermediate-phase
if [ -f "$repo/examples/$name.txt" ]; then
  mkdir "$work/rows"
  (cd "$work/rows" && "$program" --seed 43200 <"$repo/examples/$name.txt" >/dev/null)
  "$map" "$repo/examples/$name.txt" --names 'L,(A),(B),g' --json "$work/$name.json"
  "$plot" "$work/$name.json" --rows "$work/rows/data.txt" -o "$repo/docs/$name-rows.png" --components A,B \
    --title "Intermediate phase g: the program's rows over the map"
  echo "docs/$name-rows.png"
  echo "row check of $name:"
  "$map" "$repo/examples/$name.txt" --check "$work/rows/data.txt" | tail -n 5 || true
fi

name=pb-sn-eutectic
if [ -f "$repo/examples/$name.txt" ]; then
  "$map" "$repo/examples/$name.txt" --names 'L,(Pb),(Sn)' --json "$work/$name.json"
  "$plot" "$work/$name.json" --teach 200 -o "$repo/docs/pb-sn-teach-200c.png" --components Pb,Sn \
    --celsius --wt --masses 207.2,118.71
  echo "docs/pb-sn-teach-200c.png"
  "$plot" "$work/$name.json" --scheil 10 -o "$repo/docs/pb-sn-scheil-10wt.png" --components Pb,Sn \
    --celsius --wt --masses 207.2,118.71
  echo "docs/pb-sn-scheil-10wt.png"
fi

# The databases in examples/databases/: each binary mapped over its default
# range, drawn in °C and wt% with the masses the map carries.
# file|elements|title
databases='
pbsn|PB,SN|Pb-Sn from its assessed database
alzn_mey|AL,ZN|Al-Zn from its assessed database
cumg|CU,MG|Cu-Mg from its assessed database
'
echo "$databases" | while IFS='|' read -r name elements title; do
  [ -n "$name" ] || continue
  "$map" "$repo/examples/databases/$name.tdb" --elements "$elements" --json "$work/$name.json"
  "$plot" "$work/$name.json" -o "$repo/docs/database-$name.png" --celsius --wt --title "$title"
  echo "docs/database-$name.png"
done

# A lecture's figures: Pb-Sn under the names a lecture gives its phases, on a
# projector's page.
labels='--label FCC_A1=α --label BCT_A5=β --label LIQUID=L'
# shellcheck disable=SC2086 # the labels are several words on purpose
"$plot" "$work/pbsn.json" $labels --celsius --wt --style slide --title "Pb–Sn" -o "$repo/docs/lecture-1-diagram.png"
echo "docs/lecture-1-diagram.png"
# shellcheck disable=SC2086
"$plot" "$work/pbsn.json" $labels --celsius --wt --style slide --teach 150 --size 1280x1400 \
  -o "$repo/docs/lecture-2-teach.png"
echo "docs/lecture-2-teach.png"

# A crowded real diagram, from the public databases beside the project where
# they are: Al-Mg of COST507, which leaves out its ordered B2 phase (status 3).
cost507="$repo/../shared/tdb/corpus/COST507.tdb"
if [ -f "$cost507" ]; then
  "$map" "$cost507" --elements AL,MG --json "$work/al-mg.json" || [ $? -eq 3 ]
  "$plot" "$work/al-mg.json" --celsius -o "$repo/docs/crowded-al-mg.png" --title "Al-Mg from COST507"
  echo "docs/crowded-al-mg.png"
fi

# Assessed binaries of the public corpus that map completely, beside the
# published key temperatures in the README: Fe-C shown up to cementite.
# file|elements|plot options|title|picture
corpus_binaries='
cfe_broshe.tdb|FE,C|--xrange 0:7 --trange 400:1700|Fe-C from its assessed database|corpus-fe-c
crtiv_ghosh.tdb|TI,V||Ti-V from its assessed database|corpus-ti-v
'
corpus="$repo/../shared/tdb/corpus"
if [ -d "$corpus" ]; then
  echo "$corpus_binaries" | while IFS='|' read -r file elements options title picture; do
    [ -n "$file" ] || continue
    "$map" "$corpus/$file" --elements "$elements" --json "$work/$picture.json"
    # shellcheck disable=SC2086 # the options are several words on purpose
    "$plot" "$work/$picture.json" $options --celsius --wt -o "$repo/docs/$picture.png" --title "$title"
    echo "docs/$picture.png"
  done
fi
