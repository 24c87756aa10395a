#!/usr/bin/env bash
# Builds the Release program and the Debian package build/tessarin_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
cpack -G DEB
