#!/usr/bin/env bash
# Builds the project and runs every benchmark in bench/ (they are not part of ctest): one
# program per bench/bench_*.cpp, in name order. A benchmark that fails ends the run.
# Arguments are handed to each benchmark, e.g. `bash scripts/bench.sh --runs 51`.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/build.sh"
for src in "$ROOT"/bench/bench_*.cpp; do
  name="$(basename "$src" .cpp)"
  echo "== $name"
  QT_QPA_PLATFORM=offscreen "$ROOT/build/bench/$name" "$@"
done
