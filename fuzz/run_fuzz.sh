#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given number of seconds each, starting from the
# seed inputs in fuzz/corpus/<target>/ and the inputs earlier runs kept. A finding fails the run;
# its input is kept in <build>/fuzz-findings/<target>/ to be turned into a test case.
# With a seed the run is the same on every machine (a slower one walks a prefix of it), so a
# test run cannot fail on a finding that a sound change did not bring; without one, each run
# explores anew.
#   fuzz/run_fuzz.sh <build folder> <seconds per target> [seed]
set -euo pipefail
build=$1
seconds=$2
seed=()
if [ -n "${3:-}" ]; then
    seed=(-seed="$3")
fi
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for target in "$build"/fuzz/*_fuzz; do
    name=$(basename "$target")
    corpus="$build/fuzz-corpus/$name"
    findings="$build/fuzz-findings/$name"
    log="$build/fuzz-findings/$name.log"
    mkdir -p "$corpus" "$findings"
    inputs=("$corpus")
    if [ -d "$root/fuzz/corpus/$name" ]; then
        inputs+=("$root/fuzz/corpus/$name")
    fi
    if "$target" "${seed[@]}" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" "${inputs[@]}" >"$log" 2>&1; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
        printf '%-24s %12s runs in %s s\n' "$name" "$runs" "$seconds"
    else
        echo "$name: FINDING (input kept in $findings/, log in $log)"
        tail -n 40 "$log"
        status=1
    fi
done
exit $status
