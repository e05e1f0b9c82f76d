#!/bin/bash
# FreeRandom and the other shared engine values are touched by network
# threads: run the threaded tests of the engine foundation under
# ThreadSanitizer. Runs from the repository root.
set -euo pipefail
BUILD="$(pwd)/build-tsan"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_UNITY_BUILD=ON -DKORVEX_TSAN=ON -DKORVEX_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target core_tests -j2
TSAN_OPTIONS=halt_on_error=1 "$BUILD/tests/core_tests" --gtest_filter='*Thread*'
# The audio thread mixes while the main thread changes channels.
cmake --build "$BUILD" --target sound_tests -j2
TSAN_OPTIONS=halt_on_error=1 "$BUILD/tests/sound_tests" --gtest_filter='Output*'
# The sound system: the audio thread mixes loops, re-triggers and group
# sounds while the main thread triggers, stops, advances, reloads the sound
# data, clears the cache and restarts the library.
KORVEX_SOUND_STRESS_SECONDS=10 TSAN_OPTIONS=halt_on_error=1 "$BUILD/tests/sound_tests" \
  --gtest_filter='SoundSystemThreads*'

# The network library and the lock-step client and server share their
# inboxes and flags with receive threads: every net_ test runs here.
cmake --build "$BUILD" --target net_tests -j2
TSAN_OPTIONS=halt_on_error=1 "$BUILD/tests/net_tests"

# The sound statistics window and the parameter editor's live plot read
# what the audio thread writes while it mixes.
cmake --build "$BUILD" --target gui_tests -j2
TSAN_OPTIONS=halt_on_error=1 "$BUILD/tests/gui_tests" --gtest_filter='SoundWindowsThreads*'
