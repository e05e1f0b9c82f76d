/*
 * Appends text pieces to a caller's fixed buffer, keeping it zero-terminated and dropping whatever
 * does not fit. Bytes copies runs of characters, Put writes single ones, and both stop at the last
 * byte before the terminator.
 */
#include "world/log_text.h"

#include <cstdint>
#include <cstring>

#include "math/fixed.h"
#include "world/world_object.h"

LogText &LogText::Bytes(const char *text, size_t length)
{
    // m_used never passes m_size - 1, so this stays non-negative: size 8, used 5 leaves room 2,
    // and a 4-byte text copies only its first two.
    size_t room = m_size - 1 - m_used;
    if (length > room) length = room;
    memcpy(m_buffer + m_used, text, length);
    m_used += length;
    m_buffer[m_used] = '\0';
    return *this;
}

LogText &LogText::Padded(const char *text, int width)
{
    // A text as wide as width or wider gets no padding and is never cut.
    for (int pad = width - static_cast<int>(strlen(text)); pad > 0; --pad) Put(' ');
    return Text(text);
}

LogText &LogText::Int(int value)
{
    // Through the unsigned magnitude, so that the smallest int has one too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value))
                                   : static_cast<uint64_t>(value);
    char digits[24];
    int count = 0;
    // do-while, so zero still writes one digit.
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) Put('-');
    while (count > 0) Put(digits[--count]);
    return *this;
}

LogText &LogText::Hex(const Fixed &value)
{
    char digits[FIXED_HEX_STRING_SIZE];
    FixedToHexString(digits, value);
    return Bytes(digits, FIXED_HEX_STRING_SIZE - 1);
}
