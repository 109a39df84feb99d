#!/usr/bin/env bash
# Soak run: the real window (offscreen) against the virtual instrument at the link's top
# speed over a noisy line, with read errors, pulled cables, close and reopen cycles, mode
# changes and memory dumps (tests/soak/soak_window.cpp says what is checked).
#   scripts/soak.sh [seconds [hold-seconds]]   (default 1800; hold: a third of it)
# For the first hold-seconds nothing is cleared: the summary gives the resident memory
# each recorded reading costs. Then every session ends with Clear.
# Environment: SOAK_BUILD_DIR (default build), SOAK_OUT (default <build>/soak).
# Writes the summary to SOAK_OUT/summary.txt and resident memory over time to
# SOAK_OUT/rss.csv (seconds, kB, records checked, readings held); fails when a check failed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-1800}
hold=${2:-$((seconds / 3))}
build=${SOAK_BUILD_DIR:-build}
out=${SOAK_OUT:-$build/soak}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${SOAK_JOBS:-4}" --target soak_window
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen "$build/bin/soak_window" --duration "$seconds" --hold "$hold" \
  --rss-log "$out/rss.csv" | tee "$out/summary.txt"
