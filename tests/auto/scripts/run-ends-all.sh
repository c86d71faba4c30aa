#!/usr/bin/env bash
# Stops a trial run (scripts/run.sh) with Ctrl+C soon after the client started, while the log
# uploader the client starts in a session of its own still runs, and then finds no program of
# the bundle left that the run started; the same through a symbolic link to the checkout with a
# relative build folder. An updater whose own file an update replaces while it runs keeps the run
# going, and Ctrl+C ends it too. The upload token key never shows on a command line, and the log
# uploader and the updater write what they say to their log files, not to the run's terminal.
# The installation file with the key and the run's keyring are the owner's alone.
set -uo pipefail
source_dir=$1
build=$2
programs="$build/Veltro/Contents/MacOS"
log="${LS_TEST_SCRATCH:-$(mktemp -d)}/run.log"

# The trial runs' local service listens on ports of its own (LS_HTTP_PORT, LS_PUSH_PORT,
# LS_ROOM_PORT), so that a trial run or another run of this test on the machine does not meet
# it: three that no socket uses now, below the range the system hands out to sockets that ask
# for any port (other tests' servers and every outgoing connection), picked at random.
pick_ports() {
    local low high first last span used=() file sl address port picked=()
    read -r low high </proc/sys/net/ipv4/ip_local_port_range
    first=10000 last=$((low - 1))
    if ((last - first < 1000)); then
        first=$((high + 1)) last=65535
        ((last - first >= 1000)) || first=1024
    fi
    span=$((last - first + 1))
    for file in /proc/net/tcp /proc/net/tcp6; do
        [ -r "$file" ] || continue
        while read -r sl address _; do
            [ "$sl" != sl ] || continue
            used[$((16#${address##*:}))]=1
        done <"$file"
    done
    while ((${#picked[@]} < 3)); do
        port=$((first + (RANDOM * 32768 + RANDOM) % span))
        [ -z "${used[$port]:-}" ] || continue
        used[$port]=1
        picked+=("$port")
    done
    export LS_HTTP_PORT=${picked[0]} LS_PUSH_PORT=${picked[1]} LS_ROOM_PORT=${picked[2]}
}
pick_ports

# A process's program reads as its resolved path, also when the file is gone ("... (deleted)").
programs_resolved=$(cd "$programs" && pwd -P)
# The programs of the bundle carrying the run's mark ($1: the pid of run.sh), as "pid name" lines.
marked() {
    local file pid name
    for file in $(grep -lzs "^LS_RUN_ID=$1\." /proc/[0-9]*/environ); do
        pid=${file#/proc/}
        pid=${pid%/environ}
        name=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
        case "$name" in "$programs_resolved"/*) echo "$pid ${name##*/}" ;; esac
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

# Whatever fails, nothing of a run is left behind, and the updater's file is in its place.
run=
updater="$programs/marlo_classroom_updater"
aside=
cleanup() {
    if [ -n "$run" ] && kill -0 "$run" 2>/dev/null; then
        kill -INT -- "-$run" 2>/dev/null
        sleep 2
        kill -KILL -- "-$run" 2>/dev/null
    fi
    [ -z "$run" ] || marked "$run" | while read -r pid _; do kill -KILL "$pid" 2>/dev/null; done
    [ -z "$aside" ] || [ ! -e "$aside" ] || [ -e "$updater" ] || mv "$aside" "$updater"
}
trap cleanup EXIT

# Whether the run's programs include one named $2 ($1: the pid of run.sh). (The list is taken
# whole first: a grep that ends at its first match would fail the pipe.)
runs_program() { [[ $'\n'$(marked "$1")$'\n' == *" $2"$'\n'* ]]; }

# Starts a trial run in a process group of its own, as a terminal's foreground group is, so that
# Ctrl+C reaches all of it; "$@" is the command, run.sh's environment set before it. When another
# program took one of the ports since they were picked, that run ends and one on other ports
# takes its place.
ports_taken() {
    grep -q -e "^Port [0-9]* is taken" -e "^Cannot listen on" -e "^Cannot serve the rooms on" "$log"
}
service_settled() {
    grep -q "^Classes' rooms on" "$log" || ports_taken || ! kill -0 "$run" 2>/dev/null
}
start_run() {
    local attempt
    for attempt in 1 2 3; do
        set -m
        "$@" >"$log" 2>&1 &
        run=$!
        set +m
        wait_for 150 service_settled
        ports_taken || return
        echo "The service's ports were taken ($(grep -m1 -e "^Port" -e "^Cannot" "$log")):" \
            "picking others."
        kill -INT -- "-$run" 2>/dev/null
        wait_for 60 eval '! kill -0 "$run" 2>/dev/null' || kill -KILL -- "-$run" 2>/dev/null
        wait "$run" 2>/dev/null
        marked "$run" | while read -r pid _; do kill -KILL "$pid" 2>/dev/null; done
        pick_ports
    done
}

# The upload token key of the run's installation file may not appear on any command line.
key_hidden() {
    local key line
    while IFS= read -r line; do
        case "$line" in UPLOAD_TOKEN_KEY=*) key=${line#UPLOAD_TOKEN_KEY=} ;; esac
    done <"$build/Veltro/Contents/Resources/hosts.ini"
    # (From a file: on grep's own command line the key would find grep.)
    printf '%s\n' "${key:-}" >"$LS_TEST_SCRATCH/key"
    if [ -z "${key:-}" ] || grep -lasF -f "$LS_TEST_SCRATCH/key" /proc/[0-9]*/cmdline; then
        echo "The upload token key is on the command line of the processes above (or missing)."
        return 1
    fi
    if grep -q "is not set: the file store refuses" "$log"; then
        echo "The local service did not get the upload token key."
        return 1
    fi
}

# The files that hold a secret are their owner's alone: the installation file with the upload
# token key, in a folder only its owner may enter, and the run's keyring with its password.
mode_is() {
    local mode
    mode=$(stat -c %a "$2") || return 1
    [ "$mode" = "$1" ] || { echo "$2 has mode $mode, not $1."; return 1; }
}
secrets_private() {
    local resources="$build/Veltro/Contents/Resources" keyring="$build/run-keyring"
    mode_is 700 "$resources" && mode_is 600 "$resources/hosts.ini" || return 1
    [ -d "$keyring" ] || return 0
    mode_is 700 "$keyring" && mode_is 600 "$keyring/password"
}

# The log files of the log uploader and the updater.
helper_logs=("$XDG_DATA_HOME/Veltro/log/marlo_classroom_loguploader.log"
    "$XDG_DATA_HOME/Veltro/log/marlo_classroom_updater.log")
# None of what they wrote to their logs is on the run's terminal.
helpers_quiet() {
    local file message said=0
    for file in "${helper_logs[@]}"; do
        [ -f "$file" ] || continue
        # A line's text follows its time, level, source location and process id.
        while IFS= read -r message; do
            [ "${#message}" -ge 8 ] || continue
            if grep -qF -- "$message" "$log"; then
                echo "On the terminal: $message"
                said=1
            fi
        done < <(sed -e 's/\r$//' -e 's/^[^[]*\[[A-Z]*\]:\(File:([^)]*) Line:([0-9]*)  \)\{0,1\}\[[0-9]*\] //' "$file")
    done
    return "$said"
}

# Ctrl+C to the run, which must end with everything it started.
stop_run() {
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
        exit 1
    fi
    helpers_quiet || exit 1
}

# One trial run, stopped with Ctrl+C once the client runs ($1: "uploader" when its log uploader
# must be running at that moment too; the rest: the command that starts the run).
stopped_run() {
    local uploader=$1
    shift
    start_run "$@"
    if ! wait_for 150 runs_program "$run" marlo_classroom ||
        { [ "$uploader" = uploader ] &&
            ! wait_for 60 runs_program "$run" marlo_classroom_loguploader; }; then
        echo "The run did not start the client${uploader:+ and its log uploader}:"
        marked "$run"
        cat "$log"
        exit 1
    fi
    key_hidden || exit 1
    secrets_private || exit 1
    stop_run
}

# The log of an earlier class waiting for upload, so that the next run's log uploader sends it,
# for a few seconds at this size ($1: a name for the file). The local service keeps the file under
# its name.
records="$XDG_DATA_HOME/Veltro/log/upload_info"
earlier_log() {
    local earlier="$LS_TEST_SCRATCH/$1.txt"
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
}

# A start with nothing to upload: the log uploader ends at once. Without a session bus, as on a
# machine set up by install-deps.sh alone: the run makes its own, with its keyring.
echo "A run with nothing to upload"
stopped_run "" env -u DBUS_SESSION_BUS_ADDRESS LS_BUILD_DIR="$build" \
    bash "$source_dir/scripts/run.sh" noCheckUpdate=1
# One that finds the log of an earlier class waiting uploads it, and is stopped meanwhile.
earlier_log earlier-class
echo "A run whose log uploader sends a large log"
stopped_run uploader env LS_BUILD_DIR="$build" bash "$source_dir/scripts/run.sh" noCheckUpdate=1
# The same, with the checkout reached through a symbolic link and the build folder given
# relative to it.
link="$LS_TEST_SCRATCH/checkout"
ln -s "$source_dir" "$link"
earlier_log another-class
relative=$(realpath --relative-to="$source_dir" "$build")
cd "$link"
echo "The same through a symbolic link to the checkout, with the build folder $relative"
stopped_run uploader env LS_BUILD_DIR="$relative" bash scripts/run.sh noCheckUpdate=1
cd - >/dev/null

# The update flow: the client finds the demo update, starts the updater and ends. An update that
# replaces the updater's own file moves it aside and removes it once the new one is in place; the
# bytes and times put back here are the same, so the build stays as it was.
echo "An updater whose file an update replaces"
aside="$updater.$(date +%s)"
start_run env LS_BUILD_DIR="$build" LS_DEMO_UPDATE=1 bash "$source_dir/scripts/run.sh"
updater_alone() {
    runs_program "$run" marlo_classroom_updater && ! runs_program "$run" marlo_classroom
}
if ! wait_for 150 updater_alone; then
    echo "The client did not hand over to the updater:"
    marked "$run"
    cat "$log"
    exit 1
fi
mv "$updater" "$aside" && cp -p "$aside" "$updater" && rm "$aside"
if ! runs_program "$run" "marlo_classroom_updater.${aside##*.} (deleted)"; then
    echo "The updater does not run from a replaced file:"
    marked "$run"
    exit 1
fi
# run.sh looks for its programs every second.
sleep 3
if ! kill -0 "$run" 2>/dev/null || ! (true 3<>"/dev/tcp/127.0.0.1/$LS_HTTP_PORT") 2>/dev/null; then
    echo "The run ended while its updater still runs:"
    marked "$run"
    cat "$log"
    exit 1
fi
stop_run
for file in "${helper_logs[@]}"; do
    if [ ! -s "$file" ]; then
        echo "No log file $file"
        exit 1
    fi
done
echo "Ctrl+C ended the run and everything it started."
