#!/usr/bin/env bash
# Installs into a temporary prefix and checks the desktop integration files with the
# tools made for them. Exits 77 (skipped) when a tool is missing.
set -euo pipefail
build="$1"
for tool in desktop-file-validate appstreamcli xmllint update-mime-database; do
  command -v "$tool" > /dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
share="$prefix/share"
id=org.tessarin.Tessarin

test -x "$prefix/bin/tessarin"
desktop-file-validate "$share/applications/$id.desktop"
grep -q '^Exec=tessarin %f$' "$share/applications/$id.desktop"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"
xmllint --noout "$share/mime/packages/$id.xml"
update-mime-database "$share/mime"
grep -q 'application/x-tessarin-collection:\*\.tsl' "$share/mime/globs2"
for size in 16 32 48 64 128 256; do
  test -s "$share/icons/hicolor/${size}x${size}/apps/$id.png"
done
test -s "$share/icons/hicolor/scalable/apps/$id.svg"
echo "install layout ok"
