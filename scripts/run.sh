#!/usr/bin/env bash
# Builds the programs, starts the local service on its default loopback ports and
# starts the client against it. Ctrl+C stops both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${LS_BUILD_DIR:-$root/build}"
type="${LS_BUILD_TYPE:-Debug}"
resources="$build/Veltro/Contents/Resources"
http_port=18080

bash "$root/scripts/install-deps.sh"
# The client and the local file store must share the upload token key. A trial run
# keeps the key of the run before, so uploads begun then can still resume.
key=$(sed -n 's/^UPLOAD_TOKEN_KEY=//p' "$resources/hosts.ini" 2>/dev/null || true)
# Configuring takes seconds, so only a new build folder or another build type is configured
# here; the build itself configures again when a CMake file changed.
if [ ! -f "$build/build.ninja" ] ||
    ! grep -qx "CMAKE_BUILD_TYPE:STRING=$type" "$build/CMakeCache.txt" 2>/dev/null; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type"
fi
# Only what runs here: the programs, the plug-ins and the local service.
cmake --build "$build" --target ls_run_targets --parallel "$(nproc)"

if [ -z "$key" ]; then
    key=$(sed -n 's/^UPLOAD_TOKEN_KEY=//p' "$resources/hosts.ini")
fi
if [ -z "$key" ]; then
    key=$(od -An -tx1 -N32 /dev/urandom | tr -d ' \n')
fi
sed -i "s/^UPLOAD_TOKEN_KEY=.*/UPLOAD_TOKEN_KEY=$key/" "$resources/hosts.ini"

args=(--upload-token-key "$key" --store "$build/local-store")
[ -d "$root/tests/service/content" ] && args+=(--content "$root/tests/service/content")
[ -d "$root/tests/service/update" ] && args+=(--update "$root/tests/service/update")
"$build/bin/ls_local_service" "${args[@]}" &
service=$!
trap 'kill $service 2>/dev/null; wait $service 2>/dev/null' EXIT
# The client asks the service for its configuration at once: wait until it listens.
for _ in $(seq 200); do
    if ! kill -0 "$service" 2>/dev/null; then
        echo "The local service did not start (is port $http_port taken?)." >&2
        exit 1
    fi
    (exec 3<>"/dev/tcp/127.0.0.1/$http_port") 2>/dev/null && break
    sleep 0.05
done

echo "Logs: the client's in ${XDG_DATA_HOME:-$HOME/.local/share}/Veltro/log/," \
    "the local service's here."
client="$build/Veltro/Contents/MacOS/marlo_classroom"
if [ ! -x "$client" ]; then
    echo "The client is not built yet; the local service runs at http://127.0.0.1:$http_port/ (Ctrl+C stops it)."
    wait $service
    exit 0
fi

if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    # A desktop session: its own keyring keeps the remembered password.
    "$client" "$@"
    exit 0
fi

# No session bus, so no keyring: the client runs in a D-Bus session of its own with an
# unlocked keyring kept in the build folder, so the remembered password (and with it the
# automatic login) lasts from one trial run to the next. It holds demo passwords only.
keyring="$build/run-keyring"
mkdir -p "$keyring/data" "$keyring/runtime"
chmod 0700 "$keyring" "$keyring/runtime"
if [ ! -s "$keyring/password" ]; then
    (umask 077 && od -An -tx1 -N16 /dev/urandom | tr -d ' \n' > "$keyring/password")
fi
export LS_KEYRING_DIR="$keyring"
dbus-run-session -- sh -c '
    XDG_DATA_HOME="$LS_KEYRING_DIR/data" XDG_RUNTIME_DIR="$LS_KEYRING_DIR/runtime" \
        gnome-keyring-daemon --unlock --components=secrets < "$LS_KEYRING_DIR/password" >/dev/null \
        || echo "No keyring could be started: the client will not remember a password." >&2
    exec "$@"' sh "$client" "$@"
