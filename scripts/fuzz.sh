#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz (clang, -DCLOUD_FUZZ=ON) in
# build-fuzz/ and runs each over its corpus in tests/fuzz/corpus/<name>.
#
#   scripts/fuzz.sh               each harness for a fixed number of inputs with
#                                 a fixed seed (about 30 s each, side by side;
#                                 what test.sh runs)
#   FUZZ_SECONDS=600 scripts/fuzz.sh [name...]
#                                 each for that long with a fresh seed, new inputs
#                                 kept in build-fuzz/corpus/<name>
#
# A crash leaves its input as build-fuzz/crash-*; replay it with
# build-fuzz/tests/fuzz/fuzz_<name> <file>.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$root"

# name:inputs:stacks, about 30 s each on the development VM. Every harness
# checks for leaks; the one suppression (tests/fuzz/lsan.supp) is Qt 5.15's
# own: QJsonDocument::fromJson leaks 144 bytes on a duplicate key holding an
# object, which is Qt's to mend. Qt is built without frame pointers, so a
# harness with Qt's JSON parser in its path records full allocation stacks
# ("full"; slower, hence fewer inputs) for the suppression to see that call.
# Undefined behaviour stops a harness (the tree is built not to recover).
harnesses=(swplay_receive:300000:fast cloud_reply:500000:full settings_arrays:7000:full wsnotice:50000:full
    clipdata:200000:fast device_replies:400000:full applist:300000:full handover:1500000:fast)
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# Harnesses side by side; FUZZ_JOBS caps them on a shared machine.
fuzz_jobs=${FUZZ_JOBS:-$jobs}

dir="$root/build-fuzz"
mkdir -p "$dir"
build_tree_only() {
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DCLOUD_FUZZ=ON >"$dir.configure.log" 2>&1 ||
        { cat "$dir.configure.log"; return 1; }
}
build_tree_only
build_targets "$dir" fuzzers

wanted=("$@")
# One harness: its own output folder and log; the status file says how it ended.
run_one() {
    local name=$1 runs=$2 stacks=$3 out limits fast=1
    # New inputs go to a folder of their own; the corpus in the tree stays as it is.
    if [ -n "${FUZZ_SECONDS:-}" ]; then
        out="$dir/corpus/$name"
        limits=(-max_total_time="$FUZZ_SECONDS")
    else
        out=$(mktemp -d)
        limits=(-runs="$runs" -seed=1)
    fi
    [ "$stacks" = full ] && fast=0
    mkdir -p "$out"
    echo "fuzz_$name: ${limits[*]}" >"$dir/fuzz_$name.log"
    if (cd "$dir" && ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=$fast" "$dir/tests/fuzz/fuzz_$name" "${limits[@]}" -max_len=65536 \
        -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=0 "$out" "$root/tests/fuzz/corpus/$name" \
        >>"$dir/fuzz_$name.log" 2>&1); then
        echo 0 >"$dir/fuzz_$name.status"
    else
        echo 1 >"$dir/fuzz_$name.status"
    fi
    [ -z "${FUZZ_SECONDS:-}" ] && rm -rf "$out"
    return 0
}

# The harnesses run side by side, at most one per core; each keeps its fixed
# count of inputs and its seed, so a run finds what a run in series would.
selected=()
for h in "${harnesses[@]}"; do
    name=${h%%:*}
    if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " =~ " $name " ]]; then
        continue
    fi
    selected+=("$h")
done
running=0
for h in "${selected[@]}"; do
    IFS=: read -r name runs stacks <<<"$h"
    rm -f "$dir/fuzz_$name.status"
    if [ "$running" -ge "$fuzz_jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    run_one "$name" "$runs" "$stacks" &
    running=$((running + 1))
done
wait

# Reports in the order of the list; a failing harness shows the end of its log.
status=0
for h in "${selected[@]}"; do
    name=${h%%:*}
    head -n1 "$dir/fuzz_$name.log"
    if [ "$(cat "$dir/fuzz_$name.status" 2>/dev/null)" != 0 ]; then
        tail -60 "$dir/fuzz_$name.log"
        status=1
    else
        grep -E '^Done' "$dir/fuzz_$name.log" || true
    fi
done
exit $status
