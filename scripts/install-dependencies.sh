#!/usr/bin/env bash
# Installs the Debian packages the project needs and the machine lacks, with
# apt-get (through sudo unless run as root). The one list of the project's
# packages: the README's commands and .ci/run both call this.
#
#   scripts/install-dependencies.sh [program|tests|ci]
#
#   program  what building phasediagram itself needs
#   tests    the program, the companions phasediagram-map and
#            phasediagram-plot, the Python module, the tests and the
#            benchmarks (the default)
#   ci       all of that, and the tools of .ci/run: valgrind, the sanitizers'
#            and fuzzers' clang, the Debian package tools, mandoc, pdftotext
set -euo pipefail

program=(g++ make cmake)
companions=(nlohmann-json3-dev libcli11-dev pkg-config libcairo2-dev fonts-dejavu-core libboost-dev)
tests=(libgtest-dev libgmock-dev libbenchmark-dev util-linux poppler-utils pybind11-dev python3-dev python3-numpy python3-pytest)
ci=(valgrind clang clang-format libclang-rt-14-dev dpkg-dev file mandoc)

case "${1:-tests}" in
  program) wanted=("${program[@]}") ;;
  tests) wanted=("${program[@]}" "${companions[@]}" "${tests[@]}") ;;
  ci) wanted=("${program[@]}" "${companions[@]}" "${tests[@]}" "${ci[@]}") ;;
  *) echo "usage: $0 [program|tests|ci]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
((${#missing[@]})) || exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: missing ${missing[*]}, and installing them needs root or sudo" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
