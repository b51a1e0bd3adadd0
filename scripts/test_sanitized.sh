#!/usr/bin/env bash
# Builds Tavrin with AddressSanitizer and UndefinedBehaviorSanitizer into a
# folder of its own and runs every test there; any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
TAVRIN_PACKAGES_ONLY=1 bash scripts/setup.sh
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_SANITIZE=ON
cmake --build build-sanitize
export ASAN_OPTIONS="abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-sanitize
ctest --output-on-failure -j "$(nproc)"
