#!/bin/bash
# Builds the libFuzzer targets of the parsers of outside input with clang and
# runs each for a bounded time. The seeds are written fresh into the build
# folder; what a fuzzer finds on top of them stays in its own corpus folder
# there. KORVEX_FUZZ_SECONDS (20 by default) and KORVEX_FUZZ_DIRECTORY_SECONDS
# (60) set the run times, for a longer run by hand.
set -euo pipefail
ROOT=$(pwd)
# The seed writers below share the letter encoders of tools/checks.
export PYTHONPATH="$ROOT/tools/checks${PYTHONPATH:+:$PYTHONPATH}"
BUILD="$ROOT/build-fuzz"
FUZZ="$BUILD/fuzz"
NAMES="directory preferences language bmp text_reader archive style gameoptions"

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_UNITY_BUILD=ON -DKORVEX_DEBUG_INFO=lines \
    -DKORVEX_FUZZ=ON -DKORVEX_TESTS=OFF -DKORVEX_BENCH=OFF >/dev/null
TARGETS=()
for name in $NAMES; do TARGETS+=("${name}_fuzz"); done
# The archive seeds are written by the game's own packer.
cmake --build "$BUILD" --target "${TARGETS[@]}" korvex_archive -j2

for name in $NAMES; do
  rm -rf "$FUZZ/${name}_seeds"
  mkdir -p "$FUZZ/${name}_seeds" "$FUZZ/${name}_corpus"
done

python3 - "$FUZZ/directory_seeds" <<'PY'
import os
import struct
import sys

out = sys.argv[1]

from letter_encoding import count, item, record as directory, text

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
PY

# Text seeds: the shipped data files, and small files that reach the corners
# of each format.
python3 - "$ROOT" "$FUZZ" <<'PY'
import os
import struct
import sys

root, fuzz = sys.argv[1], sys.argv[2]

def read(path):
    with open(os.path.join(root, path), 'rb') as f:
        return f.read()

def write(target, name, data):
    with open(os.path.join(fuzz, target + '_seeds', name), 'wb') as f:
        f.write(data)

MARKER = b'vigzqhgg4'
texts = {name: read('data/' + name) for name in
         ('prefs_default.txt', 'prefs_default_linux.txt', 'gameoptions.txt', 'language/english.txt')}

for name in ('prefs_default.txt', 'prefs_default_linux.txt'):
    write('preferences', name, texts[name])
write('preferences', 'types',
      b'ScreenWidth = 1024\nInterfaceZoomSpeed = 1.125\nServerAddress = 10.0.0.1\n'
      b'PlayerName = 12345\nPlayerTitle = Commander\nNegative=-7\nEmpty\n')
write('preferences', 'comments', b'# one\n\n# two\n   \n:,\nKey = value # trailing\n--\n')
write('preferences', 'crlf', b'A = 1\r\nB = 2.50\r\nC = text\r\nD = 1.2.3\r\n')
write('preferences', 'overrides', b'Key = 5\nKEY = 6.5\nkey = word\nOther = 1\nother = 2\n')
write('preferences', 'long_lines',
      b'K' * 130 + b' = 1\n' + b'L = ' + b'v' * 300 + b'\n' + b'M=' + b'9' * 260 + b'\n')
write('preferences', 'scrambled', MARKER + b' Tk2ua = 8\n')

english = texts['language/english.txt']
write('language', 'english_name', english + b'\0' + b'S*S has left the game\0' + b'Player One')
write('language', 'english_number', english + b'\0' + b'N*N of *N nukes\0' + b'\x07\x00\x00\x00')
write('language', 'long_name', english + b'\0' + b'S*S, *S and *S\0' + b'x' * 5000)
write('language', 'small',
      b'lang Testish\r\n'
      b'dialog_yes Yes\ndialog_yes Yes again\n'
      b'linux_dialog_no Nope\ndialog_no No\n'
      b'empty_text ***EMPTY***\nbroken_line first\\nsecond\n'
      b'no_text\n'
      b'city\tNew York\tNeu York\r\n'
      b'flagged *S met *S *\n'
      b'\0*S*S\0\xff')

for name, data in texts.items():
    base = os.path.basename(name)
    write('text_reader', base, data)
    write('text_reader', 'scrambled_' + base, MARKER + b'\n' + data)
write('text_reader', 'own_separators', b'\x01\t\n\0New York\tNeu York\nParis\tParis\n')
write('text_reader', 'corners', b'key value#comment\n:,\n\n \t \nlast without lf')
write('text_reader', 'crlf_and_nul', b'A: 1,2\r\nB\0hidden\nVIGZQHGG4 not a marker here\n')
write('text_reader', 'long_line', b'w' * 300 + b'\n' + b'z ' * 200 + b'\n')

write('style', 'default.txt', read('data/styles/default.txt'))
write('style', 'corners',
      b'STYLE\n\tPRIMARYCOL ff0000ff\nEND\n'              # a block without a name
      b'STYLE fontbutton\n\n\tprimarycol 11223344\n'      # keywords in any case
      b'\tSECONDARYCOL AABBCCDD\n\tGLOW 1\n\tSIZE\nEND\n'  # refused hex, unknown, no value
      b'STYLE FontTitle\n\tSIZE nan\n\tNEGATIVE -7\n\tUPPERCASE 99999999999\n'
      b'\tFONT a:b,c\n\tHORIZONTAL 0\nEND\n'
      b'STYLE FontBig\n\tSIZE 1e300\nEND\nSTYLE FontSmall\n\tSIZE -1e-300\nEND\n'
      b'STYLE Last\n\tPRIMARYCOL 01020304\n')           # no END before the end
write('style', 'long_names',
      b'STYLE Font' + b'n' * 300 + b'\n\tFONT ' + b'f' * 300 + b'\nEND\n'
      b'STYLE Font' + b'n' * 290 + b'x\n\tSIZE 3\nEND\n')   # the same first 255 characters
write('style', 'crlf_and_comments',
      b'STYLE A # comment\r\n\tPRIMARYCOL 0a0b0c0d\r\nEND\r\n# STYLE B\r\nSTYLE C\0hidden\n')
write('style', 'scrambled', MARKER + b'\n' + read('data/styles/default.txt'))

options = texts['gameoptions.txt']
write('gameoptions', 'gameoptions.txt', options)
write('gameoptions', 'crlf', options.replace(b'\n', b'\r\n'))
write('gameoptions', 'corners',
      b'# corners\n\nAlpha 0 3 1 0\nZero\n  One, with comma\nTwo\r\n\n'
      b'Broken 2 1 0 0\nNext 0 10 2.7 1   # trailing comment\nShort 1 2\n'
      b'ServerPassword 0 0 0 -1\nsecret\nTitle 0 0 0 -1\n  ' + b't' * 300 + b'\n'
      b'Huge -1e30 1e30 1e30 99999999999\nNan nan inf -inf 0\nGameMode 0 6 9 0\n'
      b'a\nb\nc\nd\ne\nf\ng\n' + b'N' * 300 + b' 0 1 0 -1\n')
write('gameoptions', 'cut_short', b'Many 0 100000 5 0\nfirst\nsecond\n')
write('gameoptions', 'text_at_end', b'Name 0 0 0 -1')
write('gameoptions', 'too_many', b''.join(b'Option%d 0 10 5 1\n' % i for i in range(140)))

def bmp(width, height, bits, rows, palette=b'', core=False):
    if core:
        info = struct.pack('<IHHHH', 12, width, height, 1, bits)
    else:
        info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, 0, 2835, 2835, 0, 0)
    offset = 14 + len(info) + len(palette)
    pixels = b''.join(rows)
    return b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) + info + palette + pixels

palette256 = b''.join(bytes([i, 255 - i, i // 2, 0]) for i in range(256))
palette16 = b''.join(bytes([i * 16, i * 8, 255 - i * 16, 0]) for i in range(16))
core_palette = b''.join(bytes([i, i, 255 - i]) for i in range(16))
write('bmp', 'rgb_3x2', bmp(3, 2, 24, [bytes(range(9)) + b'\0' * 3, bytes(range(9, 18)) + b'\0' * 3]))
write('bmp', 'indexed8_5x2', bmp(5, 2, 8, [bytes([0, 1, 2, 3, 255]) + b'\0' * 3] * 2, palette256))
write('bmp', 'indexed4_5x3', bmp(5, 3, 4, [b'\x01\x23\x4f\0'] * 3, palette16))
write('bmp', 'core_8bit', bmp(2, 2, 8, [b'\x00\x0f\0\0'] * 2, core_palette, core=True))
write('bmp', 'core_24bit', bmp(1, 1, 24, [b'\x10\x20\x30\0'], core=True))
write('bmp', 'empty_size', bmp(0, 0, 24, []))
write('bmp', 'truncated', bmp(4, 4, 24, [b'\x01' * 12])[:-5])
compressed = bytearray(bmp(1, 1, 8, [b'\0\0\0\0'], palette256))
compressed[30] = 1
write('bmp', 'compressed', bytes(compressed))
PY

TREE="$FUZZ/archive_tree"
rm -rf "$TREE"
mkdir -p "$TREE/data/language" "$TREE/data/deep/er/still" "$TREE/data/empty"
cp "$ROOT/data/prefs_default_linux.txt" "$TREE/data/"
printf 'lang Testish\ndialog_yes Ja\n' >"$TREE/data/language/testish.txt"
printf 'one\n' >"$TREE/data/deep/er/still/file.txt"
printf 'upper\n' >"$TREE/data/Case.txt"
printf 'lower\n' >"$TREE/data/case.txt"
: >"$TREE/data/empty.txt"
printf 'top\n' >"$TREE/top.txt"
"$BUILD/korvex_archive" -C "$TREE" "$FUZZ/archive_seeds/tree.dat" data top.txt
"$BUILD/korvex_archive" -C "$TREE" "$FUZZ/archive_seeds/one_file.dat" top.txt
"$BUILD/korvex_archive" -C "$TREE" "$FUZZ/archive_seeds/folders.dat" data/deep data/empty

# Runs one target for a bounded time from inside the build folder, where a
# fatal error report would land (some targets move on into a scratch folder
# of their own, hence the full paths). Its progress lines go to a log; a
# crash, a sanitizer report or a failed check of the target shows the log's
# end. CI runs with a fixed seed so a result can be reproduced; set
# KORVEX_FUZZ_SEED=0 to explore with a random one.
run_target() {
  local name=$1 seconds=$2 max_len=$3
  local log="$FUZZ/${name}_fuzz.log"
  if ! (cd "$FUZZ" && "./${name}_fuzz" -max_total_time="$seconds" -max_len="$max_len" \
      -seed="${KORVEX_FUZZ_SEED:-1}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$FUZZ/${name}_" \
      "$FUZZ/${name}_corpus" "$FUZZ/${name}_seeds" >"$log" 2>&1); then
    tail -n 60 "$log"
    echo "${name}_fuzz failed; the input is saved under $FUZZ/" >&2
    return 1
  fi
  echo "${name}_fuzz: $(grep -h '^stat::number_of_executed_units' "$log")"
}

# The targets run once every one is built and seeded, as many side by side
# as there are processors: each still has its own time.
QUEUED=()
queue_target() { QUEUED+=("$*"); }
run_queued() {
  local failed=0 slots
  slots=$(nproc 2>/dev/null || echo 1)
  for queued in "${QUEUED[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || failed=1; done
    # shellcheck disable=SC2086
    run_target $queued &
  done
  while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || failed=1; done
  return "$failed"
}

SECONDS_EACH=${KORVEX_FUZZ_SECONDS:-20}
# Datagrams are at most 10240 bytes; recordings hold the same packets.
queue_target directory "${KORVEX_FUZZ_DIRECTORY_SECONDS:-60}" 10240
# A text line holds at most 65536 characters; a longer one fails the read
# of its file with a log line. The text reader's inputs reach past that.
queue_target preferences "$SECONDS_EACH" 8192
queue_target language "$SECONDS_EACH" 16384
queue_target bmp "$SECONDS_EACH" 65536
queue_target text_reader "$SECONDS_EACH" 131072
queue_target archive "$SECONDS_EACH" 65536
queue_target style "$SECONDS_EACH" 16384
queue_target gameoptions "$SECONDS_EACH" 16384
# The sample decoder, seeded with the generator's Oggs and with small WAV
# files that reach the corners of the format.
cmake --build "$BUILD" --target sound_decoder_fuzz korvex_sounds -j2
rm -rf "$FUZZ/sound_decoder_seeds"
mkdir -p "$FUZZ/sound_decoder_seeds" "$FUZZ/sound_decoder_corpus"
"$BUILD/korvex_sounds" fixtures "$FUZZ/sound_decoder_seeds"
python3 - "$FUZZ/sound_decoder_seeds" <<'PY'
import os
import struct
import sys

out = sys.argv[1]

def chunk(name, body):
    return name + struct.pack('<I', len(body)) + body

def fmt(tag, channels, rate, bits):
    return chunk(b'fmt ', struct.pack('<HHIIHH', tag, channels, rate, rate * channels * bits // 8,
                                      channels * bits // 8, bits))

def wave(*chunks):
    inner = b'WAVE' + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(inner)) + inner

pcm16 = struct.pack('<8h', 0, 1000, -1000, 32767, -32768, 5, -5, 0)
seeds = {
    'mono16.wav': wave(fmt(1, 1, 22050, 16), chunk(b'data', pcm16)),
    'stereo16.wav': wave(fmt(1, 2, 44100, 16), chunk(b'data', pcm16)),
    'mono8.wav': wave(fmt(1, 1, 8000, 8), chunk(b'data', bytes([0, 128, 255, 1, 127]))),
    'odd_chunk.wav': wave(fmt(1, 2, 11025, 8), chunk(b'LIST', b'abc'), chunk(b'data', bytes(range(16)))),
    'long_data.wav': wave(fmt(1, 1, 8000, 16)) + b'data' + struct.pack('<I', 0x7fffffff) + pcm16,
    'data_first.wav': wave(chunk(b'data', pcm16), fmt(1, 1, 8000, 16)),
    'fmt_extended.wav': wave(chunk(b'fmt ', fmt(1, 1, 8000, 16)[8:] + b'\x00\x00'), chunk(b'data', pcm16)),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
PY
# Sound files are larger than the text inputs.
queue_target sound_decoder "$SECONDS_EACH" 65536

# The sound blueprints: "data/effects.txt", a NUL byte, "data/sounds.txt";
# seeded with the shipped pair and small files that reach the corners.
cmake --build "$BUILD" --target sound_blueprint_fuzz -j2
rm -rf "$FUZZ/sound_blueprint_seeds"
mkdir -p "$FUZZ/sound_blueprint_seeds" "$FUZZ/sound_blueprint_corpus"
python3 - "$ROOT" "$FUZZ/sound_blueprint_seeds" <<'PY'
import os
import sys

root, out = sys.argv[1], sys.argv[2]

def read(name):
    with open(os.path.join(root, 'data', name), 'rb') as f:
        return f.read()

effects, sounds = read('effects.txt'), read('sounds.txt')
small_effects = b'EFFECT A\n\tx 0 1 0 0\nEND\nEFFECT B\n\ty 0 9 1 1\n\tz\nEND\n'
seeds = {
    'shipped': effects + b'\0' + sounds,
    'shipped_crlf': effects.replace(b'\n', b'\r\n') + b'\0' + sounds.replace(b'\n', b'\r\n'),
    'corners': small_effects + b'\0' +
        b'OBJECT Obj\n\tEVENT e\n\t\tSOUNDNAME A.B.Ogg\n\t\tLOOPTYPE 99999999999\n'
        b'\t\tVOLUME PARAMETER TypeLinked 0 1 500 0 0.5 team_kills UpdateOncePerLoop\n'
        b'\t\tFREQUENCY PARAMETER Bogus 3\n\t\tATTACK PARAMETER TypeRangedRandom 1e39 -nan\n'
        b'\t\tEFFECT B\n\t\t\ty PARAMETER TypeFixedValue 1 UpdateConstantly\n\t\t\tq\n\t\tEND\n'
        b'\t\tEFFECT Missing\n\t\tEND\n\tEND\n\tEVENT\nEND\nOBJECT OBJ\nEND\n'
        b'SAMPLEGROUP g\n\tSAMPLE\n\tSAMPLE x.y.wav\nEND\nSAMPLEGROUP\nEND\nSTRAY line\n',
    'cut_short': small_effects + b'\0' + b'OBJECT o\n\tEVENT e\n\t\tEFFECT A\n\t\t\tx PARAMETER',
    'long_names': b'EFFECT ' + b'e' * 300 + b'\n\t' + b'p' * 300 + b' 0 1 0 0\nEND\n\0' +
        b'OBJECT ' + b'o' * 300 + b'\n\tEVENT ' + b'v' * 300 + b'\n\t\tSOUNDNAME ' + b's' * 300 + b'.' +
        b't' * 20 + b'\n\tEND\nEND\n',
}
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
PY
# A text line holds at most 65536 characters (a longer one fails the read
# of its file).
queue_target sound_blueprint "$SECONDS_EACH" 32768

# --- the lock-step intake of the server and the client ----------------------
# Seeds: one letter of every kind, each as a datagram of the stream the
# targets read (a sender byte, two length bytes, the bytes).
cmake --build "$BUILD" --target server_letters_fuzz client_letters_fuzz -j2
for name in server_letters client_letters; do
  rm -rf "$FUZZ/${name}_seeds"
  mkdir -p "$FUZZ/${name}_seeds" "$FUZZ/${name}_corpus"
done
python3 "$ROOT/tools/checks/net_seeds.py" "$FUZZ"
queue_target server_letters "$SECONDS_EACH" 20000
queue_target client_letters "$SECONDS_EACH" 20000

# --- the metaserver and matchmaker clients' intake ---------------------------
# Seeds: every message of both protocols, as datagrams of the stream the
# targets read; sender byte 1 is the metaserver (or matchmaker service), 0
# and 2 are strangers.
cmake --build "$BUILD" --target metaserver_fuzz matchmaker_fuzz -j2
for name in metaserver matchmaker; do
  rm -rf "$FUZZ/${name}_seeds"
  mkdir -p "$FUZZ/${name}_seeds" "$FUZZ/${name}_corpus"
done
python3 - "$FUZZ" <<'PY'
import os
import struct
import sys

fuzz = sys.argv[1]

from letter_encoding import ch, datagram, i32, raw, record, st

def write(target, name, data):
    with open(os.path.join(fuzz, target + '_seeds', name), 'wb') as f:
        f.write(data)

SERVICE, STRANGER, NEIGHBOUR = 1, 0, 2
game = [st(b'dg', b'Big Game'), st(b'dh', b'Korvex'), st(b'di', b'1.63 LINUX'), st(b'de', b'192.168.1.4'),
        i32(b'df', 5010), ch(b'dj', 3), ch(b'dl', 4), ch(b'dv', 1), i32(b'dy', 300), i32(b'db', 5010)]
board = record(b'pn', [], [record(b'0', [st(b'pn', b'Ann'), i32(b'ps', 3), i32(b'pa', 0)])])
mc = record(b'm', [st(b'c', b'mc'), st(b'da', b'203.0.113.9')] + game, [board])
ma = record(b'm', [st(b'c', b'ma')] + game, [board])
mf = record(b'm', [st(b'c', b'mf'), st(b'DataType', b'MOTD'), i32(b'DataTTL', 300), st(b'MOTD', b'Hello\n- one')])
ttl = record(b'm', [st(b'c', b'mf'), st(b'DataType', b'ServerTTL'), i32(b'DataTTL', -1), st(b'ServerTTL', b'5')])
mg = record(b'm', [st(b'c', b'mg'), raw(b'0', mc + b'\x00'), raw(b'1', mf + b'\x00')])
nested = record(b'm', [st(b'c', b'mg'), raw(b'0', mg + b'\x00')])
meta = {'mc': mc, 'ma': ma, 'mf': mf, 'server_ttl': ttl, 'mg': mg, 'mg_nested': nested,
        'unknown': record(b'm', [st(b'c', b'zz')])}
for name, body in meta.items():
    write('metaserver', name, datagram(SERVICE, body))
write('metaserver', 'strangers', datagram(STRANGER, mc) + datagram(NEIGHBOUR, mf) + datagram(STRANGER, ma)
      + datagram(SERVICE, mc))

ab = record(b'match', [st(b'c', b'ab'), i32(b'ae', 0), st(b'af', b'203.0.113.7'), i32(b'ag', 4000)])
ac = record(b'match', [st(b'c', b'ac'), st(b'da', b'127.0.0.1'), i32(b'db', 9)])
ad = record(b'match', [st(b'c', b'ad')])
match = {'ab': ab, 'ac': ac, 'ad': ad, 'unknown': record(b'match', [st(b'c', b'zz')])}
for name, body in match.items():
    write('matchmaker', name, datagram(SERVICE, body))
write('matchmaker', 'burst', b''.join(datagram(SERVICE, ac) for _ in range(8)))
write('matchmaker', 'strangers', datagram(STRANGER, ab) + datagram(NEIGHBOUR, ac) + datagram(SERVICE, ab))
PY
queue_target metaserver "$SECONDS_EACH" 20000
queue_target matchmaker "$SECONDS_EACH" 20000

# --- one letter applied to a small world ---------------------------------------
# Seeds: a selector byte (low bit: out of band) and one letter; the updates
# carry every game command, stamped with the senders of the target's world
# (0 hosts and owns team 2, 1 owns team 0, 2 owns team 1).
cmake --build "$BUILD" --target client_apply_fuzz -j2
rm -rf "$FUZZ/client_apply_seeds"
mkdir -p "$FUZZ/client_apply_seeds" "$FUZZ/client_apply_corpus"
python3 - "$FUZZ/client_apply_seeds" <<'PY'
import os
import struct
import sys

out = sys.argv[1]

from letter_encoding import ch, fx, i32, record, st

def letter(items, subs=(), name=b'd'):
    return record(name, items, subs)

def command(code, sender, items):
    return letter([st(b'c', code), i32(b'sd', sender)] + items)

lon, lat = fx(b'dj', 12.5), fx(b'dk', -7.25)
commands = [
    command(b'cc', 1, [ch(b'db', 0), ch(b'dw', 200)]),
    command(b'ce', 1, [ch(b'db', 0), ch(b'dc', 1)]),
    command(b'cf', 1, [ch(b'db', 0), ch(b'df', 3), i32(b'do', 0)]),
    command(b'cg', 1, [ch(b'db', 0)]),
    command(b'ch', 1, [i32(b'dd', 1), ch(b'dh', 1)]),
    command(b'ci', 1, [i32(b'dd', 1), i32(b'di', 2), lon, lat]),
    command(b'cj', 1, [ch(b'db', 0), ch(b'dl', 9), lon, lat, ch(b'de', 255)]),
    command(b'ck', 1, [i32(b'dd', 1), i32(b'di', 3), ch(b'dm', 0)]),
    command(b'cl', 1, [i32(b'dd', 1), lon, lat]),
    command(b'cm', 1, [i32(b'dd', 1)]),
    command(b'cn', 1, [ch(b'db', 0), i32(b'de', 0), lon, lat]),
    command(b'co', 0, [ch(b'dn', 3), i32(b'do', 1)]),
    command(b'co', 0, [ch(b'dn', 0), st(b'do', b'Big Game')]),
    command(b'cp', 1, [ch(b'db', 0), ch(b'do', 10)]),
    command(b'cq', 1, [ch(b'db', 0), st(b'do', b'Ann\x1b[1m')]),
    command(b'cq', 2, [ch(b'db', 1), st(b'do', b'   ')]),
    command(b'cr', 0, [ch(b'db', 2), ch(b'do', 5)]),
    command(b'cs', 1, [ch(b'db', 0), ch(b'dq', 100), st(b'dr', b'hello'), i32(b'dv', 0)]),
    command(b'ct', 1, [ch(b'db', 0), ch(b'ds', 2), ch(b'dt', 1)]),
    command(b'cu', 2, [ch(b'db', 1), ch(b'ds', 0), ch(b'dt', 1)]),
    command(b'cv', 1, [ch(b'db', 0), ch(b'dp', 1)]),
    command(b'cw', 1, [ch(b'db', 0), ch(b'dp', 1)]),
    command(b'cx', 0, [ch(b'db', 2)]),
    command(b'cy', 1, [i32(b'dd', 1)]),
    command(b'c1', 1, [ch(b'db', 0), ch(b'dm', 0), i32(b'dd', 4), lon, lat, fx(b'dx', 13.0), fx(b'dy', -8.0)]),
    command(b'c2', 1, [ch(b'db', 0), i32(b'da', 345)]),
    command(b'zz', 1, []),
]
seeds = {
    'sh_every_command': (0, letter([st(b'c', b'sh')], commands)),
    'sh_forged': (0, letter([st(b'c', b'sh')], [command(b'cc', 1, [ch(b'db', 1), ch(b'dw', 9)]),
                                                command(b'co', 2, [ch(b'dn', 3), i32(b'do', 2)])])),
    'sh_run': (0, letter([st(b'c', b'sh'), i32(b'sj', 5)])),
    'sb': (0, letter([st(b'c', b'sb'), i32(b'sd', 1)])),
    'sc': (0, letter([st(b'c', b'sc'), i32(b'sd', 2), i32(b'sa', 1)])),
    'se': (0, letter([st(b'c', b'se'), i32(b'db', 4), i32(b'dg', 3), i32(b'sd', 2)])),
    'sk': (0, letter([st(b'c', b'sk'), i32(b'sd', 2)])),
    'sf': (0, letter([st(b'c', b'sf'), i32(b'sd', 2), st(b'sl', b'2026-03-05 14.07.9')])),
    'sf_path': (0, letter([st(b'c', b'sf'), i32(b'sd', 2), st(b'sl', b'../../x/y')])),
    'sg': (0, letter([st(b'c', b'sg'), i32(b'sd', 2)])),
    'sn': (0, letter([st(b'c', b'sn'), st(b'sn', b'mod;1.0;other;2;')])),
    'sd': (1, letter([st(b'c', b'sd'), i32(b'sd', 1), st(b'so', b'1.1')])),
    'sa': (1, letter([st(b'c', b'sa'), i32(b'sa', 8)])),
}
for name, (selector, body) in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(bytes([selector]) + body + b'\x00')
PY
queue_target client_apply "$SECONDS_EACH" 12000

# --- recordings -----------------------------------------------------------------
# Seeds: a marker and a short game of updates, server letters, gaps, zero
# words and a sync error, each record behind its length word.
cmake --build "$BUILD" --target recording_fuzz -j2
rm -rf "$FUZZ/recording_seeds"
mkdir -p "$FUZZ/recording_seeds" "$FUZZ/recording_corpus"
python3 - "$FUZZ/recording_seeds" <<'PY'
import os
import struct
import sys

out = sys.argv[1]

from letter_encoding import ch, i32, record as directory, st

def record(body, zeros=0):
    return b'\0\0\0\0' * zeros + struct.pack('<I', len(body)) + body

def sq(count_, seq, value=None):
    items = [i32(b'ct', count_), i32(b'z', seq)]
    if value is not None:
        items.append(ch(b'v', value))
    return record(directory(b'sq', items))

def letter(code, *items):
    return record(directory(b'd', [st(b'c', code)] + list(items)))

marker = record(directory(b'KXGR'), zeros=2)
game = (marker + sq(0, 0, 5) + letter(b'sn', st(b'sn', b'')) + sq(0, 1, 6) + letter(b'sb', i32(b'sd', 0))
        + sq(0, 2, 7) + letter(b'se', i32(b'db', 0), i32(b'dg', 3), i32(b'sd', 0))
        + sq(2, 9, -3) + letter(b'cc', i32(b'sd', 0)) + letter(b'cp', i32(b'sd', 0))
        + sq(1, 12, 44) + letter(b'ch', i32(b'dd', 3)) + sq(0, 13) + letter(b'sf', i32(b'sd', 1))
        + sq(1, 20, 9) + letter(b'ci', i32(b'dd', 3)))
seeds = {
    'game': game,
    'truncated': game[:-7],
    'falling': marker + sq(1, 5, 1) + letter(b'cc') + sq(1, 3, 2) + letter(b'cc'),
    'far': marker + sq(1, 0, 1) + letter(b'cc') + sq(1, 100000, 2) + letter(b'cc'),
    'no_marker': record(directory(b'sq', [i32(b'ct', 0), i32(b'z', 0)])),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
PY
queue_target recording "$SECONDS_EACH" 10240

# --- the tutorial script ----------------------------------------------------------
# Seeds: the shipped script once there is one, and small scripts that reach
# the corners of the format (the tests' own among them).
cmake --build "$BUILD" --target tutorial_script_fuzz -j2
rm -rf "$FUZZ/tutorial_script_seeds"
mkdir -p "$FUZZ/tutorial_script_seeds" "$FUZZ/tutorial_script_corpus"
python3 - "$ROOT" "$FUZZ/tutorial_script_seeds" <<'PY'
import os
import sys

root, out = sys.argv[1], sys.argv[2]

seeds = {
    'missions': b'CHAPTER Start\nMESSAGE tutorial_hello\nNEXTCLICKABLE\nEND\n'
                b'CHAPTER Second\nWINDOWHIGHLIGHT Side Panel\nBUTTONHIGHLIGHT Unit Silo\nEND\n'
                b'CHAPTER Mission2Start\nRESTARTCLICKABLE\nOBJECTIVE tutorial_o\nEND\n'
                b'CHAPTER ButtonOnly\nBUTTONHIGHLIGHT Radar\nEND\n'
                b'CHAPTER Mission7Start\nEND\n',
    'crlf_and_comments': b'# intro\r\n\r\nchapter Start # first\r\nmessage tutorial_a\r\n'
                         b'# MESSAGE none\r\nCOLOUR red\r\nend\r\nCHAPTER Mission3Start\r\n',
    'no_end': b'CHAPTER First\nCHAPTER Second\nMESSAGE tutorial_second\nEND\nCHAPTER Third\nEND\n',
    'limits': b'CHAPTER ' + b'n' * 242 + b'\nMESSAGE ' + b'v' * 255 + b'\r\nEND\n'
              b'CHAPTER ' + b'm' * 243 + b'\nEND\n',
    'faults': b'CHAPTER A\nEND\nCHAPTER B\nOBJECTIVE  \t\r\nEND\n',
    'no_chapter': b'\n# only\nMESSAGE tutorial_x\n',
    'no_name': b'CHAPTER\n',
    'long_value': b'CHAPTER A\nWINDOWHIGHLIGHT ' + b'w' * 300 + b'\nEND\n',
}
shipped = os.path.join(root, 'data', 'tutorial.txt')
if os.path.exists(shipped):
    with open(shipped, 'rb') as f:
        seeds['tutorial.txt'] = f.read()
for name, data in seeds.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
PY
# A text line holds at most 65536 characters (a longer one fails the read
# of its file).
queue_target tutorial_script "$SECONDS_EACH" 16384

run_queued
