#!/usr/bin/env bash
# Builds Tavrin and runs every test: the fuzz targets' smoke runs
# (build-fuzz/), then the test suite (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build_fuzz.sh
status=0
(cd build-fuzz && ctest --output-on-failure -j "$(nproc)") || status=1
(cd build && ctest --output-on-failure -j "$(nproc)") || status=1
exit "$status"
