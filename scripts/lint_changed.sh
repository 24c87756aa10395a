#!/usr/bin/env bash
# Reports what the code format (.clang-format) and a small clang-tidy set (bugprone-*,
# performance-*) find in the C++ files changed since the branch left main, uncommitted
# changes included. It reports and never fails: the findings are for the person who
# changed the code to read. `CHECK_BASE=<commit>` compares with another commit.
set -uo pipefail
cd "$(dirname "$0")/.."

base="${CHECK_BASE:-$(git merge-base HEAD main 2>/dev/null || echo HEAD)}"
mapfile -t changed < <({ git diff --name-only --diff-filter=d "$base"; git ls-files --others --exclude-standard; } |
  grep -E '\.(cpp|h)$' | sort -u | while read -r file; do [ -f "$file" ] && echo "$file"; done)
if [ "${#changed[@]}" -eq 0 ]; then
  echo "Code format and clang-tidy: no C++ file changed since $base."
  exit 0
fi

echo "== Code format of ${#changed[@]} changed files (clang-format --dry-run)"
if command -v clang-format >/dev/null; then
  clang-format --dry-run "${changed[@]}" 2>&1 || true
else
  echo "clang-format is not installed: the code format is not checked."
fi

echo "== clang-tidy (bugprone-*, performance-*) on the changed source files"
if ! command -v clang-tidy >/dev/null; then
  echo "clang-tidy is not installed: not run."
  exit 0
fi
if [ ! -f build/compile_commands.json ]; then
  cmake -S . -B build -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
sources=()
for file in "${changed[@]}"; do [[ "$file" == *.cpp ]] && sources+=("$file"); done
if [ "${#sources[@]}" -eq 0 ]; then
  echo "No source file changed, only headers: they are checked with the sources that include them."
  exit 0
fi
# Only the changed headers are looked into, not every header a source includes; the
# GCC-only warning options of the build mean nothing to clang. Two parameters of one
# type side by side are this code's habit (row and column, file and text), not a fault.
headers="$(printf '%s\n' "${changed[@]}" | grep '\.h$' | sed 's/[.]/\\./g' | paste -sd '|' -)"
checks='-*,bugprone-*,performance-*,-bugprone-easily-swappable-parameters'
clang-tidy -p build --quiet --checks="$checks" --header-filter="^$(pwd)/(${headers:-none})$" \
  --extra-arg=-Wno-unknown-warning-option "${sources[@]}" 2>&1 | grep -v '^[0-9]* warnings\? generated\.$' || true
