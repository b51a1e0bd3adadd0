#!/usr/bin/env bash
# Runs one fuzz target with its own libFuzzer flags.
#   run_fuzzer.sh BINARY OPTIONS_FILE WORKDIR [libFuzzer flags...]
# New inputs go to WORKDIR/corpus (the seeds are read beside it, never
# changed) and findings to WORKDIR/findings. A run given -runs starts from
# the seeds alone each time; any finding makes it fail.
set -euo pipefail
binary=$1 options_file=$2 workdir=$3
shift 3

flags=()
seeds=
while IFS= read -r line; do
  case "$line" in
    seeds=*) seeds=${line#seeds=} ;;
    ?*) flags+=("$line") ;;
  esac
done <"$options_file"

for arg in "$@"; do
  if [[ $arg == -runs=* ]]; then
    rm -rf "$workdir/corpus"
  fi
done
mkdir -p "$workdir/corpus" "$workdir/findings"

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$binary" "${flags[@]}" -artifact_prefix="$workdir/findings/" -print_final_stats=1 "$@" \
  "$workdir/corpus" "$seeds"
