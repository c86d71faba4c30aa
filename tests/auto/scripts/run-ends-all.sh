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
    local pid name
    for pid in $(pgrep -f "^$programs/marlo_classroom"); do
        name=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
        case "$name" in "$programs"/marlo_classroom*) ;; *) continue ;; esac
        grep -qz "^LS_RUN_ID=$1\." "/proc/$pid/environ" 2>/dev/null && echo "$pid ${name##*/}"
    done
}

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    while ((SECONDS < deadline)); do
        "$@" && return 0
        sleep 0.2
    done
    "$@"
}

# One trial run, stopped with Ctrl+C once the client runs ($1: "uploader" when its log
# uploader must be running at that moment too).
stopped_run() {
    # Ctrl+C reaches the terminal's whole foreground group: the run gets a process group of
    # its own.
    set -m
    LS_BUILD_DIR="$build" bash "$source_dir/scripts/run.sh" noCheckUpdate=1 >"$log" 2>&1 &
    run=$!
    set +m
    # (The list is taken whole first: a grep that ends at its first match would fail the
    # pipe.)
    client_runs() { [[ $'\n'$(marked "$run")$'\n' == *" marlo_classroom"$'\n'* ]]; }
    uploader_runs() { [[ $'\n'$(marked "$run")$'\n' == *" marlo_classroom_loguploader"$'\n'* ]]; }
    if ! wait_for 150 client_runs || { [ "${1:-}" = uploader ] && ! wait_for 60 uploader_runs; }; then
        echo "The run did not start the client${1:+ and its log uploader}:"
        marked "$run"
        cat "$log"
        kill -INT -- "-$run" 2>/dev/null
        exit 1
    fi
    kill -INT -- "-$run"
    if ! wait_for 60 eval '! kill -0 "$run" 2>/dev/null'; then
        echo "The run did not end on Ctrl+C."
        kill -KILL -- "-$run" 2>/dev/null
    fi
    wait "$run" 2>/dev/null
    nothing_left() { [ -z "$(marked "$run")" ]; }
    if ! wait_for 10 nothing_left; then
        echo "Left running after Ctrl+C:"
        marked "$run"
        marked "$run" | while read -r pid _; do kill -KILL "$pid" 2>/dev/null; done
        exit 1
    fi
}

# A start with nothing to upload: the log uploader ends at once.
stopped_run
# One that finds the log of an earlier class waiting uploads it, for a few seconds at this size,
# and the run is stopped meanwhile (the local service keeps the file under its name).
records="$XDG_DATA_HOME/Veltro/log/upload_info"
earlier="$LS_TEST_SCRATCH/earlier-class.txt"
truncate -s 96M "$earlier"
mkdir -p "${records%/*}"
if ! sqlite3 "$records" "create table if not exists LogUploadRecord_v2(id INTEGER PRIMARY KEY
        autoincrement, logType varchar, createTime varchar, platform varchar, key varchar,
        v1 varchar, v2 varchar, uid varchar, userName varchar, userPhoneNum varchar,
        system varchar, version varchar, model varchar, filePath varchar, flag integer);
    insert into LogUploadRecord_v2 (logType, createTime, platform, key, v1, v2, uid, userName,
        userPhoneNum, system, version, model, filePath, flag) values ('15',
        '2026-01-01 08:00:00', 'mac', '', '', '', '10001', '', '13800000001', 'Debian', '',
        'x86_64', '$earlier', 1)"; then
    echo "Could not record a log waiting for upload in $records"
    exit 1
fi
stopped_run uploader
echo "Ctrl+C ended the run and everything it started."
