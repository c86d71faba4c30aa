#!/bin/sh
# Runs a test in a D-Bus session of its own with an unlocked, throwaway keyring.
exec dbus-run-session -- sh -c \
    'printf %s throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null &&
     LS_TEST_KEYCHAIN=1 exec "$@"' sh "$@"
