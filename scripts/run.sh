#!/usr/bin/env bash
# Builds Tavrin and starts it from its self-contained folder build/tavrin_linux.
# Only the program, its companion tool and their files are built; the tests
# and benchmarks are built by scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh tavrin_linux tavrin_inspect
exec build/tavrin_linux/tavrin_linux
