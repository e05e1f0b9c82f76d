#!/bin/bash
# Checks that need a build of their own (thread sanitizer, fuzzing, the
# headless game built by clang against the g++ builds). Each script under
# tools/checks/ is one check; all of them run, in name order.
set -euo pipefail
cd "$(dirname "$0")/.."
for check in tools/checks/*.sh; do
  [ -e "$check" ] || continue
  echo "=== $(basename "$check" .sh) ==="
  bash "$check"
done
