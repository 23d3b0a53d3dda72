#!/usr/bin/env bash
# Runs a command on a session bus of its own with an unlocked keyring of its own, in a
# throw-away home, so tests meet the real secret service and leave the user's keyring alone.
set -euo pipefail
home="$(mktemp -d /tmp/pw-keyring-XXXXXX)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The keyring daemon leaves with its bus, which ends with the command.
dbus-run-session -- bash -c '
  printf "%s" "keyring-of-a-test" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  "$@"
' with-keyring "$@"
