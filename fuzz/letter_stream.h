#ifndef _included_letter_stream_h
#define _included_letter_stream_h

// The input of the lock-step intake targets: a stream of datagrams, each one
// byte that names its sender, two bytes of length (least significant
// first) and that many bytes; a length past the end takes what is left.

#include <cstddef>
#include <cstdint>

template <class Visit>
void ForEachDatagram(const uint8_t *data, size_t size, Visit visit)
{
    size_t at = 0;
    while (at + 3 <= size) {
        const int sender = data[at];
        size_t length = (size_t)data[at + 1] | ((size_t)data[at + 2] << 8);
        at += 3;
        if (length > size - at) length = size - at;
        visit(sender, (const char *)data + at, (int)length);
        at += length;
    }
}

#endif
