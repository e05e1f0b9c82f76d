/*
 * Checks the two binary readers against the rules for running out of data: what each read returns,
 * when `m_eof` is set and cleared, and where the position ends up. The block-reader test is table
 * driven. Each `Case` gives a byte block and a list of `Step`s, and every step is run through
 * `RunStep` on one reader, in order. The value, `m_eof` and position are checked after each step.
 * The file reader is checked by hand on a three-byte file, because it handles partial values and
 * the exact end differently. A last test covers how both readers derive the extension and bound
 * the stored name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "filesys/binary_reader.h"
#include "test_support.h"

namespace {

// One read and what it must give: the value, m_eof afterwards and the
// position afterwards.
struct Step
{
    // Each op names the reader call that `RunStep` makes. The three seeks pass origin 0, 1 and 2,
    // which the cases below show to mean start, current position and end.
    enum Op { UInt8, Int8, Int16, Int32, Bytes, SeekStart, SeekCurrent, SeekEnd } op;
    long argument;      // count for Bytes, offset for the seeks
    long value;         // the result (bytes copied for Bytes)
    bool eof;
    long position;      // -1: not checked
};

long RunStep(BinaryReader *reader, const Step &step)
{
    // For `Bytes` the buffer is one larger than the count, so the copied bytes always fit. Every
    // other op gets a single byte it never touches.
    std::vector<unsigned char> buffer(step.op == Step::Bytes ? step.argument + 1 : 1);
    switch (step.op) {
    case Step::UInt8: return reader->ReadUInt8();
    case Step::Int8: return reader->ReadInt8();
    case Step::Int16: return reader->ReadInt16();
    case Step::Int32: return reader->ReadInt32();
    case Step::Bytes: return reader->ReadBytes((unsigned int)step.argument, buffer.data());
    case Step::SeekStart: return reader->Seek(step.argument, 0);
    case Step::SeekCurrent: return reader->Seek(step.argument, 1);
    case Step::SeekEnd: return reader->Seek(step.argument, 2);
    }
    // Reached only for an op outside the enum; such a step then expects 0.
    return 0;
}

struct Case
{
    const char *name;
    std::vector<unsigned char> bytes;
    std::vector<Step> steps;
};

} // namespace

TEST(BinaryDataReaderTest, EndOfDataRules)
{
    // Worked example from the third case: bytes `fe ff` read as `Int16` give -2 (low byte first).
    // The next four bytes `01 02 03 84` read as `Int32` give 0x84030201, which is negative because
    // of the top bit. The final `0x80` read as `Int8` gives -128. On an empty block, byte reads
    // give 255 or -1 with `m_eof` set, and a multi-byte read that does not fit gives 0 without
    // moving the position.
    const Case cases[] = {
        {"empty block: byte reads", {}, {
            {Step::UInt8, 0, 255, true, 0},
            {Step::Int8, 0, -1, true, 0}}},
        {"empty block: bytes copy nothing", {}, {
            {Step::Bytes, 4, 0, true, 0}}},
        {"little-endian and sign extension", {0xfe, 0xff, 0x01, 0x02, 0x03, 0x84, 0x80}, {
            {Step::Int16, 0, -2, false, 2},
            {Step::Int32, 0, (int32_t)0x84030201u, false, 6},
            {Step::Int8, 0, -128, false, 7}}},
        {"one byte left: Int16 takes nothing", {0x34}, {
            {Step::Int16, 0, 0, true, 0},
            {Step::UInt8, 0, 0x34, true, 1}}},
        {"three bytes left: Int32 takes nothing", {1, 2, 3}, {
            {Step::Int32, 0, 0, true, 0},
            {Step::Int16, 0, 0x0201, true, 2}}},
        {"bytes up to exactly the end set m_eof", {1, 2, 3}, {
            {Step::Bytes, 3, 3, true, 3},
            {Step::Bytes, 1, 0, true, 3}}},
        {"a short copy stops at the end", {1, 2, 3}, {
            {Step::Bytes, 2, 2, false, 2},
            {Step::Bytes, 5, 1, true, 3}}},
        {"m_eof blocks bytes until a seek clears it", {1, 2}, {
            {Step::SeekEnd, 0, 0, true, 2},
            {Step::Bytes, 1, 0, true, 2},
            {Step::SeekStart, 0, 0, false, 0},
            {Step::UInt8, 0, 1, false, 1},
            {Step::SeekCurrent, 0, 0, false, 1}}},
        {"a position before the start counts as past the end", {1, 2}, {
            {Step::SeekCurrent, -1, 0, true, -1},
            {Step::UInt8, 0, 255, true, -1},
            {Step::Int16, 0, 0, true, -1},
            {Step::Bytes, 1, 0, true, -1}}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh reader over its own bytes, so `m_eof` and the position never
        // carry over from one case to the next.
        BinaryDataReader reader(c.bytes.data(), (uint32_t)c.bytes.size(), "block.bin");
        EXPECT_TRUE(reader.IsOpen());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step &step = c.steps[i];
            EXPECT_EQ(RunStep(&reader, step), step.value);
            EXPECT_EQ(reader.m_eof, step.eof);
            // A position of -1 means "not checked". So in the last case, where a seek to -1 is
            // accepted, `Tell` is never actually compared.
            if (step.position >= 0) {
                EXPECT_EQ(reader.Tell(), step.position);
            }
        }
    }

    // An unknown origin leaves the position.
    unsigned char two[2] = {7, 8};
    BinaryDataReader reader(two, 2, "x");
    reader.ReadUInt8();
    // The bad origin still returns 0. The read that follows gives 8, the second byte, which shows
    // the position stayed at 1.
    EXPECT_EQ(reader.Seek(5, 9), 0);
    EXPECT_EQ(reader.Tell(), 1);
    EXPECT_EQ(reader.ReadUInt8(), 8);
}

TEST(BinaryFileReaderTest, EndOfFileRules)
{
    TempDir dir;
    std::string path = dir.File("three.bin");
    WriteWholeFile(path, std::string("\x01\x02\x03", 3));

    // Unlike the block reader, a copy that ends exactly at the end of the
    // file has not run past it.
    {
        // The file reader sets `m_eof` only on the read that finds nothing left, not on a copy
        // that merely reaches the end.
        BinaryFileReader reader(path.c_str());
        ASSERT_TRUE(reader.IsOpen());
        unsigned char buffer[8];
        EXPECT_EQ(reader.ReadBytes(3, buffer), 3);
        EXPECT_FALSE(reader.m_eof);
        EXPECT_EQ(reader.ReadBytes(1, buffer), 0);
        EXPECT_TRUE(reader.m_eof);
    }
    // Missing bytes of a multi-byte value count as 0xFF.
    {
        BinaryFileReader reader(path.c_str());
        EXPECT_EQ(reader.ReadInt16(), 0x0201);
        // Trace: the first `Int16` takes `01 02`. The second finds `03` and a missing byte counted
        // as `ff`, giving 0xff03, and sets `m_eof`.
        EXPECT_EQ(reader.ReadInt16(), (int16_t)0xff03);
        EXPECT_TRUE(reader.m_eof);
        EXPECT_EQ(reader.ReadUInt8(), 255);
        EXPECT_EQ(reader.ReadInt8(), -1);
    }
    {
        BinaryFileReader reader(path.c_str());
        // Three real bytes and one missing byte give 0xff030201. The seek back to offset 1 then
        // lets reading resume at the byte 2.
        EXPECT_EQ(reader.ReadInt32(), (int32_t)0xff030201u);
        EXPECT_TRUE(reader.m_eof);
        EXPECT_EQ(reader.Seek(1, 0), 0);
        EXPECT_EQ(reader.Tell(), 1);
        EXPECT_EQ(reader.ReadUInt8(), 2);
    }

    // A file that does not exist, or a null name, leaves the reader not open.
    BinaryFileReader missing(dir.File("missing.bin").c_str());
    EXPECT_FALSE(missing.IsOpen());
    BinaryFileReader unnamed(nullptr);
    EXPECT_FALSE(unnamed.IsOpen());
}

TEST(BinaryReaderTest, ExtensionAndBoundedName)
{
    // The extension is the text after the last '.', with its case kept. It is empty when there is
    // no '.' or no name.
    struct { const char *name; const char *extension; } cases[] = {
        {"data/fonts/speccy.bmp", "bmp"},
        {"data/sounds/boom.OGG", "OGG"},
        {"archive.tar.gz", "gz"},
        {"data/noextension", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        BinaryDataReader reader(nullptr, 0, c.name);
        EXPECT_STREQ(reader.Extension(), c.extension) << c.name;
        EXPECT_STREQ(reader.FileName(), c.name);
    }

    // A 300-character name is stored cut to its first 255 characters.
    std::string longName(300, 'a');
    BinaryDataReader reader(nullptr, 0, longName.c_str());
    EXPECT_EQ(std::string(reader.FileName()), longName.substr(0, 255));
}
