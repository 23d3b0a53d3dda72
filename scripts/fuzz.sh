#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, ASan, UBSan) in build-fuzz/ and runs them all at once,
# each over its corpus in fuzz/corpus/<target>/.
#
#   bash scripts/fuzz.sh                  the short pass CI runs: every corpus input, then a
#                                         fixed number of new inputs per target
#   bash scripts/fuzz.sh 600              each target for 600 seconds
#   bash scripts/fuzz.sh 600 script store only the targets named
#
# New inputs that reach new code are kept in build-fuzz/corpus/<target>/ (the committed seeds
# are only read). A crash, a sanitizer report, a leak or a timeout is written to
# build-fuzz/findings/ and makes the script fail; rerun one input with
#   build-fuzz/fuzz/fuzz_<target> build-fuzz/findings/<target>-crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets=(level_text goal_list board_notation command_line script store picture)
seconds=0
if [ $# -gt 0 ]; then
  [[ "$1" =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS [TARGET...]]" >&2; exit 2; }
  seconds=$1
  shift
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  [[ " ${all_targets[*]} " == *" $t "* ]] || { echo "fuzz: no target '$t' (${all_targets[*]})" >&2; exit 2; }
done

bash scripts/setup.sh
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPW_SANITIZE=ON -DPW_FUZZ=ON -DPW_TESTS=OFF -DPW_BENCH=OFF >/dev/null
cmake --build "$build" --target $(printf 'fuzz_%s ' "${targets[@]}")

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# The game logs every complaint about a bad input; close_fd_mask keeps that out of the logs,
# and libFuzzer still prints its own reports (and the sanitizers') on a stderr of its own.
common=(-close_fd_mask=3 -timeout=60 -rss_limit_mb=4096 -print_final_stats=1)
if [ "$seconds" -gt 0 ]; then
  limits=(-max_total_time="$seconds")
else
  # A fixed number of inputs, so a crash the corpus or these mutations reach is found each
  # time; the time limit only keeps a slow machine from stalling CI.
  limits=(-runs=2000 -max_total_time=90)
fi

mkdir -p "$build/findings" "$build/logs"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  "$build/fuzz/fuzz_$t" "${common[@]}" "${limits[@]}" "${dict[@]}" -artifact_prefix="$build/findings/$t-" \
    "$build/corpus/$t" "fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/logs/$t.log" | tail -1 || true)
    printf 'fuzz %-15s ok    %s\n' "$t" "${line:-(no summary; see $build/logs/$t.log)}"
  else
    failed=1
    printf 'fuzz %-15s FOUND a fault; the report is in %s/logs/%s.log\n' "$t" "$build" "$t"
    grep -E 'ERROR|SUMMARY|artifact' "$build/logs/$t.log" | head -5 | sed 's/^/    /'
  fi
done
exit $failed
