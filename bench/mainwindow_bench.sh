#!/usr/bin/env bash
# Runs bench/mainwindow_bench (the whole client against simcloud's 64 phones)
# on a private Xvfb, RUNS times (default 1), and prints its table each time.
#   bench/mainwindow_bench.sh [BUILD_DIR]     BENCH_IDLE_SECONDS (default 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program=$build/bench/mainwindow_bench
[ -x "$program" ] || { echo "build it first: cmake --build $build --target mainwindow_bench" >&2; exit 1; }

# A display of its own: the window is shown maximised, and other programs on a shared one would disturb it.
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$fdfile"' EXIT
for _ in $(seq 50); do [ -s "$fdfile" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$fdfile")"
# QtWebEngine refuses its sandbox as root.
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

for _ in $(seq "${RUNS:-1}"); do
    "$program" 2>/dev/null
done
