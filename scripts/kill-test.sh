#!/usr/bin/env bash
# The long crash run of the document state engine: a process auditing and un-auditing orders
# is killed N times (default 300) at random moments, and the database checked after each kill.
#   bash scripts/kill-test.sh [N]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/build.sh"
TERVOLA_KILL_ROUNDS="${1:-300}" QT_QPA_PLATFORM=offscreen "$ROOT/build/tests/documents_tst_billstatekill"
