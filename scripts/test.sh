#!/usr/bin/env bash
# Builds Tessarin and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --tests
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)"
