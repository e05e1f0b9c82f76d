#!/bin/bash
# FreeRandom and the other shared engine values are touched by network
# threads, the sound engine's by the audio thread: runs the tests of threads
# that share data under ThreadSanitizer. Their program holds only those
# tests (tests/CMakeLists.txt), so this build compiles little beside the
# libraries they link. Runs from the repository root.
set -euo pipefail
BUILD="$(pwd)/build-tsan"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_UNITY_BUILD=ON -DKORVEX_DEBUG_INFO=lines -DKORVEX_TSAN=ON \
    -DKORVEX_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target thread_tests -j2
# The sound system's stress test: the audio thread mixes loops, re-triggers
# and group sounds while the main thread triggers, stops, advances, reloads
# the sound data, clears the cache and restarts the library.
KORVEX_SOUND_STRESS_SECONDS=10 TSAN_OPTIONS=halt_on_error=1 "$BUILD/tests/thread_tests"
