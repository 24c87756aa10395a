#!/usr/bin/env bash
# Remakes docs/screenshot.png: the main window with the sample collection, under a
# virtual X display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
missing=()
command -v xvfb-run > /dev/null || missing+=(xvfb xauth)
command -v import > /dev/null || missing+=(imagemagick)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A copy of the program in a folder of its own keeps the settings of this run apart.
cp "$root/build/src/app/tessarin" "$work/"
xvfb-run -a -s "-screen 0 1000x760x24" bash -c "
  '$work/tessarin' '$root/examples/sammlung.tsl' &
  sleep 3
  import -window root '$work/root.png'
  kill %1"
convert "$work/root.png" -bordercolor black -border 1 -trim +repage "$root/docs/screenshot.png"
echo "docs/screenshot.png"
