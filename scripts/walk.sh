#!/usr/bin/env bash
# The long run of the keyboard walk: WALKS seeded walks from SEED in each walk program
# ("业务开单", "外协开单", the vouchers, "业务查询", "外协付款", the master-data editors, the whole
# program), side by side, each under an X display of its own. The suite runs a fixed set of seeds; a failure prints its seed and the shortest key
# list that still fails, to be kept as a fixed case.
#   bash scripts/walk.sh [WALKS] [SEED]
# TERVOLA_WALK_LENGTH sets the keys per walk (40).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WALKS="${1:-200}"
SEED="${2:-$(date +%s)}"
PROGRAMS=(walk_tst_salewalk walk_tst_outwalk walk_tst_voucherwalk walk_tst_querywalk walk_tst_paywalk walk_tst_masterwalk walk_tst_programwalk)
bash "$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build" --parallel "$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))" --target "${PROGRAMS[@]}"
echo "keyboard walk: $WALKS walks per program from seed $SEED"
LOGS="$(mktemp -d)"
pids=()
for p in "${PROGRAMS[@]}"; do
  TERVOLA_WALKS="$WALKS" TERVOLA_WALK_SEED="$SEED" "$ROOT/build/tests/$p" seededWalks >"$LOGS/$p.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!PROGRAMS[@]}"; do
  if wait "${pids[$i]}"; then
    echo "${PROGRAMS[$i]}: every walk held"
  else
    status=1
    echo "${PROGRAMS[$i]}: FAILED"
    grep -A6 "^walk " "$LOGS/${PROGRAMS[$i]}.log" || tail -20 "$LOGS/${PROGRAMS[$i]}.log"
  fi
done
rm -rf "$LOGS"
exit $status
