#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the headless runs need.
# Only what is missing is installed, so repeated runs cost a dpkg query.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qtbase5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n
  libqcustomplot-dev libhidapi-dev libxlsxwriter-dev
  xvfb xauth unzip
  clang libclang-rt-14-dev
  fonts-wqy-microhei
  desktop-file-utils appstream
)
# extra packages named on the command line (e.g. imagemagick for screenshots)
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
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
