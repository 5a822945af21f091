#!/usr/bin/env bash
# Sets everything up, builds and runs the whole test suite headless: first in build/ (the build
# the program runs from), then once more in a Debug build with the address and
# undefined-behaviour sanitizers in build-asan/, where any sanitizer report fails its test.
# Arguments go to both ctest runs, e.g. `bash scripts/test.sh -R login`.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/build.sh"
cd "$ROOT/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"

echo "== sanitized build (build-asan)"
cmake -S "$ROOT" -B "$ROOT/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTERVOLA_SANITIZE=ON \
      -DTERVOLA_BUILD_BENCH=OFF >/dev/null
cmake --build "$ROOT/build-asan" --parallel "$(nproc)"
cd "$ROOT/build-asan"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"
