#!/bin/bash
# Builds the libFuzzer target of the Directory parser with clang and runs it
# for a bounded time. The seeds are written fresh into the build folder;
# what the fuzzer finds on top of them stays in its own corpus folder there.
set -euo pipefail
ROOT=$(pwd)
BUILD="$ROOT/build-fuzz"

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja \
    -DKORVEX_FUZZ=ON -DKORVEX_TESTS=OFF -DKORVEX_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target directory_fuzz -j2

SEEDS="$BUILD/fuzz/directory_seeds"
CORPUS="$BUILD/fuzz/directory_corpus"
rm -rf "$SEEDS"
mkdir -p "$SEEDS" "$CORPUS"

python3 - "$SEEDS" <<'EOF'
import os
import struct
import sys

out = sys.argv[1]

def count(value):
    if 0 <= value < 255:
        return bytes([value])
    return b'\xff' + struct.pack('<i', value)

def text(value):
    if value is None:
        return count(-1)
    return count(len(value)) + value

def item(name, tag, payload):
    return text(name) + bytes([tag]) + payload

def directory(name, items=(), subs=()):
    return (b'<' + text(name) + count(len(items)) + b''.join(items)
            + count(len(subs)) + b''.join(subs) + b'>')

every_type = [
    item(b'i', 1, struct.pack('<i', -5)),
    item(b'f', 2, struct.pack('<f', 1.5)),
    item(b'c', 3, b'x'),
    item(b's', 4, text(b'hello')),
    item(b'n', 4, text(None)),
    item(b'b', 5, b'\x01'),
    item(b'v', 6, struct.pack('<i', 4) + b'\x00\x01\x02\x03'),
    item(b'x', 7, struct.pack('<d', 0.25)),
]
letters = [directory(b'letter', [item(b'c', 4, text(b'ObjectAction')),
                                 item(b'cl', 1, struct.pack('<i', k)),
                                 item(b'objId', 1, struct.pack('<i', 1200 + k)),
                                 item(b'lon', 7, struct.pack('<d', -74.12))])
           for k in range(4)]

seeds = {
    'example': directory(b'd', [item(b'c', 1, struct.pack('<i', 5))]) + b'\x00',
    'empty': directory(b'd') + b'\x00',
    'every_type': directory(b'd', every_type),
    'server_update': directory(b'd', [item(b'c', 4, text(b'Update')),
                                      item(b'seq', 1, struct.pack('<i', 4211))], letters) + b'\x00',
    'nested': directory(b'a', [], [directory(b'b', every_type[:2], [directory(b'c')])]),
    'long_text': directory(b'd', [item(b's', 4, text(b'y' * 300))]),
    'long_raw': directory(b'd', [item(b'v', 6, struct.pack('<i', 600) + bytes(range(256)) * 2 + bytes(88))]),
    'absent_names': directory(None, [item(None, 1, struct.pack('<i', 1))], [directory(None)]),
    'overlong_length': b'<' + b'\xff' + struct.pack('<i', 10241) + b'\x00\x00>',
    'path_names': directory(b'd', [item(b'a/b', 1, struct.pack('<i', 1)), item(b'', 5, b'\x00'),
                                   item(b'//', 3, b'q')],
                            [directory(b'a', [], [directory(b'b')]), directory(b'')]),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
EOF

# Datagrams are at most 10240 bytes; recordings hold the same packets. The
# fuzzer's progress lines go to a log; a failure shows its end.
LOG="$BUILD/fuzz/directory_fuzz.log"
if ! "$BUILD/fuzz/directory_fuzz" -max_total_time=60 -max_len=10240 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$BUILD/fuzz/" \
    "$CORPUS" "$SEEDS" >"$LOG" 2>&1; then
  tail -n 60 "$LOG"
  echo "directory_fuzz failed; the input is saved under $BUILD/fuzz/" >&2
  exit 1
fi
grep '^stat::' "$LOG"
