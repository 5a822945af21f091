#!/usr/bin/env bash
# Sets everything up, builds and starts the program on its shipped SQLite databases.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/build.sh"
exec "$ROOT/build/app/tervola" "$@"
