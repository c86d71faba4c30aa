#!/usr/bin/env bash
# Stops a trial run (scripts/run.sh) with Ctrl+C soon after the client started, while the log
# uploader the client starts in a session of its own still runs, and then finds no program of
# the bundle left that the run started.
set -uo pipefail
source_dir=$1
build=$2
programs="$build/Veltro/Contents/MacOS"
log="${LS_TEST_SCRATCH:-$(mktemp -d)}/run.log"

# The trial run takes the local service's fixed ports: another run on this machine holds them.
for port in 18080 18669; do
    if (true 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        echo "Port $port is taken: a trial run is going on here; skipped."
        exit 77
    fi
done

# The programs carrying the run's mark ($1: the pid of run.sh), as "pid name" lines.
marked() {
    local exe pid name
    for exe in /proc/[0-9]*/exe; do
        pid=${exe#/proc/}
        pid=${pid%/exe}
        name=$(readlink "$exe" 2>/dev/null) || continue
        case "$name" in "$programs"/marlo_classroom*) ;; *) continue ;; esac
        grep -qz "^LS_RUN_ID=$1\." "/proc/$pid/environ" 2>/dev/null && echo "$pid ${name##*/}"
    done
}

wait_for() {
    local tries=$1
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# Ctrl+C reaches the terminal's whole foreground group: the run gets a process group of its own.
set -m
LS_BUILD_DIR="$build" bash "$source_dir/scripts/run.sh" noCheckUpdate=1 >"$log" 2>&1 &
run=$!
set +m

uploader_runs() { marked "$run" | grep -q " marlo_classroom_loguploader$"; }
client_runs() { marked "$run" | grep -q " marlo_classroom$"; }
if ! wait_for 900 uploader_runs || ! wait_for 300 client_runs; then
    echo "The run did not start the client and its log uploader:"
    marked "$run"
    cat "$log"
    kill -INT -- "-$run" 2>/dev/null
    exit 1
fi

kill -INT -- "-$run"
if ! wait_for 300 eval '! kill -0 "$run" 2>/dev/null'; then
    echo "The run did not end on Ctrl+C."
    kill -KILL -- "-$run" 2>/dev/null
fi
wait "$run" 2>/dev/null
nothing_left() { [ -z "$(marked "$run")" ]; }
if ! wait_for 50 nothing_left; then
    echo "Left running after Ctrl+C:"
    marked "$run"
    marked "$run" | while read -r pid _; do kill -KILL "$pid" 2>/dev/null; done
    exit 1
fi
echo "Ctrl+C ended the run and everything it started."
