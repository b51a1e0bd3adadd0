#!/usr/bin/env bash
# Builds Tavrin and starts it from its self-contained folder build/tavrin_linux.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec build/tavrin_linux/tavrin_linux
