#!/usr/bin/env bash
# Builds Tavrin, makes its Debian package, build/tavrin_VERSION_amd64.deb, and
# checks it with lintian: an error or a warning fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --build build --target package_contents
cd build
cpack -G DEB
lintian --fail-on error,warning tavrin_*.deb
