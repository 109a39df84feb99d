#!/usr/bin/env bash
# Soak run of pulled cables: the real window (offscreen) keeps one link open while the
# virtual instrument's cable is pulled and plugged back in every few seconds, in the middle
# of a stream at the link's top speed (tests/soak/soak_reconnect.cpp says what is checked).
#   scripts/soak-reconnect.sh [seconds]   (default 1800)
# Environment: SOAK_BUILD_DIR (default build), SOAK_OUT (default <build>/soak-reconnect).
# Writes the summary to SOAK_OUT/summary.txt and resident memory over time to
# SOAK_OUT/rss.csv; fails when a check failed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-1800}
build=${SOAK_BUILD_DIR:-build}
out=${SOAK_OUT:-$build/soak-reconnect}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${SOAK_JOBS:-4}" --target soak_reconnect
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen "$build/bin/soak_reconnect" --duration "$seconds" \
  --rss-log "$out/rss.csv" | tee "$out/summary.txt"
