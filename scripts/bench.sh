#!/usr/bin/env bash
# Builds the project and runs every benchmark in bench/ (they are not part of ctest).
# Arguments are handed to each benchmark, e.g. `bash scripts/bench.sh --runs 51`.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/build.sh"
for b in "$ROOT"/build/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b" "$@"
done
