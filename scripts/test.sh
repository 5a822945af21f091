#!/usr/bin/env bash
# Sets everything up, builds and runs the whole test suite headless: first in build/ (the build
# the program runs from), then once more under the address and undefined-behaviour sanitizers in
# build-asan/ (scripts/test-sanitized.sh), where any report fails its test.
# Arguments go to both ctest runs, e.g. `bash scripts/test.sh -R login`.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/build.sh"
(cd "$ROOT/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@")
bash "$ROOT/scripts/test-sanitized.sh" "$@"
