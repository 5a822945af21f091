#!/usr/bin/env bash
# Builds the tests again as a Debug build with the address and undefined-behaviour sanitizers in
# build-asan/ and runs the suite there, where any sanitizer report fails its test.
# The folders are shared libraries here, so that the test programs don't each carry a copy of
# them; the test programs' own code is not instrumented (CMakeLists.txt), and the libraries
# are linked so that their calls never land in a test program's uninstrumented copy of an
# inline function (cmake/TervolaModule.cmake; scripts/interposed-bindings.sh counts them).
# Arguments go to ctest, e.g. `bash scripts/test-sanitized.sh -R login`.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/setup.sh" "$ROOT/build-asan"
cmake -S "$ROOT" -B "$ROOT/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTERVOLA_SANITIZE=ON \
      -DTERVOLA_BUILD_BENCH=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=OFF \
      -DTERVOLA_SHARED_MODULES=ON >/dev/null
cmake --build "$ROOT/build-asan" --parallel "$(nproc)"
bash "$ROOT/scripts/interposed-bindings.sh" "$ROOT/build-asan/tests/frames_tst_linegridkeys"
cd "$ROOT/build-asan"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"
