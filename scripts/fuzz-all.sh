#!/usr/bin/env bash
# Builds the three libFuzzer targets with clang and runs them side by side, each for the
# same time, then prints one line per target: executions, corpus size, finding or not.
#   scripts/fuzz-all.sh [seconds]        (default 1830: a little over half an hour)
# Environment: FUZZ_BUILD_DIR (default build-fuzz), FUZZ_OUT (default <build>/fuzz-runs).
# New inputs go to FUZZ_OUT/<target>/corpus; the seed corpora in fuzz/ stay untouched.
# A crash leaves its input in FUZZ_OUT/<target>/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-1830}
build=${FUZZ_BUILD_DIR:-build-fuzz}
out=${FUZZ_OUT:-$build/fuzz-runs}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANTA_FUZZ=ON -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${FUZZ_JOBS:-4}" \
  --target fuzz_frame_reassembly fuzz_settings_file fuzz_scenario_parser

# target, seed folder, dictionary (optional)
targets=(
  "fuzz_frame_reassembly fuzz/frame-reassembly/corpus -"
  "fuzz_settings_file fuzz/settings-file/corpus fuzz/settings-file/options.dict"
  "fuzz_scenario_parser fuzz/scenario-parser/corpus fuzz/scenario-parser/scenario.dict"
)

pids=()
for t in "${targets[@]}"; do
  read -r name seeds dict <<<"$t"
  mkdir -p "$out/$name/corpus"
  args=(-max_total_time="$seconds" -timeout=30 -print_final_stats=1 -artifact_prefix="$out/$name/")
  [ "$dict" != - ] && args+=(-dict="$dict")
  supp=$(dirname "$seeds")/lsan.supp
  lsan=
  [ -f "$supp" ] && lsan="suppressions=$supp"
  QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="$lsan" "$build/bin/$name" "${args[@]}" "$out/$name/corpus" "$seeds" \
    >"$out/$name/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
done

printf '%-24s %14s %10s %8s  %s\n' target executions exec/s corpus result
for t in "${targets[@]}"; do
  read -r name _ _ <<<"$t"
  log="$out/$name/log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  files=$(find "$out/$name/corpus" -type f | wc -l)
  if ls "$out/$name"/crash-* "$out/$name"/leak-* "$out/$name"/timeout-* "$out/$name"/oom-* >/dev/null 2>&1; then
    result="FINDING (see $out/$name)"
  else
    result="no finding"
  fi
  printf '%-24s %14s %10s %8s  %s\n' "$name" "${runs:-?}" "${rate:-?}" "$files" "$result"
done
exit $status
