#!/usr/bin/env bash
# Installs what building and running need (not the test tools), makes a Release build
# and starts Orvanta.
#   ./run.sh            the program, talking to a real instrument
#   ./run.sh --virtual  the program against the built-in virtual instrument
# Without a display the program runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"

program=orvanta
for arg in "$@"; do
  case "$arg" in
    --virtual) program=orvanta-virtual ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

./scripts/install-deps.sh run
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCH=OFF
cmake --build build-release -j "$(nproc)"

bindir=build-release/bin
if [ ! -x "$bindir/$program" ]; then
  echo "Built: $(ls "$bindir" 2>/dev/null | tr '\n' ' ')"
  echo "$program is not part of this build yet."
  exit 0
fi
# The program finds its catalogues and options.ini relative to the working directory.
cd "$bindir"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running under Xvfb."
  exec xvfb-run -a -s "-screen 0 1280x800x24" "./$program"
fi
exec "./$program"
