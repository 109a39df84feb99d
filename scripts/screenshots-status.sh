#!/usr/bin/env bash
# Screenshots of the status line while the instrument is connected, pulled (banner) and
# plugged back in, in English and Chinese: orvanta-virtual under Xvfb, Start clicked by
# xdotool, the screen taken by ImageMagick's import.
#   scripts/screenshots-status.sh [build-dir] [out-dir]   (defaults: build, docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh run xdotool imagemagick
build=$(realpath "${1:-build}")
out=$(realpath "${2:-docs/screenshots}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/pulled.scn" <<'SCN'
# An IR test streaming, the cable pulled for eight seconds, then the test goes on.
serial OR-2024-0117
interval 250
repeat 10
live IR vset=1000 vout=1003 res=12.5G lc=0.08uA testing=1 irTime=00:30
live IR vset=1000 vout=1003 res=12.75G lc=0.08uA testing=1 irTime=00:31
end
unplug
replug 8000
repeat forever
live IR vset=1000 vout=1002 res=13.25G lc=0.07uA testing=1 irTime=00:45
end
SCN

shoot() { # language name
  local dir="$work/$1"
  mkdir -p "$dir"
  cp "$build/bin/zh_CN.qm" "$dir/" 2>/dev/null || true
  cp -r "$build/bin/translations" "$dir/" 2>/dev/null || true
  printf '[General]\nLanguage=%s\ngeometry=@Rect(0 0 1180 740)\n' "$1" > "$dir/options.ini"
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x800x24" bash -ec "
    '$build/bin/orvanta-virtual' --scenario '$work/pulled.scn' &
    app=\$!
    sleep 3
    win=\$(xdotool search --sync --onlyvisible --name Orvanta | head -1)
    xdotool windowmove \$win 0 0; sleep 0.5
    xdotool mousemove 24 22 click 1      # Start, first button of the toolbar
    sleep 2.5;  import -window root '$out/status-connected-$2.png'
    sleep 5;  import -window root '$out/status-lost-$2.png'
    sleep 9;  import -window root '$out/status-reconnected-$2.png'
    kill \$app")
}

shoot en_US en
shoot zh_CN zh
echo "screenshots in $out"
