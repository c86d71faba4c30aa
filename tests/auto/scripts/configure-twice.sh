#!/usr/bin/env bash
# Configures a fresh build folder twice. The second configure must rewrite no file the build
# reads: a newer time stamp on a generated resource relinks the client and every program that
# links it. Only CMake's own bookkeeping may change.
set -euo pipefail
source_dir=$1
cmake_command=$2
build="${LS_TEST_SCRATCH:-$(mktemp -d)}/configure-twice"

configure() {
    "$cmake_command" -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DLS_BUILD_BENCHMARKS=OFF >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
}

stamps() {
    (cd "$build" && find . -type f ! -path '*/CMakeFiles/*' ! -name build.ninja \
        ! -name compile_commands.json ! -name CMakeCache.txt ! -name .ninja_log \
        ! -name .ninja_deps -printf '%T@ %p\n' | sort -k2)
}

configure
first=$(stamps)
# Time stamps must be able to differ between the two runs.
sleep 1.1
configure
second=$(stamps)

if [ "$first" != "$second" ]; then
    echo "The second configure rewrote:"
    diff <(echo "$first") <(echo "$second") | sed -n 's/^> [0-9.]* /  /p'
    exit 1
fi
echo "The second configure rewrote nothing ($(echo "$first" | wc -l) files checked)."
