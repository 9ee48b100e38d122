#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang and libFuzzer, under
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each of them for a
# bounded time, all at once. Fails when any target finds an input that breaks
# one of its properties or crashes; the input is kept in build/fuzz/findings/.
#
#   KIRVA_FUZZ_SECONDS   seconds each target runs (default 60)
#   KIRVA_JOBS           compile jobs at once (default: one per core)
#
# Each target starts from its seeds in fuzz/corpus/<target>/ and from what
# earlier runs in this build tree found (build/fuzz/corpus/<target>/).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${KIRVA_FUZZ_SECONDS:-60}
build=build/fuzz
targets=(settings_reader combine_path)

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${KIRVA_JOBS:-$(nproc)}"

mkdir -p "$build/findings"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  # A whole minute of slack beyond the run time before the target is stopped.
  timeout --kill-after=10 $((seconds + 60)) "$build/fuzz_$target" \
    -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" \
    "$build/corpus/$target" "fuzz/corpus/$target" >"$build/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log" | tail -1)
    # libFuzzer's last status line: "corp: <inputs>/<size>" of the corpus in use.
    corpus=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$build/$target.log" | tail -1 | cut -d' ' -f2)
    echo "fuzz $target: ${executions:-?} executions in ${seconds} s, corpus ${corpus:-?} (inputs/size), no findings"
  else
    failed=1
    echo "fuzz $target: FAILED; its log follows, the input is in $build/findings/" >&2
    tail -n 40 "$build/$target.log" >&2
  fi
done
exit "$failed"
