#!/bin/bash
# FreeRandom and the other shared engine values are touched by network
# threads: run the threaded tests of the engine foundation under
# ThreadSanitizer. Runs from the repository root.
set -euo pipefail
BUILD="$(pwd)/build-tsan"
cmake -S . -B "$BUILD" -G Ninja -DKORVEX_TSAN=ON -DKORVEX_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target core_tests -j2
TSAN_OPTIONS=halt_on_error=1 "$BUILD/tests/core_tests" --gtest_filter='*Thread*'

# The network library and the lock-step client and server share their
# inboxes and flags with receive threads: every net_ test runs here.
cmake --build "$BUILD" --target net_tests -j2
TSAN_OPTIONS=halt_on_error=1 "$BUILD/tests/net_tests"
