#!/usr/bin/env bash
# Builds Tavrin and makes its Debian package, build/tavrin_VERSION_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd build
cpack -G DEB
