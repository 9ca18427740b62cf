#!/usr/bin/env bash
# Installs what is missing, checks the formatting of the tracked C++ sources,
# builds with warnings as errors, and runs every test (the non-GUI ones again
# under AddressSanitizer and UBSan).
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
cd "$root"

"$root/scripts/install-deps.sh"

status=0
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git -C "$root" ls-files '*.cpp' '*.h')
    if [ ${#sources[@]} -gt 0 ] && ! clang-format --dry-run --Werror "${sources[@]}"; then
        echo "Formatting differs from .clang-format: run clang-format -i on the files above." >&2
        status=1
    fi
else
    echo "Not a git work tree: the format check needs the list of tracked files; skipped." >&2
fi

build_tree "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLOUD_WERROR=ON
ensure_display

# The sanitizer build of the non-GUI tests, the fuzzing build and the fuzz
# runs (each harness for a fixed number of inputs, scripts/fuzz.sh) go on
# while the main tests run: those mostly wait on sockets, timers and windows,
# and this side job runs at the lowest priority, one step after the other
# (memory).
mapfile -t nongui < <(ctest --test-dir "$root/build" -N -L nongui | sed -n 's/^ *Test *#[0-9]*: *//p')
side_job() {
    if [ ${#nongui[@]} -gt 0 ]; then
        cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCLOUD_SANITIZE=ON -DCLOUD_WERROR=ON \
            >"$root/build-asan.configure.log" 2>&1 || { cat "$root/build-asan.configure.log"; return 1; }
        build_targets "$root/build-asan" nongui_tests || return 1
        touch "$root/build-asan/nongui-built"
    fi
    "$root/scripts/fuzz.sh"
}
rm -f "$root/build-asan/nongui-built"
(
    renice -n 19 -p "$BASHPID" >/dev/null
    side_job
) >"$root/build-side.log" 2>&1 &
side=$!

ctest --test-dir "$root/build" --output-on-failure -j"$jobs" || status=1

# The same non-GUI tests under the sanitizers, once their build is there:
# leaks are checked (system libraries' own are suppressed, with full stacks
# so that a suppression names the library), and undefined behaviour stops a test.
while [ ! -e "$root/build-asan/nongui-built" ] && kill -0 "$side" 2>/dev/null; do
    sleep 1
done
if [ -e "$root/build-asan/nongui-built" ]; then
    ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
        LSAN_OPTIONS=suppressions="$root/tests/lsan-system.supp":print_suppressions=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" -L nongui || status=1
fi

# The side job's own words: build warnings or errors, then the fuzz runs.
wait "$side" || status=1
cat "$root/build-side.log"
exit $status
