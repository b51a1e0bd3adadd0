#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ (the core and the
# targets only, no window code). Expects the packages of scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -f build-fuzz/build.ninja ]]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_FUZZ=ON
fi
cmake --build build-fuzz
