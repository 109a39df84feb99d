#!/usr/bin/env bash
# Screenshots of the window as the README shows it: fresh, and streaming IR, PI, COMP and a
# memory transfer from the virtual instrument's shipped scenarios, in English (and the
# fresh window and IR in Chinese): orvanta-virtual under Xvfb, Start clicked by xdotool,
# the screen taken by ImageMagick's import.
#   scripts/screenshots-window.sh [build-dir] [out-dir]   (defaults: build, docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh run xdotool imagemagick
build=$(realpath "${1:-build}")
out=$(realpath "${2:-docs/screenshots}")
scenarios=$(realpath tools/virtual-instrument/scenarios)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shoot() { # file language scenario seconds-after-start (0: not started)
  local dir="$work/$1"
  mkdir -p "$dir"
  cp "$build/bin/zh_CN.qm" "$dir/" 2>/dev/null || true
  cp -r "$build/bin/translations" "$dir/" 2>/dev/null || true
  printf '[General]\nLanguage=%s\ngeometry=@Rect(0 0 1180 740)\n' "$2" > "$dir/options.ini"
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x800x24" bash -ec "
    '$build/bin/orvanta-virtual' --scenario '$scenarios/$3' &
    app=\$!
    sleep 3
    win=\$(xdotool search --sync --onlyvisible --name Orvanta | head -1)
    xdotool windowmove \$win 0 0; sleep 0.5
    if [ $4 -gt 0 ]; then xdotool mousemove 24 22 click 1; sleep $4; fi
    xdotool mousemove 1200 780; sleep 0.3
    import -window root '$out/$1.png'
    kill \$app")
}

shoot window-en en_US demo.scn 0
shoot window-zh zh_CN demo.scn 0
shoot live-ir en_US ir-ramp.scn 6
shoot live-ir-zh zh_CN ir-ramp.scn 6
shoot live-pi en_US pi-test.scn 9
shoot live-comp-fail en_US comp.scn 4
shoot stored-dump en_US memory-dump.scn 3
echo "screenshots in $out"
