#!/usr/bin/env bash
# Screenshots of the export's progress dialog and of the message that a long table went
# on over further sheets, in English and Chinese: orvanta-export-screens under Xvfb, the
# screen taken by ImageMagick's import.
#   scripts/screenshots-export.sh [build-dir] [out-dir]   (defaults: build, docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh run imagemagick
build=$(realpath "${1:-build}")
out=$(realpath "${2:-docs/screenshots}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shoot() { # language what file
  local dir="$work/$1-$2"
  mkdir -p "$dir"
  cp -r "$build/bin/translations" "$dir/" 2>/dev/null || true
  cp "$build/bin/zh_CN.qm" "$dir/" 2>/dev/null || true
  printf '[General]\nLanguage=%s\ngeometry=@Rect(0 0 1180 740)\n' "$1" > "$dir/options.ini"
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x800x24" bash -ec "
    '$build/bin/orvanta-export-screens' $2 &
    app=\$!
    sleep 3
    /usr/bin/import -window root '$work/shot.png'
    kill \$app
  ")
  /usr/bin/convert "$work/shot.png" -crop 1028x740+0+0 +repage "$out/$3"
}

shoot en_US progress export-progress-en.png
shoot zh_CN progress export-progress-zh.png
shoot en_US sheets export-sheets-en.png
shoot zh_CN sheets export-sheets-zh.png
echo "written to $out"
