#!/usr/bin/env bash
# Refreshes zh_CN.ts from the sources after texts were added or changed; the build only
# compiles the catalogue. Entries whose text left the sources are kept as "vanished" so a
# translation is not lost while code moves; new texts arrive unfinished, to be translated.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=${LUPDATE:-$(command -v lupdate || echo /usr/lib/qt5/bin/lupdate)}
"$lupdate" -locations none -target-language zh_CN src/ui src/app src/models src/report src/store src/export src/cli -ts translations/zh_CN.ts
