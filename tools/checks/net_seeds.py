#!/usr/bin/env python3
# The network seeds: one letter of every kind a client sends the server and
# the server sends a client, each as a datagram of the stream the intake
# fuzz targets read (a sender byte, two length bytes, the bytes). Written
# into <folder>/server_letters_seeds and <folder>/client_letters_seeds; the
# end-to-end fault test sends them, and mutations of them, to live peers.
import os
import struct
import sys

fuzz = sys.argv[1]
for target in ('server_letters', 'client_letters'):
    os.makedirs(os.path.join(fuzz, target + '_seeds'), exist_ok=True)

from letter_encoding import ch, datagram, fx, i32, raw, record, st

def letter(items, subs=(), name=b'd'):
    return record(name, items, subs)

def command(code, items, command_id=0):
    return letter([st(b'c', code)] + items + [i32(b'l', 3), i32(b'dz', command_id)])

def write(target, name, data):
    with open(os.path.join(fuzz, target + '_seeds', name), 'wb') as f:
        f.write(data)

PLAYER, HOST, SPECTATOR, STRANGER = 1, 0, 2, 5
lon, lat = fx(b'dj', 12.5), fx(b'dk', -7.25)
client_letters = {
    'ca': (STRANGER, letter([st(b'c', b'ca'), st(b'di', b'1.63 LINUX'), st(b'sp', b'Linux (x86-64)'),
                             st(b'dt', b'secret'), st(b'tk', b'0123456789abcdef0123456789abcdef')])),
    'cb': (PLAYER, letter([st(b'c', b'cb'), i32(b'l', 2)])),
    'cres': (PLAYER, letter([st(b'c', b'cres'), i32(b'l', -1)])),
    's': (PLAYER, letter([st(b'c', b's'), i32(b'z', 2), ch(b'v', 87), i32(b'l', 2)])),
    's_run': (PLAYER, letter([st(b'c', b's'), i32(b'z', 0), ch(b'v', 87), raw(b'zv', bytes([88, 89])), i32(b'l', 2)])),
    'cd': (PLAYER, letter([st(b'c', b'cd'), i32(b'dg', 1), i32(b'l', 2)])),
    'cd_computer': (HOST, letter([st(b'c', b'cd'), i32(b'dg', 3), i32(b'l', 2)])),
    'cz': (PLAYER, letter([st(b'c', b'cz'), i32(b'l', 2)])),
    'cc': (PLAYER, command(b'cc', [ch(b'db', 0), ch(b'dw', 77)])),
    'ce': (PLAYER, command(b'ce', [ch(b'db', 0), ch(b'dc', 2)])),
    'cf': (PLAYER, command(b'cf', [ch(b'db', 0), ch(b'df', 3), i32(b'do', 0)])),
    'cg': (PLAYER, command(b'cg', [ch(b'db', 0)])),
    'ch': (PLAYER, command(b'ch', [i32(b'dd', 12), ch(b'dh', 1)])),
    'ci': (PLAYER, command(b'ci', [i32(b'dd', 12), i32(b'di', 100003), lon, lat])),
    'cj': (PLAYER, command(b'cj', [ch(b'db', 0), ch(b'dl', 6), lon, lat, ch(b'de', 0)])),
    'ck': (PLAYER, command(b'ck', [i32(b'dd', 12), i32(b'di', 14), ch(b'dm', 0)])),
    'cl': (PLAYER, command(b'cl', [i32(b'dd', 12), lon, lat])),
    'cm': (PLAYER, command(b'cm', [i32(b'dd', 12)])),
    'cn': (PLAYER, command(b'cn', [ch(b'db', 0), i32(b'de', 0), lon, lat])),
    'co': (HOST, command(b'co', [ch(b'dn', 3), i32(b'do', 1)])),
    'co_text': (HOST, command(b'co', [ch(b'dn', 4), st(b'do', b'Big Game')])),
    'cp': (PLAYER, command(b'cp', [ch(b'db', 0), ch(b'do', 10)])),
    'cq': (PLAYER, command(b'cq', [ch(b'db', 0), st(b'do', b'Ann')])),
    'cq_spectator': (SPECTATOR, command(b'cq', [ch(b'db', 2), st(b'do', b'Eve'), i32(b'du', 1)])),
    'cr': (PLAYER, command(b'cr', [ch(b'db', 0), ch(b'do', 5)])),
    'cs': (PLAYER, letter([st(b'c', b'cs'), ch(b'db', 0), ch(b'dq', 100), st(b'dr', b'hello'), i32(b'dv', 0), i32(b'l', 2)])),
    'cs_spectator': (SPECTATOR, letter([st(b'c', b'cs'), ch(b'db', 2), ch(b'dq', 102), st(b'dr', b'hi'),
                                        i32(b'dv', 0), i32(b'du', 1), i32(b'l', 2)])),
    'ct': (PLAYER, command(b'ct', [ch(b'db', 0), ch(b'ds', 1), ch(b'dt', 2)])),
    'cu': (PLAYER, command(b'cu', [ch(b'db', 0), ch(b'ds', 0), ch(b'dt', 1)])),
    'cv': (PLAYER, command(b'cv', [ch(b'db', 0), ch(b'dp', 1)])),
    'cw': (PLAYER, command(b'cw', [ch(b'db', 0), ch(b'dp', 1)])),
    'cx': (HOST, command(b'cx', [ch(b'db', 1)])),
    'cy': (PLAYER, command(b'cy', [i32(b'dd', 12)])),
    'c1': (PLAYER, command(b'c1', [ch(b'db', 0), ch(b'dm', 1), i32(b'dd', 4), lon, lat,
                                    fx(b'dx', 13.0), fx(b'dy', -8.0)])),
    'c2': (PLAYER, command(b'c2', [ch(b'db', 0), i32(b'da', 345)])),
}
for name, (sender, body) in client_letters.items():
    write('server_letters', name, datagram(sender, body))
write('server_letters', 'several', b''.join(datagram(s, b) for s, b in client_letters.values()))

def update(seq, commands=(), extra=(), nested=None, last=1000):
    subs = list(commands) + ([nested] if nested else [])
    return letter([st(b'c', b'sh'), i32(b'i', seq), i32(b'l', last)] + list(extra), subs)

stamped = [command(b'cp', [ch(b'db', 0), ch(b'do', 10), i32(b'sd', 1)], 0),
           command(b'cv', [ch(b'db', 2), ch(b'dp', 1), i32(b'sd', 2)], 4)]
older = letter([st(b'c', b'sh'), i32(b'i', 0)], stamped[:1], name=b'si')
server_letters = {
    'sh': update(0, stamped),
    'sh_nested': update(1, stamped[1:], nested=older),
    'sh_run': letter([st(b'c', b'sh'), i32(b'sj', 6), i32(b'i', 0), i32(b'l', 40)]),
    'sb': letter([st(b'c', b'sb'), i32(b'sd', 0), i32(b'hs', 1), i32(b'i', 0), i32(b'l', 5)]),
    'sc': letter([st(b'c', b'sc'), i32(b'sd', 2), i32(b'sa', 0), i32(b'i', 0), i32(b'l', 5)]),
    'sd': letter([st(b'c', b'sd'), i32(b'sd', 1), st(b'so', b'1.63 LINUX'),
                  st(b'tk', b'0123456789abcdef0123456789abcdef'), i32(b'i', -1), i32(b'l', 5)]),
    'se': letter([st(b'c', b'se'), i32(b'db', 0), i32(b'dg', 1), i32(b'sd', 1), i32(b'i', 0), i32(b'l', 5)]),
    'sk': letter([st(b'c', b'sk'), i32(b'sd', 2), i32(b'i', 0), i32(b'l', 5)]),
    'sf': letter([st(b'c', b'sf'), i32(b'sd', 1), st(b'sl', b'2026-03-05 14.07.9'), i32(b'i', 0), i32(b'l', 5)]),
    'sg': letter([st(b'c', b'sg'), i32(b'sd', 1), i32(b'i', 0), i32(b'l', 5)]),
    'sa': letter([st(b'c', b'sa'), i32(b'sa', 2), i32(b'i', -1), i32(b'l', 5)]),
    'sn': letter([st(b'c', b'sn'), st(b'sn', b'mod;1.0;'), i32(b'i', 0), i32(b'l', 5)]),
}
for name, body in server_letters.items():
    write('client_letters', name, datagram(0, body))
write('client_letters', 'out_of_order',
      b''.join(datagram(0, update(seq)) for seq in (0, 3, 1, 2, 2, 5, 4)))
write('client_letters', 'strangers',
      datagram(2, update(0)) + datagram(3, update(0)) + datagram(0x80, update(0)) + datagram(0, update(0)))
