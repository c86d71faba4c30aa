#!/usr/bin/env bash
# Runs one test with the environment every test gets: offscreen Qt, software
# Qt Quick, and fresh data, runtime and home folders that are removed afterwards.
set -u
tmp_root="${TMPDIR:-/tmp}"
# One run of the test in fresh folders, in a subshell so that nothing it exports outlives it.
run_once() (
    scratch=$(mktemp -d "$tmp_root/ls-test.XXXXXX")
    mkdir -p "$scratch/data" "$scratch/runtime" "$scratch/home" "$scratch/config" "$scratch/cache"
    chmod 0700 "$scratch/runtime"
    export XDG_DATA_HOME="$scratch/data"
    export XDG_RUNTIME_DIR="$scratch/runtime"
    export XDG_CONFIG_HOME="$scratch/config"
    export XDG_CACHE_HOME="$scratch/cache"
    export HOME="$scratch/home"
    export LS_TEST_SCRATCH="$scratch"
    # Single-instance marks and sockets live in the temporary folder; keep each test apart.
    export TMPDIR="$scratch"
    export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
    export QT_QUICK_BACKEND=software
    export QTWEBENGINE_DISABLE_SANDBOX=1
    # No session bus unless a test brings its own: with a display, libdbus would otherwise fork to
    # start one, and a child forked from a threaded, instrumented process can hang on a lock held
    # at the fork. An address nobody listens at fails at once, as no bus does.
    export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=$scratch/no-session-bus}"
    # Sanitizer builds: a report fails the test. Leaks are looked for except in tests that start
    # the web engine, whose own caches live until the process ends (LS_TEST_NO_LEAK_CHECK).
    # LS_TEST_ASAN_OPTIONS adds to the options below (a test that reads its stacks in full).
    sanitizers="$(cd "$(dirname "$0")/../tests/sanitizers" && pwd)"
    leaks=1
    [ -n "${LS_TEST_NO_LEAK_CHECK:-}" ] && leaks=0
    # Allocations are unwound quickly: Debian's Qt has no frame pointers, so such a stack stops at
    # the first Qt frame, and lsan-quick-unwind.supp adds what that takes. LS_TEST_ASAN_OPTIONS with
    # fast_unwind_on_malloc=0 unwinds them in full (a hundredfold slower where much is painted) and
    # lsan.supp alone holds.
    unwind=1
    case ":${LS_TEST_ASAN_OPTIONS:-}:" in *:fast_unwind_on_malloc=0:*) unwind=0 ;; esac
    leak_suppressions="$sanitizers/lsan.supp"
    if [ "$unwind" = 1 ]; then
        leak_suppressions="$scratch/lsan.supp"
        cat "$sanitizers/lsan.supp" "$sanitizers/lsan-quick-unwind.supp" >"$leak_suppressions"
    fi
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=$leaks:fast_unwind_on_malloc=$unwind:halt_on_error=1:detect_stack_use_after_return=0:check_initialization_order=1:strict_init_order=1:suppressions=$sanitizers/asan.supp}${LS_TEST_ASAN_OPTIONS:+:$LS_TEST_ASAN_OPTIONS}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$leak_suppressions:print_suppressions=0}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$sanitizers/ubsan.supp}"
    # Thread builds: accesses made inside libraries built without the sanitizer (Qt, GLib, Mesa)
    # are left out, as their locks are; lock-order reports show both stacks.
    export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$sanitizers/tsan.supp}"
    # What the test writes is kept as well, to tell the leak checker's own failure from a finding.
    { { "$@" 2>&1 1>&3 3>&- | tee "$errors" >&2 3>&-; exit "${PIPESTATUS[0]}"; } 3>&1 |
        tee "$output"; }
    rc=${PIPESTATUS[0]}
    rm -rf "$scratch"
    exit $rc
)

# Whether a failed run failed by the leak checker's own crash alone: the tracer that stops every
# thread to look crashed ("LeakSanitizer has encountered a fatal error"), which says nothing about
# the test, while the test's own checks all passed (QtTest's totals, each with 0 failed, and no
# FAIL!) and no sanitizer reported anything else. A test that prints no totals (a shell test,
# whose exit status is its verdict) never failed by the crash alone.
failed_by_tracer_alone() {
    local line totals=0
    grep -q "LeakSanitizer has encountered a fatal error" "$errors" || return 1
    while IFS= read -r line; do
        case "$line" in
        *"Sanitizer:"* | *"runtime error:"*) return 1 ;;
        "=="[0-9]*"==LeakSanitizer has encountered a fatal error"* | "=="[0-9]*"==HINT: "*) ;;
        "=="[0-9]*"=="*) return 1 ;;
        esac
    done <"$errors"
    while IFS= read -r line; do
        case "$line" in
        "FAIL!"* | *"Sanitizer:"* | *"runtime error:"*) return 1 ;;
        "Totals: "*" passed, 0 failed"*) totals=$((totals + 1)) ;;
        "Totals: "*) return 1 ;;
        esac
    done <"$output"
    [ "$totals" -gt 0 ]
}

errors=$(mktemp "$tmp_root/ls-test-errors.XXXXXX")
output=$(mktemp "$tmp_root/ls-test-output.XXXXXX")
run_once "$@"
rc=$?
# Only then is the test run once more, in fresh folders; any other failure stands.
if [ "$rc" != 0 ] && failed_by_tracer_alone; then
    echo "test-env: the leak checker itself failed (not a finding); the test runs once more" >&2
    run_once "$@"
    rc=$?
fi
rm -f "$errors" "$output"
exit $rc
