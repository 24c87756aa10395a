#!/usr/bin/env bash
# Builds Tessarin and runs every test headless: the fuzz targets for a fixed number of
# executions, the whole suite under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer, and the whole suite in the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
bash scripts/setup.sh --tests
export QT_QPA_PLATFORM=offscreen

bash scripts/fuzz.sh

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTESSARIN_SANITIZE=ON -DTESSARIN_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

bash scripts/build.sh --tests
ctest --test-dir build --output-on-failure -j "$jobs"
