#!/usr/bin/env bash
# Builds Tavrin with sanitizers into a folder of its own and runs every test
# there; any report fails the run.
#   bash scripts/test_sanitized.sh          AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/)
#   bash scripts/test_sanitized.sh thread   ThreadSanitizer (build-tsan/)
set -euo pipefail
cd "$(dirname "$0")/.."
TAVRIN_PACKAGES_ONLY=1 bash scripts/setup.sh
case "${1:-address}" in
  address)
    build=build-sanitize
    option=-DTAVRIN_SANITIZE=ON
    export ASAN_OPTIONS="abort_on_error=1:detect_stack_use_after_return=1:strict_init_order=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ;;
  thread)
    build=build-tsan
    option=-DTAVRIN_SANITIZE_THREAD=ON
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
    ;;
  *)
    echo "usage: $0 [address|thread]" >&2
    exit 2
    ;;
esac
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$option"
cmake --build "$build"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
