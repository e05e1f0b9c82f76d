/*
 * Tests the binary form of Directory. A record starts with the opening mark 0x3C and holds a
 * packed-length name, a packed item count, items as name, one-byte tag and payload, a packed
 * sub-directory count, the sub-directories, and then the closing mark 0x3E. Write and Read work on
 * streams, while WriteToBuffer and ReadFromBuffer work on a byte buffer. A failed buffer read logs
 * its position and a dump of the packet, which the fixture's ScopedLogFile captures. Malformed,
 * truncated, oversized and deeply nested input must fail, and random records from RecordGenerator
 * must read back equal.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>

#include "misc/debug_utils.h"
#include "test_support.h"
#include "zorbin/directory.h"

namespace {

// Captures log output for the whole test, so each test can compare Log() with an exact report,
// calling ClearLog between cases.
class DirectoryBinaryTest : public ::testing::Test
{
protected:
    std::string Log() const { return m_log.Text(); }
    void ClearLog() const { m_log.Clear(); }

    ScopedLogFile m_log;
};

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    // Casting through unsigned char turns each value 0..255 into that byte, so the lists can use
    // hex values directly.
    for (int v : values) bytes += (char)(unsigned char)v;
    return bytes;
}

std::string Hex(const std::string &bytes)
{
    std::string text;
    char pair[4];
    for (unsigned char c : bytes) {
        // Each byte becomes upper-case hex followed by a space, so a failing EXPECT_EQ shows
        // readable byte lists.
        snprintf(pair, sizeof(pair), "%02X ", c);
        text += pair;
    }
    return text;
}

std::string Written(const Directory &dir)
{
    std::ostringstream out;
    dir.Write(out);
    return out.str();
}

std::string Buffer(const Directory &dir)
{
    // WriteToBuffer returns a new[] array and passes its length back through the pointer; the copy
    // is taken before the array is freed.
    int length = -1;
    char *bytes = dir.WriteToBuffer(&length);
    std::string copy(bytes, length);
    delete[] bytes;
    return copy;
}

bool Parse(const std::string &bytes, Directory *dir)
{
    return dir->ReadFromBuffer(bytes.data(), (int)bytes.size());
}

bool Parses(const std::string &bytes)
{
    Directory dir;
    return Parse(bytes, &dir);
}

// The start of a directory named d, before its item count.
std::string Opening()
{
    // The mark 0x3C, then the name d as one length byte and its text.
    return Bytes({0x3C, 0x01, 'd'});
}

// A chain of nested directories, each named a, the innermost empty.
std::string NestedChain(int levels)
{
    std::string bytes;
    // Each level is the opening mark, name a, item count 0, and a sub-directory count of 1, or 0
    // at the innermost level; all the closing marks follow at the end.
    for (int i = 0; i < levels; ++i) bytes += Bytes({0x3C, 0x01, 'a', 0x00, i + 1 < levels ? 0x01 : 0x00});
    bytes += std::string(levels, (char)0x3E);
    return bytes;
}

bool SameText(const char *a, const char *b)
{
    if (!a || !b) return a == b;
    return strcmp(a, b) == 0;
}

::testing::AssertionResult SameDirectory(const Directory &a, const Directory &b, const std::string &where)
{
    // Compares names, counts, items and sub-directories in slot order. Free slots can differ
    // between the two sides, so j walks b's used slots alongside i; the counts are compared first,
    // which keeps that walk inside b.
    if (!SameText(a.m_name, b.m_name)) return ::testing::AssertionFailure() << where << ": names differ";
    if (a.m_dataItems.NumUsed() != b.m_dataItems.NumUsed() ||
        a.m_subDirectories.NumUsed() != b.m_subDirectories.NumUsed()) {
        return ::testing::AssertionFailure() << where << ": counts differ";
    }
    int j = 0;
    for (int i = 0; i < a.m_dataItems.Size(); ++i) {
        if (!a.m_dataItems.ValidIndex(i)) continue;
        while (!b.m_dataItems.ValidIndex(j)) ++j;
        const DirectoryData *x = a.m_dataItems.GetData(i);
        const DirectoryData *y = b.m_dataItems.GetData(j++);
        const std::string item = where + "/" + (x->m_name ? x->m_name : "[absent]");
        if (!SameText(x->m_name, y->m_name) || x->m_type != y->m_type) {
            return ::testing::AssertionFailure() << item << ": name or tag differs";
        }
        bool same = true;
        switch (x->m_type) {
        case DIRECTORY_TYPE_INT: same = x->m_int == y->m_int; break;
        // Floats are compared by their four bytes, so two NaNs with the same bits count as equal.
        case DIRECTORY_TYPE_FLOAT: same = memcmp(&x->m_float, &y->m_float, 4) == 0; break;
        case DIRECTORY_TYPE_CHAR: same = x->m_char == y->m_char; break;
        case DIRECTORY_TYPE_STRING: same = SameText(x->m_string, y->m_string); break;
        case DIRECTORY_TYPE_BOOL: same = x->m_bool == y->m_bool; break;
        case DIRECTORY_TYPE_VOID:
            same = x->m_voidLength == y->m_voidLength &&
                   (x->m_voidLength == 0 || memcmp(x->m_void, y->m_void, x->m_voidLength) == 0);
            break;
        case DIRECTORY_TYPE_FIXED: same = x->m_fixed.Bits() == y->m_fixed.Bits(); break;
        default: break;
        }
        if (!same) return ::testing::AssertionFailure() << item << ": payload differs";
    }
    j = 0;
    for (int i = 0; i < a.m_subDirectories.Size(); ++i) {
        if (!a.m_subDirectories.ValidIndex(i)) continue;
        while (!b.m_subDirectories.ValidIndex(j)) ++j;
        ::testing::AssertionResult sub = SameDirectory(*a.m_subDirectories.GetData(i),
                                                       *b.m_subDirectories.GetData(j++),
                                                       where + "/" + std::to_string(i));
        if (!sub) return sub;
    }
    return ::testing::AssertionSuccess();
}

// Random names and texts, absent ones included; every tag 1..7.
class RecordGenerator
{
public:
    explicit RecordGenerator(uint32_t seed) : m_random(seed) {}

    // Builds a random tree down to depth 4: up to 39 items at the top, up to 7 below, and up to 3
    // sub-directories at each of depths 0 to 3. Whatever name the constructor set is freed before
    // a random one replaces it.
    Directory *Make(int depth)
    {
        Directory *dir = new Directory();
        delete[] dir->m_name;
        dir->m_name = Text(12);
        const int items = Below(depth == 0 ? 40 : 8);
        for (int i = 0; i < items; ++i) {
            DirectoryData *data = new DirectoryData();
            delete[] data->m_name;
            data->m_name = Text(10);
            FillPayload(data);
            dir->m_dataItems.PutData(data);
        }
        if (depth < 4) {
            const int subDirs = Below(4);
            for (int i = 0; i < subDirs; ++i) dir->AddDirectory(Make(depth + 1));
        }
        return dir;
    }

private:
    // n must be above zero; the result lies in 0..n-1.
    int Below(int n) { return (int)(m_random() % (uint32_t)n); }

    // Absent one time in eight; lengths around the one-byte limit now and then.
    char *Text(int usualLength)
    {
        if (Below(8) == 0) return nullptr;
        // Bytes run from 1 to 255, so no text holds a NUL that would end it early; the long length
        // comes up one time in sixteen.
        int length = Below(16) == 0 ? 250 + Below(10) : Below(usualLength);
        char *text = new char[length + 1];
        for (int i = 0; i < length; ++i) text[i] = (char)(1 + Below(255));
        text[length] = '\0';
        return text;
    }

    void FillPayload(DirectoryData *data)
    {
        switch (1 + Below(7)) {
        case 1: data->SetData((int)m_random()); break;
        case 2: {
            uint32_t bits = m_random();
            float f;
            memcpy(&f, &bits, 4);
            data->SetData(f);
            break;
        }
        case 3: data->SetData((char)m_random()); break;
        case 4:
            // The string is assigned directly, so a null text from Text gives an absent string
            // item.
            data->m_type = DIRECTORY_TYPE_STRING;
            data->m_string = Text(40);
            break;
        case 5: data->SetData(Below(2) == 1); break;
        case 6: {
            std::string bytes;
            const int length = Below(300);
            for (int i = 0; i < length; ++i) bytes += (char)m_random();
            data->SetData(bytes.data(), length);
            break;
        }
        // Two 32-bit draws fill all 64 bits, so any bit pattern is sent, non-finite ones included.
        case 7: data->SetData(Fixed::FromBits(((uint64_t)m_random() << 32) | m_random())); break;
        }
    }

    std::mt19937 m_random;
};

} // namespace

TEST_F(DirectoryBinaryTest, SmallRecordsHaveTheirExactBytes)
{
    Directory one;
    one.SetName("d");
    one.CreateData("c", 5);
    // One int item c holding 5: count 1, name length 1, tag 1, four little-endian bytes, then
    // sub-directory count 0 and the closing mark. The buffer form adds one 0x00 byte.
    EXPECT_EQ(Hex(Written(one)), Hex(Bytes({0x3C, 0x01, 0x64, 0x01, 0x01, 0x63, 0x01,
                                            0x05, 0x00, 0x00, 0x00, 0x00, 0x3E})));
    EXPECT_EQ(Hex(Buffer(one)), Hex(Written(one) + Bytes({0x00})));

    Directory empty;
    empty.SetName("d");
    const std::string bytes = Buffer(empty);
    EXPECT_EQ(Hex(bytes), Hex(Bytes({0x3C, 0x01, 0x64, 0x00, 0x00, 0x3E, 0x00})));
    // The read succeeds both with the trailing 0x00 and without it.
    for (size_t length : {bytes.size(), bytes.size() - 1}) {
        Directory back;
        EXPECT_TRUE(Parse(bytes.substr(0, length), &back)) << length;
        EXPECT_STREQ(back.m_name, "d");
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(DirectoryBinaryTest, ItemPayloadsHaveFixedWidths)
{
    struct Case
    {
        const char *what;
        void (*fill)(Directory *);
        std::string itemBytes;   // after the name "v"
    };
    static const unsigned char s_raw[] = {0xAA, 0xBB};
    // Payload widths: int and float take 4 bytes, char and bool 1, and fixed 8. A string is a
    // packed length and its bytes, with packed -1 when absent; raw data is a four-byte length and
    // its bytes.
    const Case cases[] = {
        {"int", [](Directory *d) { d->CreateData("v", -2); }, Bytes({1, 0xFE, 0xFF, 0xFF, 0xFF})},
        {"float", [](Directory *d) { d->CreateData("v", 1.0f); }, Bytes({2, 0, 0, 0x80, 0x3F})},
        {"char", [](Directory *d) { d->CreateData("v", 'A'); }, Bytes({3, 'A'})},
        {"string", [](Directory *d) { d->CreateData("v", "hi"); }, Bytes({4, 2, 'h', 'i'})},
        {"empty string", [](Directory *d) { d->CreateData("v", ""); }, Bytes({4, 0})},
        {"absent string", [](Directory *d) { d->CreateData("v", (const char *)nullptr); },
         Bytes({4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"bool", [](Directory *d) { d->CreateData("v", true); }, Bytes({5, 1})},
        {"raw", [](Directory *d) { d->CreateData("v", s_raw, 2); }, Bytes({6, 2, 0, 0, 0, 0xAA, 0xBB})},
        {"fixed", [](Directory *d) { d->CreateData("v", Fixed(1)); },
         Bytes({7, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Directory dir;
        dir.SetName("d");
        c.fill(&dir);
        const std::string expected = Opening() + Bytes({1, 1, 'v'}) + c.itemBytes + Bytes({0, 0x3E});
        const std::string bytes = Written(dir);
        EXPECT_EQ(Hex(bytes), Hex(expected));

        Directory back;
        ASSERT_TRUE(Parse(bytes, &back));
        EXPECT_TRUE(SameDirectory(dir, back, "d"));
    }
    Directory emptyText;
    // A string of length 0 reads back as an empty text, not an absent one.
    ASSERT_TRUE(Parse(Opening() + Bytes({1, 1, 'v', 4, 0, 0, 0x3E}), &emptyText));
    ASSERT_NE(emptyText.GetData("v"), nullptr);
    EXPECT_STREQ(emptyText.GetData("v")->m_string, "");
}

TEST_F(DirectoryBinaryTest, LengthsSwitchToTheLongFormAt255)
{
    struct Case
    {
        int length;
        std::string prefix;
    };
    // Lengths under 255 take one byte. From 255 on, a 0xFF byte is followed by the value as four
    // little-endian bytes, so 10240 (0x2800) becomes FF 00 28 00 00.
    const Case cases[] = {
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00, 0x00, 0x00})},
        {10240, Bytes({0xFF, 0x00, 0x28, 0x00, 0x00})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        Directory dir;
        dir.SetName(text.c_str());
        const std::string bytes = Written(dir);
        EXPECT_EQ(Hex(bytes.substr(1, c.prefix.size())), Hex(c.prefix));

        Directory back;
        ASSERT_TRUE(Parse(bytes, &back));
        EXPECT_EQ(std::string(back.m_name), text);
    }

    std::ostringstream packed;
    for (int value : {0, 254, 255, -1, 100000}) WritePackedInt(packed, value);
    // -1 also takes the long form, and 100000 (0x186A0) becomes FF A0 86 01 00.
    EXPECT_EQ(Hex(packed.str()), Hex(Bytes({0x00, 0xFE, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF,
                                            0xFF, 0xFF, 0xFF, 0xFF, 0xA0, 0x86, 0x01, 0x00})));
    std::istringstream in(packed.str());
    for (int value : {0, 254, 255, -1, 100000}) EXPECT_EQ(ReadPackedInt(in), value);
}

TEST_F(DirectoryBinaryTest, ItemCountAbove1024FailsTheRead)
{
    for (int count : {1024, 1025}) {
        SCOPED_TRACE(count);
        Directory dir;
        dir.SetName("d");
        for (int i = 0; i < count; ++i) {
            DirectoryData *data = new DirectoryData();
            data->SetData(i);
            dir.m_dataItems.PutData(data);
        }
        const std::string bytes = Buffer(dir);
        // Both counts are at least 255, so the count after the name takes the long form: 1024 is
        // FF 00 04 00 00. Reads refuse any count above 1024.
        EXPECT_EQ(Hex(bytes.substr(3, 5)),
                  Hex(Bytes({0xFF, count & 0xFF, count >> 8, 0x00, 0x00})));
        Directory back;
        EXPECT_EQ(Parse(bytes, &back), count <= 1024);
    }
}

TEST_F(DirectoryBinaryTest, MalformedBuffersFailWithoutEndingTheProgram)
{
    struct Case
    {
        const char *what;
        std::string bytes;
    };
    // Each buffer breaks one rule: a tag outside 1..7, a negative count or raw length, a length
    // running past the end, an oversized count, or a mark other than the one expected.
    const Case cases[] = {
        {"nothing", ""},
        {"tag 0 item", Opening() + Bytes({1, 1, 'v', 0, 0, 0, 0x3E})},
        {"tag 8 item", Opening() + Bytes({1, 1, 'v', 8, 0, 0, 0x3E})},
        {"negative long item count", Opening() + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x3E})},
        {"raw length -1", Opening() + Bytes({1, 1, 'v', 6, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x3E})},
        {"raw length beyond the packet",
         Opening() + Bytes({1, 1, 'v', 6, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0x3E})},
        {"string length beyond the packet", Bytes({0x3C, 0xFF, 0x00, 0x28, 0x00, 0x00, 0, 0, 0x3E})},
        {"huge sub-directory count",
         Opening() + Bytes({0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x3C, 0x00, 0x00, 0x00, 0x3E})},
        {"wrong closing mark", Opening() + Bytes({0, 0, 0x3F})},
        {"sub-directory with a bad mark", Opening() + Bytes({0, 1, 0x3D, 0, 0, 0, 0x3E, 0x3E})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClearLog();
        EXPECT_FALSE(Parses(c.bytes));
        EXPECT_NE(Log().find("Failed to parse directory at position"), std::string::npos);
    }
}

TEST_F(DirectoryBinaryTest, FailureReportMarksWhereParsingStopped)
{
    EXPECT_FALSE(Parses(Bytes({0x41, 0x42, 0x00})));
    // The first byte is not the opening mark. The report names position 1, and the dump brackets
    // the byte at that offset, B, in both the character column and the hex column.
    EXPECT_EQ(Log(),
              "Failed to parse directory at position 1.\n"
              "Packet length: 3\n"
              "Packet data:\n"
              " A [B]   " + std::string(13 * 3, ' ') + "\t 41 [42] 00 " + std::string(13 * 4, ' ') + "\n"
              "\n");

    ClearLog();
    EXPECT_FALSE(Parses(Bytes({0x3C, 0x01, 'd', 0x00})));
    // A packet that ends too soon reports position -1 and brackets nothing; the bytes 01 and 00
    // show as blanks in the character column.
    EXPECT_EQ(Log(),
              "Failed to parse directory at position -1.\n"
              "Packet length: 4\n"
              "Packet data:\n"
              " <     d    " + std::string(12 * 3, ' ') + "\t 3c  01  64  00 " + std::string(12 * 4, ' ') + "\n"
              "\n");
}

TEST_F(DirectoryBinaryTest, ALongBadPacketIsDumpedByItsFirstBytesAndTheQuietParseLogsNothing)
{
    const std::string junk(5000, 'j');
    Directory loud;
    EXPECT_FALSE(loud.ReadFromBuffer(junk.data(), (int)junk.size()));
    const std::string log = Log();
    EXPECT_NE(log.find("Packet length: 5000\n"), std::string::npos);
    // Only the first 64 bytes are dumped: 5000 minus the 4936 not shown.
    EXPECT_NE(log.find("(4936 more bytes not shown)\n"), std::string::npos);
    EXPECT_LT(log.size(), 800u) << log;

    ClearLog();
    Directory quiet;
    int failedAt = -2;
    // ParseBuffer reports where it stopped through failedAt and logs nothing.
    EXPECT_FALSE(quiet.ParseBuffer(junk.data(), (int)junk.size(), &failedAt));
    EXPECT_GE(failedAt, 0) << "where it stopped";
    EXPECT_EQ(Log(), "");
}

TEST_F(DirectoryBinaryTest, PacketDumpRunsSixteenBytesALine)
{
    std::string bytes;
    for (int i = 0; i < 17; ++i) bytes += (char)('a' + i);
    // The third argument is the index to bracket. 16 marks the seventeenth byte, q, which starts a
    // second line because each line holds sixteen bytes padded to full width.
    LogPacketDump(bytes.data(), (int)bytes.size(), 16);
    std::string first, firstHex;
    for (int i = 0; i < 16; ++i) {
        first += std::string(" ") + (char)('a' + i) + " ";
        char hex[8];
        snprintf(hex, sizeof(hex), " %02x ", 'a' + i);
        firstHex += hex;
    }
    EXPECT_EQ(Log(), first + "\t" + firstHex + "\n" +
                         "[q]" + std::string(15 * 3, ' ') + "\t[71]" + std::string(15 * 4, ' ') + "\n");
}

TEST_F(DirectoryBinaryTest, EveryTruncationFailsAtMinusOne)
{
    Directory dir;
    dir.SetName("root");
    dir.CreateData("n", 1);
    dir.CreateData("s", "text");
    const unsigned char raw[] = {1, 2, 3};
    dir.CreateData("v", raw, 3);
    dir.CreateData("x", Fixed(3));
    dir.AddDirectory("a/b")->CreateData("f", 1.5f);
    const std::string bytes = Written(dir);

    // Every prefix shorter than the whole record, the empty one included, must fail as truncated
    // and be reported at position -1.
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        ClearLog();
        EXPECT_FALSE(Parses(bytes.substr(0, length)));
        EXPECT_EQ(Log().rfind("Failed to parse directory at position -1.\n", 0), 0u);
    }
    EXPECT_TRUE(Parses(bytes));
}

TEST_F(DirectoryBinaryTest, OverlongStringBecomesSafeStringAndItsBytesAreReadOn)
{
    // A length of 10241 is refused; the parse goes on right after the
    // length, here with counts 0 and 0 and the closing mark.
    Directory dir;
    ASSERT_TRUE(Parse(Bytes({0x3C, 0xFF, 0x01, 0x28, 0x00, 0x00, 0x00, 0x00, 0x3E}), &dir));
    EXPECT_STREQ(dir.m_name, "[SAFESTRING]");

    Directory negative;
    // A length of -2 is refused just like 10241, while -1 in the next case means an absent name.
    ASSERT_TRUE(Parse(Bytes({0x3C, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x3E}), &negative));
    EXPECT_STREQ(negative.m_name, "[SAFESTRING]");

    Directory absent;
    ASSERT_TRUE(Parse(Bytes({0x3C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x3E}), &absent));
    EXPECT_EQ(absent.m_name, nullptr);

    // A sender may write a longer text than any reader accepts.
    const std::string text(10241, 'y');
    Directory longText;
    longText.SetName("d");
    longText.CreateData("s", text.c_str());
    // The reader accepts lengths up to 10240, so it refuses this one, reads the text bytes as the
    // fields that follow, and fails.
    EXPECT_FALSE(Parses(Written(longText)));
}

TEST_F(DirectoryBinaryTest, NestingDeeperThanTheLimitFails)
{
    // NestedChain(DIRECTORY_MAX_DEPTH) is the deepest chain accepted; one level more fails.
    EXPECT_TRUE(Parses(NestedChain(DIRECTORY_MAX_DEPTH)));
    EXPECT_FALSE(Parses(NestedChain(DIRECTORY_MAX_DEPTH + 1)));
    // Far deeper than any stack could recurse.
    EXPECT_FALSE(Parses(NestedChain(20000)));

    // Stream reads apply the same depth limit.
    std::istringstream in(NestedChain(200000));
    Directory dir;
    EXPECT_FALSE(dir.Read(in));
}

TEST_F(DirectoryBinaryTest, ReceivedValuesAreKeptAsSent)
{
    Directory dir;
    const std::string fixedNaN = Bytes({7, 0, 0, 0, 0, 0, 0, 0xF8, 0x7F});
    const std::string fixedLowBits = Bytes({7, 0x0F, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    // Four items: bool b sent as 0x02, fixed n with a non-finite pattern, fixed r with low bits
    // set, and raw e of length 0, followed by no sub-directories.
    ASSERT_TRUE(Parse(Opening() + Bytes({4, 1, 'b', 5, 0x02, 1, 'n'}) + fixedNaN + Bytes({1, 'r'}) +
                          fixedLowBits + Bytes({1, 'e', 6, 0, 0, 0, 0, 0, 0x3E}),
                      &dir));
    // A bool byte of 2 reads as true.
    EXPECT_TRUE(dir.GetDataBool("b"));
    EXPECT_EQ(dir.GetDataFixed("r").Bits(), 0x3FF0000000000000ull);
    int length = -1;
    dir.GetDataVoid("e", &length);
    EXPECT_EQ(length, 0);

    ClearLog();
    // A non-finite fixed value reads as -1 and is logged with the item's name.
    EXPECT_EQ(dir.GetDataFixed("n").DoubleValue(), -1.0);
    EXPECT_EQ(Log(), "Fixed Data not finite : n\n");
}

TEST_F(DirectoryBinaryTest, AbsentNamesTravelAsAbsent)
{
    Directory dir;
    delete[] dir.m_name;
    dir.m_name = nullptr;
    DirectoryData *data = new DirectoryData();
    data->SetName(nullptr);
    data->SetData(3);
    dir.m_dataItems.PutData(data);

    const std::string bytes = Written(dir);
    // An absent name, for the directory and for its item alike, is written as the packed -1, FF FF
    // FF FF FF.
    EXPECT_EQ(Hex(bytes), Hex(Bytes({0x3C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0xFF, 0xFF, 0xFF, 0xFF,
                                     0xFF, 1, 3, 0, 0, 0, 0, 0x3E})));
    Directory back;
    ASSERT_TRUE(Parse(bytes, &back));
    EXPECT_TRUE(SameDirectory(dir, back, "root"));
    EXPECT_EQ(back.GetDataInt(nullptr), -1);   // an absent name matches nothing
}

TEST_F(DirectoryBinaryTest, GeneratedRecordsReadBackEqual)
{
    // A fixed seed replays the same 200 records. Each must survive a buffer round trip and a
    // stream round trip, with nothing logged.
    RecordGenerator generator(20240611);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Directory *dir = generator.Make(0);
        int length = 0;
        char *bytes = dir->WriteToBuffer(&length);
        Directory back;
        ASSERT_TRUE(back.ReadFromBuffer(bytes, length));
        EXPECT_TRUE(SameDirectory(*dir, back, "root"));
        // Writing the read-back record again must give the same bytes, so nothing is reordered or
        // altered on the way.
        EXPECT_EQ(Buffer(back), std::string(bytes, length));
        delete[] bytes;

        std::istringstream in(Written(*dir));
        Directory fromStream;
        ASSERT_TRUE(fromStream.Read(in));
        EXPECT_TRUE(SameDirectory(*dir, fromStream, "root"));
        delete dir;
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(DirectoryBinaryTest, StreamReadStopsAtTheClosingMark)
{
    Directory first;
    first.SetName("one");
    first.CreateData("n", 1);
    Directory second;
    second.SetName("two");

    // Recording files hold packets back to back; datagrams end in a NUL.
    std::stringstream stream;
    first.Write(stream);
    second.Write(stream);
    // Read takes exactly one record and stops after its closing mark, leaving the next record and
    // the NUL in the stream.
    stream.put('\0');

    Directory a, b;
    ASSERT_TRUE(a.Read(stream));
    EXPECT_STREQ(a.m_name, "one");
    EXPECT_EQ(a.GetDataInt("n"), 1);
    ASSERT_TRUE(b.Read(stream));
    EXPECT_STREQ(b.m_name, "two");
    EXPECT_EQ(stream.get(), 0);

    Directory none;
    // Once the NUL is consumed the stream is at its end, so a further read fails.
    EXPECT_FALSE(none.Read(stream));
}

TEST_F(DirectoryBinaryTest, StreamPrimitivesRefuseWhatTheStreamCannotHold)
{
    // The raw length 0x7FFFFFFF far exceeds the three bytes left, so no data is returned, though
    // the length that was read is still reported.
    std::istringstream shortRaw(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}));
    int length = 0;
    EXPECT_EQ(ReadRawData(shortRaw, &length), nullptr);
    EXPECT_EQ(length, 0x7FFFFFFF);

    std::istringstream negativeRaw(Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(ReadRawData(negativeRaw, &length), nullptr);
    EXPECT_EQ(length, -1);

    std::ostringstream out;
    const unsigned char raw[] = {7, 8};
    WriteRawData(out, raw, 2);
    // Raw data carries a four-byte length and strings a packed one; a null string reads back as
    // nullptr.
    Directory::WriteDynamicString(out, "ab");
    Directory::WriteDynamicString(out, nullptr);
    std::istringstream in(out.str());
    unsigned char *back = ReadRawData(in, &length);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(back[1], 8);
    delete[] back;
    char *text = Directory::ReadDynamicString(in);
    EXPECT_STREQ(text, "ab");
    delete[] text;
    EXPECT_EQ(Directory::ReadDynamicString(in), nullptr);

    // A stream already failed gives no item.
    std::istringstream empty("");
    // Reading past the end sets the stream's fail state before DirectoryData::Read is called.
    empty.get();
    DirectoryData data;
    EXPECT_FALSE(data.Read(empty));
}
