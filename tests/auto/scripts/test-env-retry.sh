#!/usr/bin/env bash
# scripts/test-env.sh runs a failed test once more only when the leak checker's own tracer crashed
# and nothing else went wrong. Fake tests print what real ones do and fail on their first run
# only, so a second run would turn each failure into a pass. In a build with the leak checker, a
# real test ($2) whose checks pass is run under strace the first time, where the checker's tracer
# cannot work: the genuine crash.
set -uo pipefail
source_dir=$1
probe=${2:-}
work="${LS_TEST_SCRATCH:-$(mktemp -d)}/retry"
mkdir -p "$work"

tracer_crash='Tracer caught signal 11: addr=0x0 pc=0x7f3a4c1b2d10 sp=0x7f3a3bffec80
==4242==LeakSanitizer has encountered a fatal error.
==4242==HINT: For debugging, try setting environment variable LSAN_OPTIONS=verbosity=1:log_threads=1
==4242==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)'
passed='Totals: 3 passed, 0 failed, 1 skipped, 0 blacklisted, 812ms'

# The fake test: $1 its folder, holding "out" and "err" (printed by a failing run), "again" (how
# many runs fail: the first, or every one) and "runs", which counts its runs.
cat >"$work/fake-test.sh" <<'EOF'
#!/usr/bin/env bash
dir=$1
runs=$(($(cat "$dir/runs" 2>/dev/null || echo 0) + 1))
echo "$runs" >"$dir/runs"
if [ "$runs" = 1 ] || [ "$(cat "$dir/again")" = every ]; then
    cat "$dir/out"
    cat "$dir/err" >&2
    exit 1
fi
echo "Totals: 3 passed, 0 failed, 1 skipped, 0 blacklisted, 790ms"
exit 0
EOF

failures=0
# $1 name, $2 standard output, $3 error output of a failing run, $4 which runs fail ("first" or
# "every"), $5 the exit status test-env must give (0 or "failed"), $6 the number of runs.
check() {
    local dir="$work/$1" rc=0 runs
    mkdir -p "$dir"
    printf '%s\n' "$2" >"$dir/out"
    printf '%s\n' "$3" >"$dir/err"
    echo "$4" >"$dir/again"
    bash "$source_dir/scripts/test-env.sh" bash "$work/fake-test.sh" "$dir" >"$dir/log" 2>&1 ||
        rc=$?
    runs=$(cat "$dir/runs")
    if { [ "$5" = 0 ] && [ "$rc" != 0 ]; } || { [ "$5" = failed ] && [ "$rc" = 0 ]; } ||
        [ "$runs" != "$6" ]; then
        echo "FAIL: $1: exit status $rc after $runs run(s); expected ${5} after $6"
        sed 's/^/    /' "$dir/log"
        failures=$((failures + 1))
    else
        echo "ok: $1"
    fi
}

# A real failure of the test's own checks stands, whatever else crashed.
check qtest_failed "FAIL!  : tst_fake::second() 'ok' returned FALSE. ()
Totals: 3 passed, 1 failed, 0 skipped, 0 blacklisted, 901ms" "$tracer_crash" first failed 1
# A program that ran several tests, one of which failed.
check one_of_two_failed "$passed
Totals: 1 passed, 1 failed, 0 skipped, 0 blacklisted, 12ms" "$tracer_crash" first failed 1
# A shell test that failed and printed the log of a sanitized helper whose tracer crashed.
check helper_output "The run did not end on Ctrl+C:" "$tracer_crash" first failed 1
# Checks passed, but a sanitizer reported something besides the crash.
check ubsan_finding "$passed" "client/Foo.cpp:12:5: runtime error: signed integer overflow
$tracer_crash" first failed 1
check asan_finding "$passed" "==4243==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020
SUMMARY: AddressSanitizer: heap-use-after-free client/Foo.cpp:12
$tracer_crash" first failed 1
check tsan_finding "$passed" "WARNING: ThreadSanitizer: data race (pid=4242)
$tracer_crash" first failed 1
# Any other failure without totals: a crash, an abort.
check no_totals "QFATAL : tst_fake::first() ASSERT failure" "$tracer_crash" first failed 1
# The tracer's crash alone: the test runs once more, and that run decides.
check tracer_alone "$passed" "$tracer_crash" first 0 2
check tracer_alone_twice "$passed" "$tracer_crash" every failed 2

cases=9
if [ -n "$probe" ]; then
    cases=10
    dir="$work/genuine_tracer_crash"
    mkdir -p "$dir"
    cat >"$dir/under-strace-once.sh" <<'EOF'
#!/usr/bin/env bash
runs=$(($(cat "$1/runs" 2>/dev/null || echo 0) + 1))
echo "$runs" >"$1/runs"
if [ "$runs" = 1 ]; then
    exec strace -f -o /dev/null "$2"
fi
exec "$2"
EOF
    rc=0
    bash "$source_dir/scripts/test-env.sh" bash "$dir/under-strace-once.sh" "$dir" "$probe" \
        >"$dir/log" 2>&1 || rc=$?
    runs=$(cat "$dir/runs")
    if [ "$rc" != 0 ] || [ "$runs" != 2 ] ||
        ! grep -q "LeakSanitizer has encountered a fatal error" "$dir/log"; then
        echo "FAIL: genuine_tracer_crash: exit status $rc after $runs run(s); expected 0 after 2"
        sed 's/^/    /' "$dir/log"
        failures=$((failures + 1))
    else
        echo "ok: genuine_tracer_crash"
    fi
fi

if [ "$failures" != 0 ]; then
    echo "$failures of $cases cases failed"
    exit 1
fi
echo "All $cases cases as expected."
