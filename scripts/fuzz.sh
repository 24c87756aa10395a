#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs each for a fixed number of executions from its seed corpus.
# Fails on any finding; the crashing input is left in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${FUZZ_RUNS:-200000}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTESSARIN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)"
mkdir -p build-fuzz/findings
# The targets are what the build made: one list, in tests/fuzz/CMakeLists.txt.
for program in build-fuzz/tests/fuzz/fuzz_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  target="${program##*/fuzz_}"
  corpus="$(mktemp -d)"
  "./$program" -runs="$runs" -max_len=16384 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/$target- "$corpus" "tests/fuzz/corpus/$target" \
    2> "build-fuzz/fuzz_$target.log" || { tail -n 40 "build-fuzz/fuzz_$target.log"; rm -rf "$corpus"; exit 1; }
  rm -rf "$corpus"
  echo "fuzz_$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/fuzz_$target.log" | grep -o '[0-9]*$') executions, no findings"
done
