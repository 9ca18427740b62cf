# Shared by run.sh and test.sh: build, a display, the environment.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

build_tree() {
    local dir=$1; shift
    cmake -S "$root" -B "$dir" "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
    shift $#
    build_targets "$dir"
}

# build_targets DIR [TARGET...]: builds quietly; shows the log when it fails.
build_targets() {
    local dir=$1; shift
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    if ! cmake --build "$dir" -j"$jobs" "${targets[@]}" >"$dir.build.log" 2>&1; then
        grep -E 'error|Error' "$dir.build.log" | head -50
        tail -30 "$dir.build.log"
        return 1
    fi
    grep -E 'warning:' "$dir.build.log" | sort -u | head -20 || true
}

# Starts Xvfb when there is no display; stops it when the script exits. At
# 96 dpi Qt's scale factor is 1, so windows have their forms' sizes in pixels.
ensure_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -dpi 96 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$fdfile" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$fdfile")"
    rm -f "$fdfile"
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
}

# QtWebEngine refuses to start as root with its sandbox on; only then is it off.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
