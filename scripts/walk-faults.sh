#!/usr/bin/env bash
# Puts back, one at a time, each fault the keyboard walk must catch (tests/walk/faults/*.patch,
# one file a fault, named for it), builds the walk programs on a scratch copy of the tree and
# runs their seeded walks in batches: the suite's own seeds, then from seed 1000, then from
# 7000, each only when the one before caught nothing. Walks side by side may fail to settle
# under load, so a catch counts only when its program and seed, replayed alone, fail with the
# fault and hold without it. Prints, for each fault, the batch, first seed and invariant that
# caught it, or why not; exits non-zero when a fault is missed, unconfirmed or does not apply or
# build. Not part of the suite: run it before a keyboard change is called done.
#   bash scripts/walk-faults.sh [FAULT ...]     (names without .patch; all when none)
# TERVOLA_WALKS sets the walks per batch (60), TERVOLA_FAULT_SCRATCH the scratch folder (its
# results/ keeps the table and the log of every failing walk), TERVOLA_FAULT_JOBS the build
# jobs (all processors).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FAULTS="$ROOT/tests/walk/faults"
WALKS="${TERVOLA_WALKS:-60}"
JOBS="${TERVOLA_FAULT_JOBS:-$(nproc)}"
BATCHES=(suite 1000 7000)
PROGRAMS=(walk_tst_salewalk walk_tst_outwalk walk_tst_voucherwalk walk_tst_querywalk walk_tst_paywalk walk_tst_masterwalk walk_tst_programwalk)
SCRATCH="${TERVOLA_FAULT_SCRATCH:-${TMPDIR:-/tmp}/tervola-walk-faults}"
RESULTS="$SCRATCH/results"

bash "$ROOT/scripts/setup.sh"

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$FAULTS"/*.patch; do names+=("$(basename "$f" .patch)"); done
fi

# The scratch tree: the committed and uncommitted state of this one, without its builds. One
# build folder serves every fault, so each build only compiles what its patch touches. Only
# files whose content differs are written, and so get a newer time than any object built
# before: a file a fault touched, or one left patched by a broken-off run, is recompiled. (Files
# put back with their old times would leave the faulty objects in place.)
sync_tree() {
  local f
  mkdir -p "$SCRATCH/src"
  (cd "$ROOT" && git ls-files -co --exclude-standard -z) >"$SCRATCH/listed"
  : >"$SCRATCH/files"
  while IFS= read -r -d '' f; do
    [ -f "$ROOT/$f" ] || continue  # deleted, not yet staged
    printf '%s\0' "$f" >>"$SCRATCH/files"
    if ! cmp -s "$ROOT/$f" "$SCRATCH/src/$f"; then
      mkdir -p "$(dirname "$SCRATCH/src/$f")"
      cp --preserve=mode "$ROOT/$f" "$SCRATCH/src/$f"
    fi
  done <"$SCRATCH/listed"
  comm -z -23 <(cd "$SCRATCH/src" && find . -type f -printf '%P\0' | sort -z) <(sort -z "$SCRATCH/files") \
    | (cd "$SCRATCH/src" && xargs -0 -r rm -f --)
}
legacy=0
[ -d "$SCRATCH/src" ] && [ ! -e "$SCRATCH/src-by-content" ] && legacy=1
sync_tree
if [ "$legacy" -eq 1 ]; then
  # Put back with old times by an earlier form of this script: what a fault touched may have
  # stale objects.
  sed -n 's|^+++ b/\([^\t]*\).*|\1|p' "$FAULTS"/*.patch | sort -u | while IFS= read -r f; do
    if [ -f "$SCRATCH/src/$f" ]; then touch "$SCRATCH/src/$f"; fi
  done
fi
touch "$SCRATCH/src-by-content"
cmake -S "$SCRATCH/src" -B "$SCRATCH/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
rm -rf "$RESULTS"
mkdir -p "$RESULTS"

build() {
  cmake --build "$SCRATCH/build" --parallel "$JOBS" --target "${PROGRAMS[@]}" >"$SCRATCH/build.log" 2>&1
}

# "seed invariant" of the first walk a log tells broke, nothing when none did.
broke() {
  sed -n 's/^walk .* (seed \([0-9]*\)) broke "\([^"]*\)".*/\1 \2/p' "$1" | head -1
}

# Runs the walk programs' seeded walks of one batch side by side. Prints "program seed
# invariant" of each program's first failing walk, lowest seed first ("program - exit-N" for
# one that failed without a walk failing); their logs are kept in folder $2.
run_batch() {
  local seed="$1" keep="$2" logs="$SCRATCH/run" p i rc found
  rm -rf "$logs"
  mkdir -p "$logs"
  local pids=() rcs=()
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
  for i in "${!PROGRAMS[@]}"; do
    rc=0
    wait "${pids[$i]}" || rc=$?
    rcs+=("$rc")
  done
  for i in "${!PROGRAMS[@]}"; do
    p="${PROGRAMS[$i]}"
    found="$(broke "$logs/$p.log")"
    if [ -n "$found" ]; then
      mkdir -p "$keep"
      cp "$logs/$p.log" "$keep/$p-${found%% *}.log"
      echo "$p $found"
    elif [ "${rcs[$i]}" -ne 0 ]; then
      mkdir -p "$keep"
      cp "$logs/$p.log" "$keep/$p-exit-${rcs[$i]}.log"
      echo "$p - exit-${rcs[$i]}"
    fi
  done | sort -k2,2n
  rm -rf "$logs"
}

# Replays one program's walk of one seed alone, its log in $3. Prints the invariant it broke
# ("exit-N" when the program failed otherwise), nothing when the walk held.
replay() {
  local rc=0 found
  mkdir -p "$(dirname "$3")"
  TERVOLA_WALKS=1 TERVOLA_WALK_SEED="$2" TERVOLA_WALK_FIRST_FAILURE=1 \
    "$SCRATCH/build/tests/$1" seededWalks >"$3" 2>&1 || rc=$?
  found="$(broke "$3")"
  if [ -n "$found" ]; then
    echo "${found#* }"
  elif [ "$rc" -ne 0 ]; then
    echo "exit-$rc"
  fi
}

notes=()

# The program as it stands must pass the batches first: a walk that fails without a fault
# would "catch" every fault. A walk that fails only beside the others is noted and let go.
echo "without a fault" >&2
if ! build; then
  echo "the program without a fault does not build: $SCRATCH/build.log" >&2
  exit 1
fi
for seed in "${BATCHES[@]}"; do
  while read -r program first invariant; do
    [ -n "$program" ] || continue
    if [ "$first" = - ]; then
      echo "without a fault, $program failed with no walk failing ($invariant): $RESULTS/baseline" >&2
      exit 1
    fi
    alone="$(replay "$program" "$first" "$RESULTS/baseline/$program-$first-alone.log")"
    if [ -n "$alone" ]; then
      echo "the program fails the walks without a fault put back: $program seed $first broke \"$alone\" alone: $RESULTS/baseline" >&2
      exit 1
    fi
    notes+=("without a fault, $program seed $first broke \"$invariant\" in batch $seed but held alone")
  done < <(run_batch "$seed" "$RESULTS/baseline")
done

# One row a fault: batch, seed, program, invariant, state ("yes" once confirmed).
rows=()
pending=0
status=0
count=0
for name in "${names[@]}"; do
  count=$((count + 1))
  echo "[$count/${#names[@]}] $name" >&2
  patch_file="$FAULTS/$name.patch"
  if [ ! -f "$patch_file" ]; then
    rows+=("$name|no such fault||||")
    status=1
    continue
  fi
  if ! patch -d "$SCRATCH/src" -p1 --dry-run -s <"$patch_file" >/dev/null 2>&1; then
    rows+=("$name|does not apply||||")
    status=1
    continue
  fi
  patch -d "$SCRATCH/src" -p1 -s --no-backup-if-mismatch <"$patch_file"
  if ! build; then
    mkdir -p "$RESULTS/$name"
    cp "$SCRATCH/build.log" "$RESULTS/$name/build.log"
    rows+=("$name|does not build||||see $RESULTS/$name/build.log")
    status=1
  else
    row=""
    unconfirmed=""
    for seed in "${BATCHES[@]}"; do
      while read -r program first invariant; do
        [ -n "$program" ] || continue
        if [ "$first" = - ]; then
          [ -n "$unconfirmed" ] || unconfirmed="$name|$seed|-|$program|$invariant|no: failed with no walk failing"
          continue
        fi
        alone="$(replay "$program" "$first" "$RESULTS/$name/$program-$first-alone.log")"
        if [ -n "$alone" ]; then
          row="$name|$seed|$first|$program|$alone|"
          pending=1
          break
        fi
        [ -n "$unconfirmed" ] || unconfirmed="$name|$seed|$first|$program|$invariant|no: held alone"
      done < <(run_batch "$seed" "$RESULTS/$name")
      [ -z "$row" ] || break
    done
    if [ -n "$row" ]; then
      rows+=("$row")
    elif [ -n "$unconfirmed" ]; then
      rows+=("$unconfirmed")
      status=1
    else
      rows+=("$name|missed||||")
      status=1
    fi
  fi
  patch -d "$SCRATCH/src" -p1 -R -s --no-backup-if-mismatch <"$patch_file"
done

# Each catch replayed alone without its fault, against one build of the program as it stands.
built=1
if [ "$pending" -eq 1 ] && ! build; then
  built=0
fi
table="$RESULTS/table.txt"
{
  printf '%-44s %-8s %-24s %-10s %s\n' fault batch "first seed" invariant confirmed
  for row in "${rows[@]}"; do
    IFS='|' read -r name batch first program invariant state <<<"$row"
    case "$batch" in
      "no such fault" | "does not apply" | "does not build" | missed)
        printf '%-44s %s%s\n' "$name" "$batch" "${state:+ ($state)}"
        continue ;;
    esac
    if [ -z "$state" ]; then
      if [ "$built" -eq 0 ]; then
        state="no: the program without the fault does not build"
      elif [ -n "$(replay "$program" "$first" "$RESULTS/$name/$program-$first-without-fault.log")" ]; then
        state="no: fails without the fault too"
      else
        state=yes
      fi
    fi
    [ "$state" = yes ] || status=1
    printf '%-44s %-8s %-24s %-10s %s\n' "$name" "$batch" "$first (${program#walk_tst_})" "$invariant" "$state"
  done
  for note in "${notes[@]}"; do
    echo "note: $note"
  done
  echo "logs: $RESULTS"
} >"$table"
cat "$table"
exit $status
