#!/usr/bin/env bash
# Builds Tessarin and starts it; arguments go to the program (a .tsl file to open).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
exec "$root/build/src/app/tessarin" "$@"
