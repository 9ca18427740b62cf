#!/usr/bin/env bash
# The tile grid under load: phonegrid-demo with 16, 64 and 128 live tiles of
# simcloud's phones at the grid's own presets (tile scale 0), each phone's
# picture changing every frame. Prints one table: frames drawn per tile, the
# GUI thread's load, frames dropped by the sinks' gates and by the tiles, the
# time from a key press on the direct tile to its arrival at 1, 16 and 64
# synced phones (from the phones' input logs), and the client's own CPU and
# resident memory (simcloud not counted). Then the same at 128 tiles with
# LP_NUM_THREADS set by hand: Mesa's software renderer on the calling thread
# (0) and on Mesa's own pool of one thread per core (15); the client's
# default is 4.
#   bench/phonegrid_bench.sh [BUILD_DIR]      BENCH_SECONDS per run (default 30)
# With BASELINE=/path/to/an/older/phonegrid-demo each case runs REPEAT times
# (default 3) alternating between that program and this build's, so that both
# see the same machine load; compare the medians.
# Starts its own Xvfb (2560x1440, room for 128 tiles) when there is no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
demo=$build/tools/phonegrid-demo/phonegrid-demo
seconds=${BENCH_SECONDS:-30}
baseline=${BASELINE:-}
repeat=${REPEAT:-3}
[ -x "$demo" ] || { echo "build phonegrid-demo first: cmake --build $build --target phonegrid-demo" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 2560x1440x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    for _ in $(seq 50); do [ -s "$fdfile" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$fdfile")"
    rm -f "$fdfile"
fi

work=$(mktemp -d)
cd "$work"
ticks=$(getconf CLK_TCK)

# One run of PROGRAM with the demo's arguments; its table row gets two more
# cells: the client's CPU (user + system over its life up to the row, in % of
# one core) and its resident memory when it prints the row, i.e. with every
# tile still live after the measurement (MB; the last sample before it).
run_one() {
    local program=$1
    shift
    local out=$work/out.$$
    "$program" "$@" --measure "$seconds" --latency --size 2540x1400 >"$out" 2>/dev/null &
    local pid=$! rss=0 cpu=0 threads=0 start now=0 samples=$work/samples.$$
    start=$(date +%s.%N)
    : >"$samples"
    while kill -0 "$pid" 2>/dev/null; do
        if [ -r "/proc/$pid/status" ]; then
            local r c t
            r=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
            t=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
            c=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || true)
            if [ -n "$r" ] && [ -n "$c" ]; then
                rss=$r
                cpu=$c
                if [ "${t:-0}" -gt "$threads" ]; then threads=$t; fi
                now=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
                echo "$now $r" >>"$samples"
            fi
        fi
        # The row comes after the measurement, just before the tiles are torn down.
        grep -q '^| [0-9]' "$out" 2>/dev/null && break
        sleep 0.2
    done
    wait "$pid" || true
    # Resident memory over the last BENCH_SECONDS before the row (the
    # measurement and the key presses, every tile live): the median sample.
    local steady
    steady=$(awk -v end="$now" -v s="$seconds" '$1 >= end - s { print $2 }' "$samples" | sort -n |
        awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : 0 }')
    rm -f "$samples"
    local header=0
    for a in "$@"; do [ "$a" = --header ] && header=1; done
    if [ "$header" = 1 ]; then
        grep '^|' "$out" | head -n1 | sed 's/$/ client CPU | client RSS | client threads |/'
        grep '^|' "$out" | sed -n 2p | sed 's/$/---|---|---|/'
    fi
    grep '^|' "$out" | tail -n +$((header * 2 + 1)) |
        sed "s/\$/ $(awk -v c="$cpu" -v t="$ticks" -v s="$now" 'BEGIN { printf("%.0f %%", (s > 0 ? 100 * c / t / s : 0)) }') | $((rss / 1024)) MB | $threads |/"
    rm -f "$out"
    # This build's last figures per tile count, for the per-tile summary.
    if [ "$program" = "$demo" ]; then echo "$1 $steady $threads" >>"$work/sizes"; fi
}

# run [DEMO ARGS]: this build once, or alternately baseline and this build.
run() {
    if [ -z "$baseline" ]; then
        run_one "$demo" "$@"
        return
    fi
    local i first=("$@") plain=()
    for a in "$@"; do [ "$a" != --header ] && plain+=("$a"); done
    for i in $(seq "$repeat"); do
        echo "| baseline, run $i |"
        run_one "$baseline" "${first[@]}"
        first=("${plain[@]}")
        echo "| this build, run $i |"
        run_one "$demo" "${plain[@]}"
    done
}

echo "Default environment, $seconds s a run:"
run 16 --header
run 64
run 128
# What each tile past the first 16 adds (this build's last run of each size):
# resident memory (median of the run's last BENCH_SECONDS) and the most threads.
awk '{ rss[$1] = $2; thr[$1] = $3 }
     END { if ((16 in rss) && (128 in rss))
               printf("Per added tile, 16 -> 128 tiles: %.2f MB resident, %.2f threads\n",
                      (rss[128] - rss[16]) / 1024 / 112, (thr[128] - thr[16]) / 112) }' "$work/sizes"
echo
echo "LP_NUM_THREADS=0 and LP_NUM_THREADS=15 set by hand, $seconds s a run:"
LP_NUM_THREADS=0 run 128 --header
LP_NUM_THREADS=15 run 128
rm -rf "$work"
