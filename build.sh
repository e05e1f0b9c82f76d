#!/bin/bash
# Builds Korvex and runs it or its tests. Installs what is missing first.
#   ./build.sh play   build and start the game
#   ./build.sh test   build the normal and the sanitizer configuration and run every test
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

JOBS=$(nproc 2>/dev/null || echo 2)

# Every configuration is a unity build: its sources are compiled in
# batches, which reads the headers they share once a batch instead of once
# a file (a full build takes a fraction of the time; see
# cmake/unity_build.cmake).
configure_and_build() {
  local dir=$1; shift
  cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja -DCMAKE_UNITY_BUILD=ON "$@" >/dev/null
  cmake --build "$ROOT/$dir" -j "$JOBS"
}

# Runs the tests of one build folder: those that open a window on a
# private virtual display, the rest directly. The second run leaves out
# what the first already set up (the end-to-end game whose recording a
# display test replays).
run_ctest() {
  local dir=$1
  # The tests run side by side, one per processor: Mesa's software
  # renderer, which every test that draws uses, would otherwise start a
  # thread per processor in each of them.
  export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
  (cd "$ROOT/$dir" && ctest -LE xvfb --output-on-failure -j "$JOBS")
  if [ -n "$(cd "$ROOT/$dir" && ctest -N -L xvfb | grep -E '^ *Test +#')" ]; then
    (cd "$ROOT/$dir" && "$ROOT/tools/with_display.sh" ctest -L xvfb --fixture-exclude-setup e2e_recording \
      --output-on-failure -j "$JOBS")
  fi
}

case "${1:-}" in
  play)
    "$ROOT/tools/install_deps.sh"
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_TESTS=OFF -DKORVEX_BENCH=OFF
    exec "$ROOT/build/korvex" "${@:2}"
    ;;
  test)
    "$ROOT/tools/install_deps.sh"
    echo "=== normal build ==="
    # Tests and benchmarks named: a game built by "play" in the same folder
    # left them off.
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_DEBUG_INFO=lines \
      -DKORVEX_TESTS=ON -DKORVEX_BENCH=ON
    run_ctest build
    echo "=== AddressSanitizer + UndefinedBehaviorSanitizer build ==="
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DKORVEX_DEBUG_INFO=lines -DKORVEX_SANITIZE=ON \
      -DKORVEX_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest build-asan
    if [ -x "$ROOT/tools/extra_checks.sh" ]; then
      "$ROOT/tools/extra_checks.sh"
    fi
    ;;
  *)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
