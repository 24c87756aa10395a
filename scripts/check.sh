#!/usr/bin/env bash
# The quick loop while developing: builds the release tree incrementally (no
# sanitizers, no fuzzing, no packages) and runs the tests whose names match the
# optional pattern, headless, e.g. `bash scripts/check.sh Files`, then reports what
# the code format and clang-tidy find in the changed files (scripts/lint_changed.sh;
# that report never fails the check). The full run stays `bash scripts/test.sh`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --tests
status=0
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$(nproc)" -E 'Debian|InstallLayout' \
  ${1:+-R "$1"} || status=$?
bash scripts/lint_changed.sh
exit "$status"
