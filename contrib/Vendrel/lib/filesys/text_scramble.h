#ifndef _included_text_scramble_h
#define _included_text_scramble_h

// Private to the readers and the writer: both sides must agree on the marker
// and on every value of the table, or scrambled files written by one
// version of the game stop reading in another.

#define SCRAMBLE_MARKER "vigzqhgg4"
#define SCRAMBLE_MARKER_LENGTH 9

static const int SCRAMBLE_TABLE[16] = {
    17, 42, 5, 88, 61, 23, 74, 9, 50, 33, 91, 2, 66, 38, 80, 14,
};

// Only the printable range 33..127 is moved, and within it: line ends,
// blanks and bytes of 128 and above pass untouched and do not advance the
// rolling index, so line structure survives scrambling.
inline bool IsScrambledRange(unsigned char c)
{
    return c >= 33 && c <= 127;
}

inline unsigned char ScrambleChar(unsigned char c, int *index)
{
    if (!IsScrambledRange(c)) return c;
    *index = (*index + 1) % 16;
    int result = c + SCRAMBLE_TABLE[*index];
    if (result > 127) result -= 95;
    return (unsigned char)result;
}

inline unsigned char DescrambleChar(unsigned char c, int *index)
{
    if (!IsScrambledRange(c)) return c;
    *index = (*index + 1) % 16;
    int result = c - SCRAMBLE_TABLE[*index];
    if (result < 33) result += 95;
    return (unsigned char)result;
}

#endif
