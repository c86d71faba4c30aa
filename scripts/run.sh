#!/usr/bin/env bash
# Builds the programs, starts the local service on its loopback ports and starts the client
# against it. Ctrl+C stops both. The service stays while an updater or client of this build
# runs: a client that finds an update ends, and its updater starts it again once the update is
# applied.
#
# Under load every program started costs a tenth of a second, so a start with nothing to
# build reads files with the shell's own commands, starts the service first and looks at the
# build and the packages while the service and the keyring start.
set -euo pipefail
here=$PWD
case "$0" in
*/*) cd "${0%/*}/.." ;;
*) cd .. ;;
esac
root=$PWD
cd "$here"
build="${LS_BUILD_DIR:-$root/build}"
case "$build" in /*) ;; *) build="$here/$build" ;; esac
type="${LS_BUILD_TYPE:-Debug}"
resources="$build/Veltro/Contents/Resources"
programs="$build/Veltro/Contents/MacOS"
frameworks="$build/Veltro/Contents/Frameworks"
client="$programs/marlo_classroom"
service_program="$build/bin/ls_local_service"
# LS_HTTP_PORT, LS_PUSH_PORT, LS_ROOM_PORT: the service's ports (HTTP, push channel, rooms;
# 18080, 18669 and 18670 by default), so that two runs on one machine need not meet. The client
# finds the HTTP and push ports in the bundle's installation file, which the run points at them;
# the service tells it the rooms' port.
http_port=${LS_HTTP_PORT:-18080}
push_port=${LS_PUSH_PORT:-18669}
room_port=${LS_ROOM_PORT:-18670}
for port in "$http_port" "$push_port" "$room_port"; do
    if [[ ! "$port" =~ ^[1-9][0-9]{0,4}$ ]] || ((port > 65535)); then
        echo "Not a port: '$port' (LS_HTTP_PORT, LS_PUSH_PORT, LS_ROOM_PORT)." >&2
        exit 2
    fi
done

# A pause without starting a program: a read that waits on a pipe nobody writes to.
exec {pause_fd}<> <(:)
pause() {
    read -rt "$1" -u "$pause_fd" _ || true
}

# A whole file into a variable, without starting a program.
read_file() {
    local content=
    [ -f "$2" ] && { IFS= read -r -d '' content <"$2" || true; }
    printf -v "$1" '%s' "$content"
}

# Waits until the bus started below writes its address, and takes it over.
bus_started() {
    local address
    for ((attempt = 0; attempt < 800; attempt++)); do
        read_file address "$bus_address"
        if [[ "$address" == *$'\n' ]]; then
            export DBUS_SESSION_BUS_ADDRESS="${address%$'\n'}"
            return 0
        fi
        kill -0 "$bus" 2>/dev/null || return 1
        pause 0.005
    done
    return 1
}

# The packages: install-deps.sh skips its query while the package database and its list are
# older than its mark of the last complete check; the same test here spares starting it.
deps_mark="${XDG_CACHE_HOME:-$HOME/.cache}/veltro/install-deps.ok"
deps_checked=0
if [ -f "$deps_mark" ] && [ ! /var/lib/dpkg/status -nt "$deps_mark" ] &&
    [ ! "$root/scripts/install-deps.sh" -nt "$deps_mark" ]; then
    deps_checked=1
fi

# Configuring takes seconds, so only a new build folder or another build type is configured
# here; the build itself configures again when a CMake file changed.
read_file cache "$build/CMakeCache.txt"
configured=0
if [ -f "$build/build.ninja" ] && [[ "$cache" == *$'\n'"CMAKE_BUILD_TYPE:STRING=$type"$'\n'* ]]; then
    configured=1
fi

# The client and the local file store must share the upload token key. A trial run
# keeps the key of the run before, so uploads begun then can still resume. The file's endpoints
# of the local service (the push channel's port for the push endpoints, the HTTP port for the
# rest) are looked at too: a run before may have had other ports.
key=
other_ports=0
if [ -f "$resources/hosts.ini" ]; then
    while IFS= read -r line; do
        case "$line" in UPLOAD_TOKEN_KEY=*) key=${line#UPLOAD_TOKEN_KEY=} ;; esac
        [[ "$line" =~ 127\.0\.0\.1:([0-9]+) ]] || continue
        case "$line" in WS_*) port=$push_port ;; *) port=$http_port ;; esac
        [ "${BASH_REMATCH[1]}" = "$port" ] || other_ports=1
    done <"$resources/hosts.ini"
fi
key_in_file=$key
if [ -z "$key" ]; then
    key=$(od -An -tx1 -N32 /dev/urandom | tr -d ' \n')
fi

args=(--store "$build/local-store" --port "$http_port" --push-port "$push_port"
    --room-port "$room_port")
# LS_LISTEN=ADDRESS: the service (HTTP, push channel, rooms) listens on that numeric address
# (0.0.0.0: every network), so clients of other machines can reach it.
service_host=127.0.0.1
if [ -n "${LS_LISTEN:-}" ]; then
    args+=(--listen "$LS_LISTEN")
    case "$LS_LISTEN" in 0.0.0.0 | ::) ;; *) service_host=$LS_LISTEN ;; esac
fi
[ -d "$root/tests/service/update" ] && args+=(--update "$root/tests/service/update")
# LS_DEMO_UPDATE=1: the service offers an update from this bundle's version to the next.
if [ -n "${LS_DEMO_UPDATE:-}" ]; then
    read_file version "$resources/version"
    args+=(--demo-update "${version:-2.0.2.20}")
fi

# Qt's programs want a runtime folder (owned by the user, mode 0700); a session without one gets
# the run's own.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$build/run-runtime"
    if [ ! -d "$XDG_RUNTIME_DIR" ]; then
        mkdir -p "$XDG_RUNTIME_DIR"
        chmod 0700 "$XDG_RUNTIME_DIR"
    fi
fi

service=
bus=
# The key reaches the service through its environment, which only this user can read; a command
# line is visible to every user of the machine.
start_service() {
    # A port that answers before the service starts is another program's (often another trial
    # run's): the client would be served by it.
    if (true 3<>"/dev/tcp/$service_host/$http_port") 2>/dev/null; then
        echo "Port $http_port is taken (another trial run?): LS_HTTP_PORT, LS_PUSH_PORT and" \
            "LS_ROOM_PORT choose others." >&2
        exit 1
    fi
    LS_UPLOAD_TOKEN_KEY="$key" "$service_program" "${args[@]}" &
    service=$!
}
stop_service() {
    if [ -n "$service" ]; then
        # Waited for only while it is there: a wait for one that has gone waits for any other.
        if kill "$service" 2>/dev/null; then
            wait "$service" 2>/dev/null || true
        fi
        service=
    fi
}
finish() {
    stop_service
    [ -z "$bus" ] || kill "$bus" 2>/dev/null || true
}
trap finish EXIT
# A service already built starts at once; it starts again if the build below changes anything.
if [ "$deps_checked" = 1 ] && [ "$configured" = 1 ] && [ -x "$service_program" ]; then
    start_service
fi

# No session bus, so no keyring: the run has a D-Bus session of its own, ended with the run,
# with an unlocked keyring kept in the build folder, so the remembered password (and with it
# the automatic login) lasts from one trial run to the next. It holds demo passwords only. Bus
# and keyring start beside the look at the build; the client waits for them.
keyring_pid=
bus_address=
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    if ! command -v dbus-daemon >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
        bash "$root/scripts/install-deps.sh"
        deps_checked=1
    fi
    keyring="$build/run-keyring"
    # The keyring and its password are the owner's alone.
    mkdir -p "$keyring/data" "$keyring/runtime"
    chmod 0700 "$keyring" "$keyring/data" "$keyring/runtime"
    if [ ! -s "$keyring/password" ]; then
        (umask 077 && od -An -tx1 -N16 /dev/urandom | tr -d ' \n' >"$keyring/password")
    fi
    chmod 0600 "$keyring/password"
    bus_address="$keyring/runtime/bus-address"
    : >"$bus_address"
    # The daemon's own complaints (it may not raise its file limit as an unprivileged user) go
    # to a file, shown only when the bus does not start.
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$bus_address" \
        2>"$keyring/bus.log" &
    bus=$!
    (
        bus_started || exit 1
        XDG_DATA_HOME="$keyring/data" XDG_RUNTIME_DIR="$keyring/runtime" \
            gnome-keyring-daemon --unlock --components=secrets <"$keyring/password" >/dev/null
    ) || echo "No keyring could be started: the client will not remember a password." >&2 &
    keyring_pid=$!
fi

# A package check that has to query runs beside the keyring and the look at the build.
deps_pid=
if [ "$deps_checked" = 0 ]; then
    bash "$root/scripts/install-deps.sh" &
    deps_pid=$!
fi

# The build's own look at a build with nothing to do takes a second under load. It is skipped
# while nothing in the sources is newer than the start of the last complete build (the time of
# the mark), the outputs it left are all there and none is newer than its end (the time of
# "<mark>.done"), and no package was installed or removed since. Anything else goes through the
# build. (A file put back with an older time stamp is missed, as the build itself misses it.)
mark="$build/.run-built"
list_outputs() {
    outputs=("$build/CMakeCache.txt" "$build/build.ninja" "$programs"/* "$frameworks"/*
        "$service_program" "$build/demo-content/.complete")
}
outputs_as_left() {
    local listed output
    read_file listed "$mark"
    list_outputs
    [ "$listed" = "${outputs[*]}" ] || return 1
    [ ! /var/lib/dpkg/status -nt "$mark.done" ] || return 1
    for output in "${outputs[@]}"; do
        [ -e "$output" ] && [ ! "$output" -nt "$mark.done" ] || return 1
    done
}
sources_changed() {
    # (-H: the checkout may be reached through a symbolic link.)
    [ -n "$(find -H "$root" -mindepth 1 \( -path "$build" -o -path "$root/.git" -o \
        -path "$root/build*" \) -prune -o -newer "$mark" -print -quit 2>/dev/null)" ]
}
up_to_date=0
if [ "$configured" = 1 ] && [ -f "$mark" ] && [ -f "$mark.done" ] && outputs_as_left &&
    ! sources_changed; then
    up_to_date=1
fi

[ -z "$deps_pid" ] || wait "$deps_pid"
if [ "$up_to_date" = 0 ]; then
    if [ "$configured" = 0 ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type"
    fi
    rm -f "$mark" "$mark.done"
    touch "$mark.begun"
    # Only what runs here: the programs, the plug-ins and the local service.
    # LS_JOBS: fewer compile jobs than processors, on a machine shared with other work.
    cmake --build "$build" --target ls_run_targets --parallel "${LS_JOBS:-$(nproc)}" |
        tee "$mark.log"
    if ! grep -q "^ninja: no work to do" "$mark.log"; then
        stop_service
    fi
    list_outputs
    printf '%s' "${outputs[*]}" >"$mark.new"
    touch -r "$mark.begun" "$mark.new"
    touch "$mark.done"
    mv "$mark.new" "$mark"
    rm -f "$mark.begun" "$mark.log"
fi
# A configure writes the installation file again. It holds the key: its owner's alone, in a
# folder only its owner may enter (a build folder of an earlier version left them open).
chmod 0700 "$resources"
chmod 0600 "$resources/hosts.ini"
if [ "$up_to_date" = 0 ] || [ "$key_in_file" != "$key" ] || [ "$other_ports" = 1 ]; then
    sed -i -e "s/^UPLOAD_TOKEN_KEY=.*/UPLOAD_TOKEN_KEY=$key/" \
        -e "/^WS_/s/127\.0\.0\.1:[0-9]*/127.0.0.1:$push_port/" \
        -e "/^WS_/!s/127\.0\.0\.1:[0-9]*/127.0.0.1:$http_port/" "$resources/hosts.ini"
fi
[ -n "$service" ] || start_service

# The client asks the service for its configuration at once: wait until it listens.
for ((attempt = 0; attempt < 1000; attempt++)); do
    if ! kill -0 "$service" 2>/dev/null; then
        echo "The local service did not start (is port $http_port taken?)." >&2
        exit 1
    fi
    true 2>/dev/null 3<>"/dev/tcp/$service_host/$http_port" && break
    pause 0.01
done

# LS_CLIENTS="teacher pupil": one client for each name, each with a data folder of its own
# (build/run-clients/<name>/, so its own login and settings), all in the local service's one class.
clients=()
if [ -n "${LS_CLIENTS:-}" ]; then
    read -ra clients <<<"$LS_CLIENTS"
    for name in "${clients[@]}"; do
        if [[ ! "$name" =~ ^[A-Za-z0-9_-]{1,32}$ ]]; then
            echo "LS_CLIENTS: '$name' is not a name of letters, digits, '-' and '_'." >&2
            exit 2
        fi
    done
    echo "Logs: each client's in $build/run-clients/<name>/data/Veltro/log/, the local service's here."
else
    echo "Logs: the client's in ${XDG_DATA_HOME:-$HOME/.local/share}/Veltro/log/," \
        "the local service's here."
fi
if [ ! -x "$client" ]; then
    echo "The client is not built yet; the local service runs at http://127.0.0.1:$http_port/ (Ctrl+C stops it)."
    wait "$service"
    exit 0
fi
if [ -n "$bus" ]; then
    if ! bus_started; then
        echo "The run's own D-Bus session did not start." >&2
        cat "$build/run-keyring/bus.log" >&2 2>/dev/null || true
    fi
    wait "$keyring_pid" || true
fi

exec {pause_fd}>&-

# What this run starts carries its mark, and so do the updater a client starts, the client that
# updater starts again and the log uploader a client starts (they get the starter's
# environment). The run lasts while a client or an updater of it runs; when it ends, or on
# Ctrl+C, nothing it started is left, also not what runs in a session of its own.
export LS_RUN_ID="$$.$RANDOM$RANDOM"
# A process's program reads as its resolved path, so the folder is compared by its own (the
# checkout or the build folder may be reached through a symbolic link or a relative path).
programs_resolved=$(cd "$programs" && pwd -P)
# The run's programs; with "all", its log uploaders too. A program of the bundle that an update
# replaced while it runs reads as the name it was moved aside to, or as deleted: any program in
# the folder counts, and the run's mark tells which are the run's.
run_processes() {
    local line pid
    while IFS= read -r line; do
        case "${line#* -> }" in
        "$programs_resolved"/marlo_classroom_loguploader*) [ "${1:-}" = all ] || continue ;;
        "$programs_resolved"/*) ;;
        *) continue ;;
        esac
        pid=${line#*/proc/}
        pid=${pid%%/exe*}
        if grep -qz "^LS_RUN_ID=$LS_RUN_ID\$" "/proc/$pid/environ" 2>/dev/null; then
            echo "$pid"
        fi
    done < <(ls -l /proc/[0-9]*/exe 2>/dev/null || true)
}
# Sends the signal given ($1, TERM when empty) to the run's programs; with "all" ($2), to its log
# uploaders too.
end_programs() {
    local pid
    for pid in $(run_processes "${2:-}"); do
        kill "-${1:-TERM}" "$pid" 2>/dev/null || true
    done
}
# Waits up to $1 tenths of a second for the run's programs ("all": the log uploaders too) to end.
programs_end_within() {
    for ((attempt = 0; attempt < $1; attempt++)); do
        [ -n "$(run_processes "${2:-}")" ] || return 0
        sleep 0.1 || true
    done
    return 1
}
# Ctrl+C in the terminal reached the client too: it ends in order, or ends itself a few seconds
# later when its interface thread does not answer. A signal to this script alone is passed on at
# once. Whatever still runs after that is ended, and what ignores it is killed. A client on its
# way out may still start a log uploader: the uploaders go once the clients and updaters have
# ended.
end_run() {
    if [ "$1" = INT ]; then
        programs_end_within 60 || true
    fi
    end_programs TERM
    programs_end_within 80 || end_programs KILL
    end_programs TERM all
    programs_end_within 50 all || end_programs KILL all
    exit 130
}
# The traps only take note: the run ends outside them (a wait inside a trap that interrupted a
# wait may wait for ever).
stop=
trap 'stop=INT' INT
trap 'stop=TERM' TERM

# The client runs in the background, so that a signal to this script ends the wait for it at
# once rather than once the client has ended; it keeps the terminal's input.
status=0
client_pids=()
if [ "${#clients[@]}" -gt 0 ]; then
    for name in "${clients[@]}"; do
        home="$build/run-clients/$name"
        mkdir -p "$home/data" "$home/cache" "$home/config"
        chmod 0700 "$home" "$home/data" "$home/cache" "$home/config"
        XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config" \
            "$client" "$@" <&0 &
        client_pids+=($!)
    done
else
    "$client" "$@" <&0 &
    client_pids+=($!)
fi
for client_pid in "${client_pids[@]}"; do
    [ -z "$stop" ] || break
    wait "$client_pid" || status=$?
done
while [ -z "$stop" ] && [ -n "$(run_processes)" ]; do
    sleep 1 || true # (Ctrl+C ends the sleep too)
done
[ -z "$stop" ] || end_run "$stop"
end_programs TERM all
exit "$status"
