/*
 * Reads little-endian integers and raw bytes either from a stdio file or from a memory block
 * walked by a position index. The base constructor copies the name into the fixed buffer that
 * Extension reads. Any read that runs short sets m_eof and returns a fixed value instead of data.
 * The file reader builds its 16- and 32-bit values from ReadUInt8 calls, so missing bytes arrive
 * as 255. The memory reader checks for room first, then takes the whole value or nothing.
 */
#include "filesys/binary_reader.h"

#include <cstring>

#include "filesys/file_paths.h"

namespace {

void CopyName(char *target, const char *name)
{
    // A null name becomes the empty text, and a longer name is cut to 255 characters, so the
    // buffer always ends in a terminator.
    if (!name) name = "";
    strncpy(target, name, 255);
    target[255] = '\0';
}

const char *ExtensionOf(const char *name)
{
    // The last dot in the whole name counts: "pack.tar.gz" gives "gz", and "dir.v2/file" gives
    // "v2/file".
    const char *dot = strrchr(name, '.');
    return dot ? dot + 1 : "";
}

} // namespace

BinaryReader::BinaryReader(const char *fileName)
    : m_eof(false)
{
    CopyName(m_fileName, fileName);
}

BinaryReader::~BinaryReader() = default;

// --- disk file ---------------------------------------------------------------

BinaryFileReader::BinaryFileReader(const char *fileName)
    : BinaryReader(fileName), m_file(nullptr)
{
    // A null name leaves m_file null, so IsOpen is false and every read behaves as at the end of
    // the data.
    if (fileName) m_file = fopen(PlatformPath(fileName), "rb");
}

BinaryFileReader::~BinaryFileReader()
{
    if (m_file) fclose(m_file);
}

bool BinaryFileReader::IsOpen()
{
    return m_file != nullptr;
}

const char *BinaryFileReader::Extension()
{
    return ExtensionOf(m_fileName);
}

int BinaryFileReader::ReadInt8()
{
    int c = m_file ? fgetc(m_file) : EOF;
    if (c == EOF) {
        m_eof = true;
        return -1;
    }
    // The cast through signed char makes byte 0x80 read as -128 rather than 128.
    return (signed char)c;
}

int BinaryFileReader::ReadUInt8()
{
    int c = m_file ? fgetc(m_file) : EOF;
    if (c == EOF) {
        m_eof = true;
        return 255;
    }
    return c;
}

int BinaryFileReader::ReadInt16()
{
    uint32_t b0 = (uint32_t)ReadUInt8();
    uint32_t b1 = (uint32_t)ReadUInt8();
    // The low byte comes first, so bytes 0x34 0x12 give 0x1234. The int16_t cast sign-extends, so
    // 0xFF 0xFF gives -1.
    return (int16_t)(uint16_t)(b0 | (b1 << 8));
}

int BinaryFileReader::ReadInt32()
{
    uint32_t value = 0;
    // Byte i lands at bit 8*i. A read past the end does not stop the loop, so each missing byte
    // adds 0xFF.
    for (int i = 0; i < 4; ++i) value |= (uint32_t)ReadUInt8() << (8 * i);
    return (int32_t)value;
}

int BinaryFileReader::ReadBytes(unsigned int count, unsigned char *buffer)
{
    size_t got = m_file ? fread(buffer, 1, count, m_file) : 0;
    // Any short read marks the end of the data, and the returned count still says how many bytes
    // arrived.
    if (got < count) m_eof = true;
    return (int)got;
}

int BinaryFileReader::Seek(long offset, int origin)
{
    if (!m_file) return -1;
    return fseek(m_file, offset, origin);
}

long BinaryFileReader::Tell()
{
    return m_file ? ftell(m_file) : -1;
}

// --- memory block ------------------------------------------------------------

BinaryDataReader::BinaryDataReader(const unsigned char *data, uint32_t size, const char *fileName)
    : BinaryReader(fileName), m_data(data), m_size(size), m_position(0)
{
}

BinaryDataReader::~BinaryDataReader() = default;

bool BinaryDataReader::IsOpen()
{
    return true;
}

const char *BinaryDataReader::Extension()
{
    return ExtensionOf(m_fileName);
}

int BinaryDataReader::ReadInt8()
{
    if (m_position >= m_size) {
        m_eof = true;
        return -1;
    }
    return (signed char)m_data[m_position++];
}

int BinaryDataReader::ReadUInt8()
{
    if (m_position >= m_size) {
        m_eof = true;
        return 255;
    }
    return m_data[m_position++];
}

// The multi-byte reads take nothing when the value is incomplete, so a
// caller that sees m_eof can still read the remaining bytes one by one.
int BinaryDataReader::ReadInt16()
{
    // The first test keeps the subtraction from wrapping after a Seek left the position beyond the
    // size.
    if (m_position >= m_size || m_size - m_position < 2) {
        m_eof = true;
        return 0;
    }
    const unsigned char *p = m_data + m_position;
    m_position += 2;
    return (int16_t)(uint16_t)(p[0] | (p[1] << 8));
}

int BinaryDataReader::ReadInt32()
{
    if (m_position >= m_size || m_size - m_position < 4) {
        m_eof = true;
        return 0;
    }
    const unsigned char *p = m_data + m_position;
    m_position += 4;
    return (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) |
                     ((uint32_t)p[3] << 24));
}

int BinaryDataReader::ReadBytes(unsigned int count, unsigned char *buffer)
{
    if (m_eof) return 0;
    unsigned int copied = 0;
    while (copied < count && m_position < m_size) {
        buffer[copied++] = m_data[m_position++];
    }
    // Reaching the end exactly sets m_eof, even when every requested byte was delivered, and later
    // calls then return 0 at once.
    if (m_position >= m_size) m_eof = true;
    return (int)copied;
}

int BinaryDataReader::Seek(long offset, int origin)
{
    switch (origin) {
    case 0: m_position = (uint32_t)offset; break;
    case 1: m_position = m_position + (uint32_t)offset; break;
    case 2: m_position = m_size + (uint32_t)offset; break;
    default: break;
    }
    // Unsigned on purpose: a position before the start wraps and counts as
    // past the end, so no read can touch memory before the block.
    m_eof = m_position >= m_size;
    return 0;
}

long BinaryDataReader::Tell()
{
    return (long)m_position;
}
