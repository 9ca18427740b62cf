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

ctest --test-dir "$root/build" --output-on-failure -j"$jobs" || status=1

# The same non-GUI tests under the sanitizers.
mapfile -t nongui < <(ctest --test-dir "$root/build" -N -L nongui | sed -n 's/^ *Test *#[0-9]*: *//p')
if [ ${#nongui[@]} -gt 0 ]; then
    cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCLOUD_SANITIZE=ON -DCLOUD_WERROR=ON >"$root/build-asan.configure.log" 2>&1
    build_targets "$root/build-asan" "${nongui[@]}"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" -L nongui || status=1
fi

# The libFuzzer harnesses, each for a fixed number of inputs (scripts/fuzz.sh).
"$root/scripts/fuzz.sh" || status=1
exit $status
