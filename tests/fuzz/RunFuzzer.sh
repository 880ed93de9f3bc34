#!/usr/bin/env bash
# Runs one fuzz target: every seed once, then a bounded search.
# Usage: RunFuzzer.sh FUZZER SEED_DIR WORK_DIR
# TALVO_FUZZ_SECONDS sets the search time (default 20; 0 runs the seeds only).
set -euo pipefail
fuzzer="$1"
seeds="$2"
work="$3"
seconds="${TALVO_FUZZ_SECONDS:-20}"

mkdir -p "$work/corpus" "$work/artifacts"
"$fuzzer" -runs=0 -timeout=25 -artifact_prefix="$work/artifacts/" "$seeds"
if [ "$seconds" -gt 0 ]; then
    # New inputs go to the work corpus, never into the seed folder.
    "$fuzzer" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
fi
