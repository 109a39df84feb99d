#!/usr/bin/env bash
# Installs the Debian packages Orvanta needs, in two sets:
#   scripts/install-deps.sh run  [PKG...]   building and running the program (./run.sh)
#   scripts/install-deps.sh test [PKG...]   the run set plus what the test suite, the packaging
#                                           checks and the fuzzers need (./test.sh)
# Extra packages may follow the set's name (e.g. imagemagick for screenshots).
# Only what is missing is installed, so repeated runs cost a dpkg query; the list is printed
# before apt-get is called.
set -euo pipefail

# building and running: compiler, Qt, the libraries, Qt's own catalogues, the Chinese font,
# the Latin font of the PDF report, and Xvfb for ./run.sh without a display
run_packages=(
  build-essential cmake pkg-config
  qtbase5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n
  libqcustomplot-dev libhidapi-dev libxlsxwriter-dev libqt5sql5-sqlite libsqlite3-dev
  fonts-wqy-microhei fonts-dejavu-core
  xvfb xauth
)
# testing only: unzip reads workbooks back, desktop-file-utils and appstream check the
# packaging, clang and its runtime build the fuzzers, pdftotext reads the report back
test_packages=(
  unzip poppler-utils
  desktop-file-utils appstream
  clang libclang-rt-14-dev
)

usage() { echo "usage: $0 run|test [PKG...]" >&2; exit 2; }
[ $# -ge 1 ] || usage
set_name=$1
shift
case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) usage ;;
esac
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing the Debian packages needed to $set_name Orvanta: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
