#!/usr/bin/env bash
# Sets up the machine, builds Puzzlewick and starts it: in a window where a display exists,
# otherwise a clear message and a headless demo. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPW_TESTS=OFF -DPW_BENCH=OFF >/dev/null
cmake --build build --target puzzlewick

# The game's web service on this machine, unless --server names another. It is built and
# started in the background, so the game's start never waits for it, and stopped when the
# game exits; if it fails the game still runs and this says so. The background job turns
# into the server itself (exec), so stopping the job stops whichever it is by then.
server_job=""
server_wanted=1
for arg in "$@"; do
  case "$arg" in --server|--server=*) server_wanted=0 ;; esac
done
if [ "$server_wanted" = 1 ]; then
  server_dir="${PUZZLEWICK_SERVER_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/puzzlewick-server}"
  server_log="$server_dir/server.log"
  mkdir -p "$server_dir"
  (
    trap 'exit 0' TERM
    cmake --build build --target puzzlewick-server >"$server_log" 2>&1 &
    if ! wait $!; then
      echo "run.sh: puzzlewick-server did not build (see $server_log); the game runs without it" >&2
      exit 0
    fi
    ( sleep 3; grep -q "serving on" "$server_log" ||
        echo "run.sh: puzzlewick-server did not start (see $server_log); the game runs without it" >&2 ) &
    exec build/src/server/puzzlewick-server --listen 127.0.0.1:8443 --data-dir "$server_dir" >>"$server_log" 2>&1
  ) &
  server_job=$!
fi

status=0
build/src/app/puzzlewick "$@" || status=$?
if [ -n "$server_job" ]; then
  kill "$server_job" 2>/dev/null || true
  wait "$server_job" 2>/dev/null || true
fi
exit "$status"
