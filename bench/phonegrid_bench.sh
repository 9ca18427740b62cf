#!/usr/bin/env bash
# The tile grid under load: phonegrid-demo with 16, 64 and 128 live tiles of
# simcloud's phones at the grid's own presets (tile scale 0), each phone's
# picture changing every frame. Prints one table: frames drawn per tile, the
# GUI thread's load, frames dropped by the sinks' gates and by the tiles, and
# the time from a key press on the direct tile to its arrival at 1, 16 and 64
# synced phones (from the phones' input logs). Then the same at 64 and 128
# tiles with Mesa's software renderer kept on the calling thread.
#   bench/phonegrid_bench.sh [BUILD_DIR]      BENCH_SECONDS per run (default 30)
# Starts its own Xvfb (2560x1440, room for 128 tiles) when there is no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
demo=$build/tools/phonegrid-demo/phonegrid-demo
seconds=${BENCH_SECONDS:-30}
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
run() {
    "$demo" "$@" --measure "$seconds" --latency --size 2540x1400 2>/dev/null | grep '^|'
}

echo "Mesa defaults, $seconds s a run:"
run 16 --header
run 64
run 128
echo
echo "LP_NUM_THREADS=0 (software rendering on the calling thread), $seconds s a run:"
LP_NUM_THREADS=0 run 64 --header
LP_NUM_THREADS=0 run 128
rm -rf "$work"
