#!/usr/bin/env bash
# The quick loop while developing: builds the release tree incrementally (no
# sanitizers, no fuzzing, no packages) and runs the tests whose names match the
# optional pattern, headless, e.g. `bash scripts/check.sh Files`. The full run
# stays `bash scripts/test.sh`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --tests
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$(nproc)" -E 'Debian|InstallLayout' \
  ${1:+-R "$1"}
