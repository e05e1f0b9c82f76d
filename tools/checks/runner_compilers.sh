#!/bin/bash
# Every peer must compute the same world whatever compiler built its game:
# builds the headless runner with clang at -O2 and compares the lines it
# prints for each tick with those of the g++ builds of the test command, the
# normal one (build/) and the -O0 sanitizer one (build-asan/). Fails naming
# the first tick that differs. Runs from the repository root, after those
# two builds.
#
# The clang runner is built in the fuzz build folder, which is clang's
# already and -O2 (the project's default build type): the runner needs the
# uninstrumented libraries, built there only for it, and the data archive.
# The sanitizer build plays some fifteen times slower, so its games stop
# after KORVEX_RUNNER_ASAN_TICKS ticks (2000 by default; 0 plays them to the
# end).
set -euo pipefail
ROOT=$(pwd)
CLANG_BUILD="$ROOT/build-fuzz"
OUT="$CLANG_BUILD/runner_compilers"
SEEDS="1 2"
ASAN_TICKS=${KORVEX_RUNNER_ASAN_TICKS:-2000}
case "$ASAN_TICKS" in
  ''|*[!0-9]*) echo "KORVEX_RUNNER_ASAN_TICKS must be a number of ticks" >&2; exit 2 ;;
esac

for dir in build build-asan; do
  if [ ! -f "$ROOT/$dir/build.ninja" ]; then
    echo "$dir/ is not configured: run ./build.sh test first" >&2
    exit 2
  fi
  # Up to date after the test command already; rebuilt here when run by hand.
  cmake --build "$ROOT/$dir" --target korvex_runner -j2 >/dev/null
done

# The same options as the fuzz check, with the tests folder, where the
# runner lives.
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$CLANG_BUILD" -G Ninja -DCMAKE_UNITY_BUILD=ON -DKORVEX_DEBUG_INFO=lines \
    -DKORVEX_FUZZ=ON -DKORVEX_TESTS=ON -DKORVEX_BENCH=OFF >/dev/null
cmake --build "$CLANG_BUILD" --target korvex_runner -j2

# clang contracts a*b+c into one instruction unless told not to; the world
# must also never be built for fast maths.
python3 - "$CLANG_BUILD/compile_commands.json" <<'PY'
import json
import sys

commands = sys.argv[1]
# The fuzz targets compile some of the same sources again, instrumented:
# only the objects of the libraries the runner links, and its own, count.
runner = ('CMakeFiles/korvex_world.dir/', 'CMakeFiles/vendrel_core.dir/', 'CMakeFiles/korvex_runner.dir/')
checked = 0
for entry in json.load(open(commands)):
    flags = entry['command'].split()
    output = flags[flags.index('-o') + 1] if '-o' in flags else ''
    if not any(part in output for part in runner):
        continue
    checked += 1
    wrong = []
    if 'clang' not in flags[0]:
        wrong.append('not compiled by clang')
    if '-O2' not in flags:
        wrong.append('not -O2')
    contract = [f for f in flags if f.startswith('-ffp-contract=')]
    if not contract or contract[-1] != '-ffp-contract=off':
        wrong.append('contraction not off')
    if any(f in ('-ffast-math', '-Ofast') or f.startswith('-fsanitize') for f in flags):
        wrong.append('fast maths or instrumentation')
    if wrong:
        sys.exit('%s: %s' % (entry['file'], ', '.join(wrong)))
if checked == 0:
    sys.exit('no objects of the runner in ' + commands)
PY

rm -rf "$OUT"
mkdir -p "$OUT"

# Plays seed $2 with the runner of build folder $1 into $OUT/<label>_<seed>.txt.
play() {
  local dir=$1 seed=$2 label=$3
  shift 3
  "$ROOT/$dir/tests/runner/korvex_runner" --seed "$seed" --teams 4 "$@" \
      >"$OUT/${label}_$seed.txt" 2>"$OUT/${label}_$seed.log"
}

# The seeds of one build play side by side; every game is waited for.
play_all() {
  local dir=$1 label=$2 failed=0 pids=() seed
  shift 2
  for seed in $SEEDS; do
    play "$dir" "$seed" "$label" "$@" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  if [ "$failed" != 0 ]; then
    echo "the runner of $dir/ failed: see $OUT/${label}_*.log" >&2
    exit 1
  fi
}

ASAN_ARGS=()
if [ "$ASAN_TICKS" != 0 ]; then ASAN_ARGS=(--max-ticks "$ASAN_TICKS"); fi
play_all build-fuzz clang
play_all build gcc
play_all build-asan gcc_asan "${ASAN_ARGS[@]}"

# Compares two outputs tick by tick. A game cut short by the tick limit is
# compared as far as it went; two whole games must also end alike.
compare() {
  python3 - "$@" <<'PY'
import sys

(name_a, path_a), (name_b, path_b) = zip(sys.argv[1::2], sys.argv[2::2])

def read(path):
    with open(path) as f:
        lines = f.read().split('\n')
    if len(lines) < 2 or lines[-1] != '' or not lines[-2].startswith('end '):
        sys.exit('%s: no end line' % path)
    end = lines[-2].split()
    return lines[:-2], lines[-2], end[1] == '-1'

ticks_a, end_a, cut_a = read(path_a)
ticks_b, end_b, cut_b = read(path_b)
for tick, (a, b) in enumerate(zip(ticks_a, ticks_b), 1):
    if a != b:
        sys.exit('%s and %s differ first at tick %d:\n  %-16s %s\n  %-16s %s'
                 % (name_a, name_b, tick, name_a + ':', a, name_b + ':', b))
common = min(len(ticks_a), len(ticks_b))
if len(ticks_a) != len(ticks_b) and not (cut_a and len(ticks_a) == common or
                                         cut_b and len(ticks_b) == common):
    sys.exit('%s and %s differ first at tick %d:\n  %-16s %s\n  %-16s %s'
             % (name_a, name_b, common + 1, name_a + ':', (ticks_a[common:] or [end_a])[0],
                name_b + ':', (ticks_b[common:] or [end_b])[0]))
if not cut_a and not cut_b and end_a != end_b:
    sys.exit('%s and %s end differently:\n  %-16s %s\n  %-16s %s'
             % (name_a, name_b, name_a + ':', end_a, name_b + ':', end_b))
print('%s and %s: the same %d ticks%s' % (name_a, name_b, common,
      '' if cut_a or cut_b else ', the same end: ' + end_a))
PY
}

failed=0
for seed in $SEEDS; do
  echo "seed $seed:"
  compare "clang -O2" "$OUT/clang_$seed.txt" "g++ -O2" "$OUT/gcc_$seed.txt" || failed=1
  compare "clang -O2" "$OUT/clang_$seed.txt" "g++ -O0 asan" "$OUT/gcc_asan_$seed.txt" || failed=1
done
exit "$failed"
