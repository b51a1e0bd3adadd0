#!/usr/bin/env bash
# Runs one fuzz target at length:
#   bash scripts/fuzz.sh TARGET SECONDS
# Its corpus grows in fuzz-runs/TARGET/corpus (kept from run to run, the
# seeds read beside it) and what it finds lands in fuzz-runs/TARGET/findings;
# the run's log is fuzz-runs/TARGET/last.log. Without arguments, lists the
# targets. A finding ends the run with its report and a non-zero status;
# reproduce it with: build-fuzz/fuzz/TARGET_fuzz FILE
set -euo pipefail
cd "$(dirname "$0")/.."
TAVRIN_PACKAGES_ONLY=1 bash scripts/setup.sh
bash scripts/build_fuzz.sh >/dev/null

targets=$(cd build-fuzz/fuzz && ls ./*.options | sed 's|^\./||; s|\.options$||')
if [[ $# -ne 2 ]] || ! grep -qx -- "$1" <<<"$targets" || ! [[ $2 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 TARGET SECONDS" >&2
  echo "targets:" $targets >&2
  exit 2
fi
target=$1 seconds=$2
workdir=fuzz-runs/$target
mkdir -p "$workdir"
bash fuzz/run_fuzzer.sh "build-fuzz/fuzz/${target}_fuzz" "build-fuzz/fuzz/$target.options" "$workdir" \
  -max_total_time="$seconds" 2>&1 | tee "$workdir/last.log"
