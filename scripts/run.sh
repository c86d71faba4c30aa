#!/usr/bin/env bash
# Builds the programs, starts the local service on its default loopback ports and
# starts the client against it. Ctrl+C stops both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${LS_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${LS_BUILD_TYPE:-Debug}"
cmake --build "$build" --parallel "$(nproc)"

resources="$build/Veltro/Contents/Resources"
# The client and the local file store must share the upload token key; a trial
# run without one gets a fresh random key.
key=$(sed -n 's/^UPLOAD_TOKEN_KEY=//p' "$resources/hosts.ini")
if [ -z "$key" ]; then
    key=$(od -An -tx1 -N32 /dev/urandom | tr -d ' \n')
    sed -i "s/^UPLOAD_TOKEN_KEY=.*/UPLOAD_TOKEN_KEY=$key/" "$resources/hosts.ini"
fi

args=(--upload-token-key "$key" --store "$build/local-store")
[ -d "$root/tests/service/content" ] && args+=(--content "$root/tests/service/content")
[ -d "$root/tests/service/update" ] && args+=(--update "$root/tests/service/update")
"$build/bin/ls_local_service" "${args[@]}" &
service=$!
trap 'kill $service 2>/dev/null; wait $service 2>/dev/null' EXIT
sleep 1

client="$build/Veltro/Contents/MacOS/marlo_classroom"
if [ -x "$client" ]; then
    "$client" "$@"
else
    echo "The client is not built yet; the local service runs at http://127.0.0.1:18080/ (Ctrl+C stops it)."
    wait $service
fi
