#!/usr/bin/env bash
# Sets everything up, builds and runs the whole test suite headless in build/ (the build the
# program runs from). The sanitized run is scripts/test-sanitized.sh.
# Arguments go to ctest, e.g. `bash scripts/test.sh -R login`.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/build.sh"
cd "$ROOT/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"
