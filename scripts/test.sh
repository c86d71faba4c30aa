#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#
# LS_SANITIZE=address,undefined builds the tests (and everything they use) under
# AddressSanitizer and UndefinedBehaviorSanitizer in a folder of their own (build-sanitize) and
# runs them there; the plain build (folder build) then holds what scripts/run.sh starts and the
# tests labelled "timing", which run there as well: the instrumented build gives CPU-bound work
# more time, the plain build checks their bounds at their own values.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${LS_BUILD_DIR:-$root/build}"

# Processors this run may use: a CPU quota of its control group bounds what nproc counts.
processors() {
    local count quota period
    count=$(nproc)
    if read -r quota period 2>/dev/null </sys/fs/cgroup/cpu.max && [ "$quota" != max ]; then
        :
    elif read -r quota 2>/dev/null </sys/fs/cgroup/cpu/cpu.cfs_quota_us && [ "$quota" -gt 0 ] &&
        read -r period 2>/dev/null </sys/fs/cgroup/cpu/cpu.cfs_period_us; then
        :
    else
        quota=
    fi
    if [ -n "$quota" ] && [ "$period" -gt 0 ] && ((quota / period < count)); then
        count=$((quota / period))
    fi
    echo $((count > 0 ? count : 1))
}
# LS_JOBS: fewer, on a machine shared with other work.
jobs="${LS_JOBS:-$(processors)}"
sanitize="${LS_SANITIZE:-}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${LS_BUILD_TYPE:-Debug}" \
    -DLS_BUILD_BENCHMARKS=OFF
if [ -z "$sanitize" ]; then
    cmake --build "$build" --parallel "$jobs"
    tests="$build"
else
    echo "Tests built and run under -fsanitize=$sanitize"
    cmake --build "$build" --target ls_run_targets ls_timing_tests --parallel "$jobs"
    tests="${LS_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
    cmake -S "$root" -B "$tests" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLS_BUILD_BENCHMARKS=OFF \
        -DLS_SANITIZE="$sanitize"
    cmake --build "$tests" --parallel "$jobs"
fi
cd "$tests"
# Each test has its own time limit (longer in a sanitizer build). Most of a test's time is spent
# waiting for events and timers, so twice as many tests as processors keep them busy.
# Tests labelled timing measure the work they bound, so they run one at a time after the
# others: in the plain build after everything else; after an instrumented run, in the plain
# build again at their own bounds.
status=0
# What failed, told again at the very end where a short tail of the output still shows it: each
# failed test by name, with its failed checks and their places and what a sanitizer or a fatal
# message said, or the last lines of its output where none of those shows.
failures=$(mktemp)
trap 'rm -f "$failures"' EXIT
remember_failures() {
    local log=Testing/Temporary/LastTest.log
    [ -f "$log" ] || return 0
    awk '
        function flush(   i) {
            print "-- " name
            if (found != "") { printf "%s", found; return }
            for (i = (n > 12 ? n - 12 : 0); i < n; ++i) print last[i % 12]
        }
        /^[0-9]+\/[0-9]+ Test: /{ name = $3; inside = 0; found = ""; n = 0; failed = 0; stack = 0; next }
        /^<end of output>$/{ inside = 0; next }
        /^Test Failed\.|^Test (time out|timed out)|\*\*\*(Exception|Timeout)/{ if (name != "") flush(); name = ""; next }
        /^Test Passed\./{ name = ""; next }
        !inside && /^Output:$/{ inside = 1; getline; next }
        !inside { next }
        failed && /^   Loc: /{ found = found $0 "\n" }
        stack > 0 { --stack; found = found $0 "\n" }
        { failed = 0; last[n++ % 12] = $0 }
        /^(FAIL!  : |QFATAL : )|runtime error: /{ found = found $0 "\n"; failed = 1 }
        /ERROR: [A-Za-z]+Sanitizer|Sanitizer has encountered a fatal error/{ found = found $0 "\n"; stack = 10 }
    ' "$log" >>"$failures"
}
if [ -z "$sanitize" ]; then
    ctest -LE timing --output-on-failure --parallel $((jobs * 2)) || { status=$?; remember_failures; }
else
    ctest --output-on-failure --parallel $((jobs * 2)) || { status=$?; remember_failures; }
    cd "$build"
fi
echo "Tests labelled timing, in the plain build, one at a time"
ctest -L timing --output-on-failure || { status=$?; remember_failures; }
if [ -s "$failures" ]; then
    echo "What failed:"
    head -n 40 "$failures"
fi
exit "$status"
