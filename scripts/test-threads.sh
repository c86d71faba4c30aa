#!/usr/bin/env bash
# Builds the tests that run threads of our own (CTest label "threads") with ThreadSanitizer in
# a build folder of their own, and runs them. A race or lock-order report fails its test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${LS_TSAN_BUILD_DIR:-$root/build-tsan}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLS_SANITIZE=thread \
    -DLS_BUILD_BENCHMARKS=OFF
jobs="${LS_JOBS:-$(nproc)}"
cmake --build "$build" --target ls_thread_tests --parallel "$jobs"
# Each test runs several instrumented threads, and some measure how long the GUI thread stalls:
# half as many tests as cores at a time.
tests=$(( jobs / 2 > 0 ? jobs / 2 : 1 ))
cd "$build"
run=()
# The sanitizer's memory layout needs addresses with at most 28 random bits; a kernel that
# randomises more runs the tests without address randomisation.
bits=$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)
if [ "$bits" -gt 28 ]; then
    run=(setarch "$(uname -m)" -R)
fi
"${run[@]}" ctest -L threads --output-on-failure --parallel "$tests"
