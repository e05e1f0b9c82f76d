# The wire form of a letter (a named record of typed items and nested
# records), as the seed writers of the fuzz targets and the end-to-end fault
# test build it. One copy, so a change to the format is made once.
import struct


def count(value):
    if 0 <= value < 255:
        return bytes([value])
    return b'\xff' + struct.pack('<i', value)


def text(value):
    # None is the absent name, sent as the length -1.
    if value is None:
        return count(-1)
    return count(len(value)) + value


def item(name, tag, payload):
    return text(name) + bytes([tag]) + payload


def i32(name, value): return item(name, 1, struct.pack('<i', value))
# Chars travel as one byte; callers give either the signed or the unsigned view.
def ch(name, value): return item(name, 3, struct.pack('<B', value & 0xff))
def st(name, value): return item(name, 4, text(value))
def raw(name, value): return item(name, 6, struct.pack('<i', len(value)) + value)
def fx(name, value): return item(name, 7, struct.pack('<d', value))


def record(name, items=(), subs=()):
    return (b'<' + text(name) + count(len(items)) + b''.join(items)
            + count(len(subs)) + b''.join(subs) + b'>')


def datagram(sender, body):
    # The intake targets' stream: a sender byte, two length bytes, the
    # letter with its closing zero.
    body += b'\x00'
    return bytes([sender]) + struct.pack('<H', len(body)) + body
