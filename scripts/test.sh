#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#
# On a machine of four cores or more the tests are built and run under AddressSanitizer and
# UndefinedBehaviorSanitizer (folder build-sanitize), and the plain build (folder build) holds
# only what scripts/run.sh starts. With fewer cores the instrumented build alone would take
# about an hour, so everything is built and tested plain. LS_SANITIZE chooses instead:
# LS_SANITIZE=address,undefined always instruments, LS_SANITIZE= (empty) never does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${LS_BUILD_DIR:-$root/build}"
jobs=$(nproc)
sanitize="${LS_SANITIZE-auto}"
if [ "$sanitize" = auto ]; then
    sanitize=
    [ "$jobs" -ge 4 ] && sanitize=address,undefined
fi

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${LS_BUILD_TYPE:-Debug}" \
    -DLS_BUILD_BENCHMARKS=OFF
if [ -z "$sanitize" ]; then
    cmake --build "$build" --parallel "$jobs"
    tests="$build"
else
    echo "Tests built and run under -fsanitize=$sanitize"
    cmake --build "$build" --target ls_run_targets --parallel "$jobs"
    tests="${LS_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
    cmake -S "$root" -B "$tests" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLS_BUILD_BENCHMARKS=OFF \
        -DLS_SANITIZE="$sanitize"
    cmake --build "$tests" --parallel "$jobs"
fi
cd "$tests"
# Each test has its own time limit (longer in a sanitizer build).
ctest --output-on-failure --parallel "$jobs"
