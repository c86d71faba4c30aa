#!/usr/bin/env bash
# Runs one test with the environment every test gets: offscreen Qt, software
# Qt Quick, and fresh data, runtime and home folders that are removed afterwards.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ls-test.XXXXXX")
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
"$@"
rc=$?
rm -rf "$scratch"
exit $rc
