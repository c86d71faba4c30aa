#!/usr/bin/env bash
# Builds in Release and runs every benchmark; each compares our code with a
# baseline measured in the same run. Not part of CI.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${LS_BENCH_BUILD_DIR:-$root/build-bench}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLS_BUILD_BENCHMARKS=ON
cmake --build "$build" --parallel "$(nproc)"
for bench in "$build"/bench/*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" "$@"
done
