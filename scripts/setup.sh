#!/usr/bin/env bash
# Installs the Debian packages that building and running Tessarin need; with --tests
# also the programs the tests read our files with. Does nothing when all are there.
set -euo pipefail

packages=(
  cmake g++ make pkg-config dpkg-dev file
  qt6-base-dev qt6-translations-l10n libqt6svg6 qt6-svg-dev qt6-charts-dev libqt6opengl6-dev
  libgtest-dev libbenchmark-dev libxlsxwriter-dev libzip-dev libexpat1-dev libfreexl-dev
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(gnumeric python3-xlrd python3-openpyxl libreoffice-calc-nogui chromium poppler-utils
             desktop-file-utils appstream libxml2-utils shared-mime-info clang libclang-rt-14-dev lintian man-db
             at-spi2-core python3-pyatspi dbus xvfb openbox xdotool python3-icalendar)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installiere: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
