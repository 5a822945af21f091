#!/usr/bin/env bash
# The long run of the workbook fuzz test: mutated copies of the fixture workbooks, each read
# or refused with an error text. The suite runs a few hundred.
#   bash scripts/fuzz-workbooks.sh [RUNS] [SEED]          in build/
#   bash scripts/fuzz-workbooks.sh --asan [RUNS] [SEED]   in a build of its own (build-asan/) with
#                                                        the address and undefined-behaviour sanitizers
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ASAN=0
if [ "${1:-}" = "--asan" ]; then
  ASAN=1
  shift
fi
RUNS="${1:-5000}"
SEED="${2:-20261212}"
bash "$ROOT/scripts/setup.sh"
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ $ASAN -eq 1 ]; then
  BUILD="$ROOT/build-asan"
  FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTERVOLA_BUILD_BENCH=OFF \
        "-DCMAKE_C_FLAGS=$FLAGS" "-DCMAKE_CXX_FLAGS=$FLAGS" \
        "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" "${LAUNCHER[@]}" >/dev/null
else
  BUILD="$ROOT/build"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" >/dev/null
fi
cmake --build "$BUILD" --parallel "$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))" --target sheets_tst_workbookfuzz
# Qt Test ends a test function after five minutes; the long run gets room for the runs asked
# for, 2 s a workbook (20 s with the sanitizers) where one takes some 25 ms on an idle machine,
# so that a busy machine never cuts it short; never less than Qt's own limit, at most Qt's
# largest. It only stops a run that hangs.
PER_RUN_MS=2000
if [ $ASAN -eq 1 ]; then PER_RUN_MS=20000; fi
TIMEOUT_MS=$(( RUNS * PER_RUN_MS ))
if [ $TIMEOUT_MS -lt 300000 ]; then TIMEOUT_MS=300000; fi
if [ $TIMEOUT_MS -gt 2147483647 ]; then TIMEOUT_MS=2147483647; fi
QT_QPA_PLATFORM=offscreen WORKBOOK_FUZZ_RUNS="$RUNS" WORKBOOK_FUZZ_SEED="$SEED" \
  QTEST_FUNCTION_TIMEOUT="$TIMEOUT_MS" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" "$BUILD/tests/sheets_tst_workbookfuzz"
