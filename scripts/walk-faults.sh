#!/usr/bin/env bash
# Puts back, one at a time, each fault the keyboard walk must catch (tests/walk/faults/*.patch,
# one file a fault, named for it), builds the walk programs on a scratch copy of the tree and
# runs their seeded walks in batches of 60: the suite's own seeds, then 60 from seed 1000, then
# 60 from seed 7000, each only when the one before let the fault through. Prints, for each
# fault, the batch, first seed and invariant that caught it, or "missed". Not part of the
# suite: run it before a keyboard change is called done.
#   bash scripts/walk-faults.sh [FAULT ...]     (names without .patch; all when none)
# TERVOLA_WALKS sets the walks per batch (60), TERVOLA_FAULT_SCRATCH the scratch folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FAULTS="$ROOT/tests/walk/faults"
WALKS="${TERVOLA_WALKS:-60}"
BATCHES=(suite 1000 7000)
PROGRAMS=(walk_tst_salewalk walk_tst_outwalk walk_tst_voucherwalk walk_tst_querywalk walk_tst_paywalk walk_tst_masterwalk walk_tst_programwalk)
SCRATCH="${TERVOLA_FAULT_SCRATCH:-${TMPDIR:-/tmp}/tervola-walk-faults}"

bash "$ROOT/scripts/setup.sh"

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$FAULTS"/*.patch; do names+=("$(basename "$f" .patch)"); done
fi

# The scratch tree: the committed and uncommitted state of this one, without its builds. One
# build folder serves every fault, so each build only compiles what its patch touches.
# Files keep their times, so a second run rebuilds only what changed.
rm -rf "$SCRATCH/src"
mkdir -p "$SCRATCH/src"
(cd "$ROOT" && git ls-files -co --exclude-standard -z | tar --null -T - -cf -) | tar -C "$SCRATCH/src" -xf -
cmake -S "$SCRATCH/src" -B "$SCRATCH/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# Runs the walk programs' seeded walks of one batch side by side; prints "program seed
# invariant" of the lowest failing seed, nothing when every walk held.
run_batch() {
  local seed="$1" logs
  logs="$(mktemp -d)"
  local pids=()
  for p in "${PROGRAMS[@]}"; do
    # "suite": each program's own first seed, as the suite runs it.
    if [ "$seed" = suite ]; then
      env -u TERVOLA_WALK_SEED TERVOLA_WALKS="$WALKS" TERVOLA_WALK_FIRST_FAILURE=1 \
        "$SCRATCH/build/tests/$p" seededWalks >"$logs/$p.log" 2>&1 &
    else
      TERVOLA_WALKS="$WALKS" TERVOLA_WALK_SEED="$seed" TERVOLA_WALK_FIRST_FAILURE=1 \
        "$SCRATCH/build/tests/$p" seededWalks >"$logs/$p.log" 2>&1 &
    fi
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  for p in "${PROGRAMS[@]}"; do
    sed -n 's/^walk .* (seed \([0-9]*\)) broke "\([a-z]*\)".*/\1 \2/p' "$logs/$p.log" | head -1 \
      | sed "s/^/$p /"
  done | sort -k2,2n | head -1
  rm -rf "$logs"
}

# The program as it stands must pass the batches first: a walk that fails without a fault
# would "catch" every fault.
cmake --build "$SCRATCH/build" --parallel "$(nproc)" --target "${PROGRAMS[@]}" >"$SCRATCH/build.log" 2>&1
for seed in "${BATCHES[@]}"; do
  baseline="$(run_batch "$seed")"
  if [ -n "$baseline" ]; then
    echo "the program fails the walks without a fault put back: $baseline" >&2
    exit 1
  fi
done

printf '%-44s %-8s %-24s %s\n' fault batch "first seed" invariant
status=0
for name in "${names[@]}"; do
  patch_file="$FAULTS/$name.patch"
  if ! patch -d "$SCRATCH/src" -p1 --dry-run -s <"$patch_file" >/dev/null; then
    printf '%-44s %s\n' "$name" "does not apply"
    status=1
    continue
  fi
  patch -d "$SCRATCH/src" -p1 -s <"$patch_file"
  caught=""
  if cmake --build "$SCRATCH/build" --parallel "$(nproc)" --target "${PROGRAMS[@]}" >"$SCRATCH/build.log" 2>&1; then
    for seed in "${BATCHES[@]}"; do
      caught="$(run_batch "$seed")"
      [ -n "$caught" ] && break
    done
    if [ -n "$caught" ]; then
      read -r program first invariant <<<"$caught"
      printf '%-44s %-8s %-24s %s\n' "$name" "$seed" "$first (${program#walk_tst_})" "$invariant"
    else
      printf '%-44s %s\n' "$name" missed
      status=1
    fi
  else
    printf '%-44s %s\n' "$name" "does not build (see $SCRATCH/build.log)"
    status=1
  fi
  patch -d "$SCRATCH/src" -p1 -R -s <"$patch_file"
done
exit $status
