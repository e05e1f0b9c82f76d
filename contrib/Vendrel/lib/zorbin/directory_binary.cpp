// The byte form of a Directory: what every datagram and recording packet
// carries. Received bytes are hostile: every read is bounded by what the
// input holds, counts and nesting are limited, and nothing here ends the
// program on bad input.

#include "zorbin/directory.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

#include "misc/debug_utils.h"
#include "misc/string_utils.h"

// Creates the records the parser fills: they get their names from the
// input at once, so they start without the default ones.
class DirectoryParser
{
public:
    static DirectoryData *NewItem() { return new DirectoryData(DirectoryData::Unnamed()); }
    static Directory *NewDirectory() { return new Directory(Directory::Unnamed()); }
};

namespace {

constexpr unsigned char OPENING_MARK = 0x3C;   // '<'
constexpr unsigned char CLOSING_MARK = 0x3E;   // '>'
constexpr unsigned char LONG_COUNT = 0xFF;

// --- writing -------------------------------------------------------------------
// One writer serves two sinks: a memory buffer for datagrams and a stream
// for files.

// Starts in place and doubles on the heap, so a typical letter is written
// without any allocation but the caller's copy.
class BufferSink
{
public:
    BufferSink() : m_data(m_local), m_size(0), m_capacity(sizeof(m_local)) {}
    ~BufferSink()
    {
        if (m_data != m_local) delete[] m_data;
    }

    BufferSink(const BufferSink &) = delete;
    BufferSink &operator=(const BufferSink &) = delete;

    void Byte(unsigned char value)
    {
        if (m_size == m_capacity) Grow(1);
        m_data[m_size++] = value;
    }

    void Bytes(const void *data, size_t count)
    {
        if (count == 0) return;
        if (m_capacity - m_size < count) Grow(count);
        memcpy(m_data + m_size, data, count);
        m_size += count;
    }

    const unsigned char *Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    void Grow(size_t more)
    {
        size_t capacity = m_capacity * 2;
        while (capacity - m_size < more) capacity *= 2;
        unsigned char *data = new unsigned char[capacity];
        memcpy(data, m_data, m_size);
        if (m_data != m_local) delete[] m_data;
        m_data = data;
        m_capacity = capacity;
    }

    unsigned char m_local[2048];
    unsigned char *m_data;
    size_t m_size;
    size_t m_capacity;
};

class StreamSink
{
public:
    explicit StreamSink(std::ostream &stream) : m_stream(stream) {}
    void Byte(unsigned char value) { m_stream.put((char)value); }
    void Bytes(const void *data, size_t count) { m_stream.write((const char *)data, (std::streamsize)count); }

private:
    std::ostream &m_stream;
};

template <class Sink>
void PutUInt32(Sink &out, uint32_t value)
{
    unsigned char bytes[4] = {(unsigned char)value, (unsigned char)(value >> 8),
                              (unsigned char)(value >> 16), (unsigned char)(value >> 24)};
    out.Bytes(bytes, 4);
}

template <class Sink>
void PutUInt64(Sink &out, uint64_t value)
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = (unsigned char)(value >> (8 * i));
    out.Bytes(bytes, 8);
}

template <class Sink>
void PutCount(Sink &out, int value)
{
    if (value >= 0 && value < LONG_COUNT) {
        out.Byte((unsigned char)value);
        return;
    }
    out.Byte(LONG_COUNT);
    PutUInt32(out, (uint32_t)value);
}

template <class Sink>
void PutString(Sink &out, const char *text)
{
    if (!text) {
        PutCount(out, -1);
        return;
    }
    size_t length = strlen(text);
    EngineAssert(length <= (size_t)INT32_MAX);
    PutCount(out, (int)length);
    out.Bytes(text, length);
}

template <class Sink>
void PutRaw(Sink &out, const void *bytes, int length)
{
    if (!bytes || length < 0) length = 0;
    PutUInt32(out, (uint32_t)length);
    out.Bytes(bytes, (size_t)length);
}

template <class Sink>
void PutItem(Sink &out, const DirectoryData &data)
{
    PutString(out, data.m_name);
    out.Byte((unsigned char)data.m_type);
    switch (data.m_type) {
    case DIRECTORY_TYPE_INT:
        PutUInt32(out, (uint32_t)data.m_int);
        break;
    case DIRECTORY_TYPE_FLOAT: {
        uint32_t bits;
        memcpy(&bits, &data.m_float, 4);
        PutUInt32(out, bits);
        break;
    }
    case DIRECTORY_TYPE_CHAR:
        out.Byte((unsigned char)data.m_char);
        break;
    case DIRECTORY_TYPE_STRING:
        PutString(out, data.m_string);
        break;
    case DIRECTORY_TYPE_BOOL:
        out.Byte(data.m_bool ? 1 : 0);
        break;
    case DIRECTORY_TYPE_VOID:
        PutRaw(out, data.m_void, data.m_voidLength);
        break;
    case DIRECTORY_TYPE_FIXED:
        PutUInt64(out, data.m_fixed.Bits());
        break;
    default:
        break;
    }
}

template <class Sink>
void PutDirectory(Sink &out, const Directory &dir)
{
    out.Byte(OPENING_MARK);
    PutString(out, dir.m_name);

    PutCount(out, dir.m_dataItems.NumUsed());
    for (int i = 0; i < dir.m_dataItems.Size(); ++i) {
        if (!dir.m_dataItems.ValidIndex(i)) continue;
        const DirectoryData *data = dir.m_dataItems.GetData(i);
        EngineAssert(data);
        PutItem(out, *data);
    }

    PutCount(out, dir.m_subDirectories.NumUsed());
    for (int i = 0; i < dir.m_subDirectories.Size(); ++i) {
        if (!dir.m_subDirectories.ValidIndex(i)) continue;
        const Directory *subDir = dir.m_subDirectories.GetData(i);
        EngineAssert(subDir);
        PutDirectory(out, *subDir);
    }

    out.Byte(CLOSING_MARK);
}

// --- reading ---------------------------------------------------------------------
// Both sources stop for good once the input runs out; the parse then fails
// at "position -1".

class MemorySource
{
public:
    MemorySource(const unsigned char *data, size_t length)
        : m_data(data), m_length(length), m_position(0), m_ranOut(false) {}

    bool RanOut() const { return m_ranOut; }
    void Exhaust() { m_ranOut = true; }
    int Position() const { return m_ranOut ? -1 : (int)m_position; }

    bool ReadByte(unsigned char *value)
    {
        if (m_ranOut || m_position >= m_length) return RunOut();
        *value = m_data[m_position++];
        return true;
    }

    bool ReadBytes(void *out, size_t count)
    {
        if (!Holds(count)) return RunOut();
        if (count > 0) memcpy(out, m_data + m_position, count);
        m_position += count;
        return true;
    }

    // Lets a reader refuse a length before it allocates for it.
    bool Holds(size_t count) const { return !m_ranOut && m_length - m_position >= count; }

    // How many entries of at least bytesEach bytes the input can still hold,
    // at most count.
    int ReserveHint(int count, int bytesEach) const
    {
        size_t fit = m_ranOut ? 0 : (m_length - m_position) / (size_t)bytesEach;
        return (size_t)count < fit ? count : (int)fit;
    }

    // A new buffer of count bytes, or absent (nothing allocated) when the
    // input holds fewer.
    unsigned char *ReadBlock(size_t count)
    {
        if (!Holds(count)) return nullptr;
        unsigned char *block = new unsigned char[count];
        ReadBytes(block, count);
        return block;
    }

private:
    bool RunOut()
    {
        m_ranOut = true;
        return false;
    }

    const unsigned char *m_data;
    size_t m_length;
    size_t m_position;
    bool m_ranOut;
};

class StreamSource
{
public:
    explicit StreamSource(std::istream &stream) : m_stream(stream), m_ranOut(!stream) {}

    bool RanOut() const { return m_ranOut; }
    void Exhaust() { m_ranOut = true; }

    bool ReadByte(unsigned char *value)
    {
        if (m_ranOut) return false;
        std::istream::int_type c = m_stream.get();
        if (c == std::istream::traits_type::eof()) return RunOut();
        *value = (unsigned char)c;
        return true;
    }

    bool ReadBytes(void *out, size_t count)
    {
        if (m_ranOut) return false;
        if (count == 0) return true;
        m_stream.read((char *)out, (std::streamsize)count);
        if ((size_t)m_stream.gcount() != count) return RunOut();
        return true;
    }

    // A stream's length is not known in advance; strings are short enough
    // (DIRECTORY_MAX_STRING_LENGTH) to be read into their own buffer.
    bool Holds(size_t) const { return !m_ranOut; }

    // The stream's length is unknown: reserve a little, grow on demand.
    int ReserveHint(int count, int) const { return count < 64 ? count : 64; }

    // Reads in slices so that a length field from a short or hostile file
    // costs no more memory than the bytes that actually arrive.
    unsigned char *ReadBlock(size_t count)
    {
        constexpr size_t SLICE = 64 * 1024;
        std::vector<unsigned char> bytes;
        while (bytes.size() < count) {
            size_t slice = count - bytes.size();
            if (slice > SLICE) slice = SLICE;
            size_t start = bytes.size();
            bytes.resize(start + slice);
            if (!ReadBytes(bytes.data() + start, slice)) return nullptr;
        }
        unsigned char *block = new unsigned char[count];
        if (count > 0) memcpy(block, bytes.data(), count);
        return block;
    }

private:
    bool RunOut()
    {
        m_ranOut = true;
        return false;
    }

    std::istream &m_stream;
    bool m_ranOut;
};

template <class Source>
bool GetInt32(Source &in, int32_t *value)
{
    unsigned char bytes[4];
    if (!in.ReadBytes(bytes, 4)) return false;
    uint32_t bits = (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) |
                    ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
    *value = (int32_t)bits;
    return true;
}

template <class Source>
bool GetUInt64(Source &in, uint64_t *value)
{
    unsigned char bytes[8];
    if (!in.ReadBytes(bytes, 8)) return false;
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
    *value = bits;
    return true;
}

template <class Source>
bool GetCount(Source &in, int *value)
{
    unsigned char first;
    if (!in.ReadByte(&first)) return false;
    if (first != LONG_COUNT) {
        *value = first;
        return true;
    }
    int32_t count;
    if (!GetInt32(in, &count)) return false;
    *value = count;
    return true;
}

// Absent for the absent form and when the input ran out (the caller tells
// the two apart by RanOut).
template <class Source>
char *ParseString(Source &in)
{
    unsigned char first;
    if (!in.ReadByte(&first)) return nullptr;
    int length = first;
    if (first == LONG_COUNT) {
        int32_t longLength;
        if (!GetInt32(in, &longLength)) return nullptr;
        if (longLength == -1) return nullptr;
        if (longLength < 0 || longLength > DIRECTORY_MAX_STRING_LENGTH) {
            // The text's bytes are deliberately left unread: the sender is
            // not trusted to have written them.
            return CopyString(DIRECTORY_SAFE_STRING);
        }
        length = longLength;
    }
    if (!in.Holds((size_t)length)) {
        in.Exhaust();
        return nullptr;
    }
    char *text = new char[length + 1];
    if (!in.ReadBytes(text, (size_t)length)) {
        delete[] text;
        return nullptr;
    }
    text[length] = '\0';
    return text;
}

template <class Source>
bool ParseItem(Source &in, DirectoryData *data)
{
    if (in.RanOut()) return false;
    char *name = ParseString(in);
    delete[] data->m_name;
    data->m_name = name;
    if (in.RanOut()) return false;

    unsigned char tag;
    if (!in.ReadByte(&tag)) return false;
    if (tag == DIRECTORY_TYPE_UNASSIGNED || tag > DIRECTORY_TYPE_FIXED) return false;
    data->m_type = tag;

    // A payload cut short is left to the next read of the directory, which
    // then fails on the run-out input.
    switch (tag) {
    case DIRECTORY_TYPE_INT: {
        int32_t value;
        if (GetInt32(in, &value)) data->m_int = value;
        break;
    }
    case DIRECTORY_TYPE_FLOAT: {
        int32_t bits;
        if (GetInt32(in, &bits)) memcpy(&data->m_float, &bits, 4);
        break;
    }
    case DIRECTORY_TYPE_CHAR: {
        unsigned char value;
        if (in.ReadByte(&value)) data->m_char = (char)value;
        break;
    }
    case DIRECTORY_TYPE_STRING:
        delete[] data->m_string;
        data->m_string = ParseString(in);
        break;
    case DIRECTORY_TYPE_BOOL: {
        unsigned char value;
        if (in.ReadByte(&value)) data->m_bool = value != 0;
        break;
    }
    case DIRECTORY_TYPE_VOID: {
        int32_t length;
        if (!GetInt32(in, &length)) break;
        if (length < 0) return false;
        if (!in.Holds((size_t)length)) {
            // Refused before anything is allocated for it.
            in.Exhaust();
            return false;
        }
        unsigned char *bytes = in.ReadBlock((size_t)length);
        if (!bytes) return false;
        delete[] data->m_void;
        data->m_void = bytes;
        data->m_voidLength = length;
        break;
    }
    case DIRECTORY_TYPE_FIXED: {
        uint64_t bits;
        if (GetUInt64(in, &bits)) data->m_fixed = Fixed::FromBits(bits);
        break;
    }
    }
    return true;
}

// Places items in the free slots in ascending order and then at the end,
// exactly where one PutData call per item would, but reserving up front and
// scanning once instead of growing and scanning once per item.
template <class T>
class SlotFiller
{
public:
    SlotFiller(DArray<T *> &array, int expected)
        : m_array(array), m_slot(0), m_originalSize(array.Size()), m_highest(-1)
    {
        const int needed = array.NumUsed() + expected;
        if (needed > array.Size()) array.SetSize(needed);
    }

    // Reserved slots that were not needed are given back, so the array ends
    // as large as one PutData per item would have made it.
    ~SlotFiller()
    {
        const int wanted = m_highest + 1 > m_originalSize ? m_highest + 1 : m_originalSize;
        if (m_array.Size() > wanted) m_array.SetSize(wanted);
    }

    void Put(T *item)
    {
        while (m_array.ValidIndex(m_slot)) ++m_slot;
        if (m_slot >= m_array.Size()) {
            const int doubled = m_array.Size() * 2;
            m_array.SetSize(doubled > m_slot ? doubled : m_slot + 1);
        }
        m_array.PutData(item, m_slot);
        if (m_slot > m_highest) m_highest = m_slot;
        ++m_slot;
    }

    SlotFiller(const SlotFiller &) = delete;
    SlotFiller &operator=(const SlotFiller &) = delete;

private:
    DArray<T *> &m_array;
    int m_slot;
    int m_originalSize;
    int m_highest;
};

// The fewest bytes a sub-directory takes: both marks, a one-byte name length
// and the two counts.
constexpr int SMALLEST_DIRECTORY = 5;
// And an item: a one-byte name length and its tag.
constexpr int SMALLEST_ITEM = 2;

template <class Source>
bool ParseDirectory(Source &in, Directory *dir, int depth)
{
    // A chain of nested directories costs a stack frame per level.
    if (depth > DIRECTORY_MAX_DEPTH) return false;

    unsigned char mark;
    if (!in.ReadByte(&mark) || mark != OPENING_MARK) return false;

    char *name = ParseString(in);
    delete[] dir->m_name;
    dir->m_name = name;
    if (in.RanOut()) return false;

    int itemCount;
    if (!GetCount(in, &itemCount)) return false;
    if (itemCount < 0 || itemCount > DIRECTORY_MAX_ITEMS) return false;

    {
        // The count is bounded, so reserving for it is bounded too.
        SlotFiller<DirectoryData> items(dir->m_dataItems, in.ReserveHint(itemCount, SMALLEST_ITEM));
        for (int i = 0; i < itemCount; ++i) {
            DirectoryData *data = DirectoryParser::NewItem();
            if (!ParseItem(in, data)) {
                delete data;
                return false;
            }
            items.Put(data);
        }
    }

    // This count is not bounded, so the reservation is: every sub-directory
    // consumes input, and a short packet ends the loop early.
    int subDirCount;
    if (!GetCount(in, &subDirCount)) return false;
    if (subDirCount > 0) {
        SlotFiller<Directory> subDirs(dir->m_subDirectories, in.ReserveHint(subDirCount, SMALLEST_DIRECTORY));
        for (int i = 0; i < subDirCount; ++i) {
            Directory *subDir = DirectoryParser::NewDirectory();
            if (!ParseDirectory(in, subDir, depth + 1)) {
                delete subDir;
                return false;
            }
            subDirs.Put(subDir);
        }
    }

    if (!in.ReadByte(&mark)) return false;
    return mark == CLOSING_MARK;
}

void LogFailedParse(const char *bytes, int length, int position)
{
    LogWrite("Failed to parse directory at position %d.\n", position);
    LogWrite("Packet length: %d\n", length);
    LogWrite("Packet data:\n");
    // A packet may be as long as the network carries; its first bytes
    // tell what it is.
    const int shown = length < DIRECTORY_DUMP_BYTES ? (length > 0 ? length : 0) : DIRECTORY_DUMP_BYTES;
    LogPacketDump(bytes, shown, position);
    if (length > shown) LogWrite("(%d more bytes not shown)\n", length - shown);
    LogWrite("\n");
}

} // namespace

// --- Directory and DirectoryData ----------------------------------------------------

void DirectoryData::Write(std::ostream &stream) const
{
    StreamSink out(stream);
    PutItem(out, *this);
}

bool DirectoryData::Read(std::istream &stream)
{
    StreamSource in(stream);
    return ParseItem(in, this);
}

void Directory::Write(std::ostream &stream) const
{
    StreamSink out(stream);
    PutDirectory(out, *this);
}

bool Directory::Read(std::istream &stream)
{
    StreamSource in(stream);
    return ParseDirectory(in, this, 1);
}

char *Directory::WriteToBuffer(int *length) const
{
    BufferSink out;
    PutDirectory(out, *this);
    EngineAssert(out.Size() < (size_t)INT32_MAX);

    // The trailing NUL is part of every datagram.
    const int size = (int)out.Size() + 1;
    char *buffer = new char[size];
    memcpy(buffer, out.Data(), out.Size());
    buffer[size - 1] = '\0';
    if (length) *length = size;
    return buffer;
}

bool Directory::ReadFromBuffer(const char *bytes, int length)
{
    int failedAt = -1;
    if (ParseBuffer(bytes, length, &failedAt)) return true;
    LogFailedParse(bytes, length, failedAt);
    return false;
}

bool Directory::ParseBuffer(const char *bytes, int length, int *failedAt)
{
    const size_t usable = (bytes && length > 0) ? (size_t)length : 0;
    MemorySource in((const unsigned char *)bytes, usable);
    if (ParseDirectory(in, this, 1)) return true;
    if (failedAt) *failedAt = in.Position();
    return false;
}

void Directory::WriteDynamicString(std::ostream &stream, const char *text)
{
    StreamSink out(stream);
    PutString(out, text);
}

char *Directory::ReadDynamicString(std::istream &stream)
{
    StreamSource in(stream);
    return ParseString(in);
}

// --- primitives ----------------------------------------------------------------------

void WritePackedInt(std::ostream &stream, int value)
{
    StreamSink out(stream);
    PutCount(out, value);
}

int ReadPackedInt(std::istream &stream)
{
    StreamSource in(stream);
    int value;
    return GetCount(in, &value) ? value : -1;
}

void WriteRawData(std::ostream &stream, const void *bytes, int length)
{
    StreamSink out(stream);
    PutRaw(out, bytes, length);
}

unsigned char *ReadRawData(std::istream &stream, int *length)
{
    StreamSource in(stream);
    int32_t stored;
    if (!GetInt32(in, &stored)) return nullptr;
    if (length) *length = stored;
    if (stored < 0) return nullptr;
    return in.ReadBlock((size_t)stored);
}

void LogPacketDump(const char *bytes, int length, int markedIndex)
{
    if (!bytes) length = 0;
    const unsigned char *data = (const unsigned char *)bytes;
    for (int lineStart = 0; lineStart < length; lineStart += 16) {
        // 16 * 3 text columns, a tab, 16 * 4 hex columns, the line end.
        char line[16 * 3 + 1 + 16 * 4 + 2];
        int used = 0;
        for (int i = lineStart; i < lineStart + 16; ++i) {
            if (i >= length) {
                memcpy(line + used, "   ", 3);
            } else {
                const bool marked = i == markedIndex;
                const unsigned char c = data[i];
                line[used] = marked ? '[' : ' ';
                line[used + 1] = (c >= 0x20 && c <= 0x7E) ? (char)c : ' ';
                line[used + 2] = marked ? ']' : ' ';
            }
            used += 3;
        }
        line[used++] = '\t';
        for (int i = lineStart; i < lineStart + 16; ++i) {
            if (i >= length) {
                memcpy(line + used, "    ", 4);
            } else {
                const bool marked = i == markedIndex;
                snprintf(line + used, 4, "%c%02x", marked ? '[' : ' ', data[i]);
                line[used + 3] = marked ? ']' : ' ';
            }
            used += 4;
        }
        line[used++] = '\n';
        line[used] = '\0';
        LogWrite("%s", line);
    }
}
