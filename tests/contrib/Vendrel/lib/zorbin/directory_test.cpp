/*
 * Tests Directory, a named tree of typed data items and subdirectories, through its public calls
 * and by reading its slot arrays directly. Each test builds a Directory with CreateData or
 * AddDirectory, then reads it back through the typed getters, path lookups, copies, the size
 * estimate and the two text writers. The fixture captures the debug log, so misses and faults are
 * checked by their exact lines. ClearLog between loop cases keeps one case's lines out of the
 * next. Death tests cover the calls the code treats as fatal, and the container tests check the
 * subdirectory layout that DArray and LList are stored in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "misc/debug_utils.h"
#include "test_support.h"
#include "zorbin/directory.h"

namespace {

// Sends the debug log to a file of its own for one test.
class DirectoryTest : public ::testing::Test
{
protected:
    // Returns everything logged since the test started or since the last ClearLog; an empty string
    // means nothing was logged.
    std::string Log() const { return m_log.Text(); }
    // Drops the captured text, so each loop case compares only the lines it produced itself.
    void ClearLog() const { m_log.Clear(); }

    ScopedLogFile m_log;
};

// The used items in slot order, as "name=int" pairs.
std::vector<std::string> IntItems(const Directory &dir)
{
    // Walks every slot up to Size and skips the free ones, so the vector comes out in slot order
    // and shows where a replaced or copied item landed.
    std::vector<std::string> items;
    for (int i = 0; i < dir.m_dataItems.Size(); ++i) {
        if (!dir.m_dataItems.ValidIndex(i)) continue;
        const DirectoryData *data = dir.m_dataItems.GetData(i);
        // Reads m_int whatever the item's tag, so only int items give meaningful pairs.
        items.push_back(std::string(data->m_name) + "=" + std::to_string(data->m_int));
    }
    return items;
}

int SubDirCount(const Directory &dir)
{
    // Counts occupied subdirectory slots, so two subdirectories with the same name count twice.
    return dir.m_subDirectories.NumUsed();
}

} // namespace

TEST_F(DirectoryTest, FreshRecordHasItsDefaults)
{
    Directory dir;
    EXPECT_STREQ(dir.m_name, "NewDirectory");
    EXPECT_EQ(dir.m_dataItems.NumUsed(), 0);
    // 60 is the base 48 the estimate gives any directory plus 12 for the characters of the default
    // name, the rule the byte size test traces.
    EXPECT_EQ(dir.GetByteSize(), 60);

    // A fresh item holds marker values, such as -1 and '?', that are also what the getters return
    // on a miss.
    DirectoryData data;
    EXPECT_STREQ(data.m_name, "NewData");
    EXPECT_EQ(data.m_type, DIRECTORY_TYPE_UNASSIGNED);
    EXPECT_EQ(data.m_int, -1);
    EXPECT_EQ(data.m_float, -1.0f);
    EXPECT_EQ(data.m_char, '?');
    EXPECT_EQ(data.m_string, nullptr);
    EXPECT_FALSE(data.m_bool);
    EXPECT_EQ(data.m_void, nullptr);
    EXPECT_EQ(data.m_voidLength, 0);
}

TEST_F(DirectoryTest, EveryTypeStoresAndReadsBack)
{
    Directory dir;
    // Holds a zero byte and 0xFF, so the four bytes must come back by length and with their exact
    // values.
    const unsigned char raw[] = {0, 1, 2, 0xFF};
    dir.CreateData("i", -7);
    dir.CreateData("f", 2.5f);
    dir.CreateData("c", 'x');
    dir.CreateData("u", (unsigned char)200);
    dir.CreateData("s", "text");
    dir.CreateData("b", true);
    dir.CreateData("v", raw, 4);
    dir.CreateData("x", Fixed::Hundredths(5));

    EXPECT_EQ(dir.GetDataInt("i"), -7);
    EXPECT_EQ(dir.GetDataFloat("f"), 2.5f);
    EXPECT_EQ(dir.GetDataChar("c"), 'x');
    EXPECT_EQ(dir.GetDataUChar("u"), 200);
    EXPECT_STREQ(dir.GetDataString("s"), "text");
    EXPECT_TRUE(dir.GetDataBool("b"));
    int length = 0;
    const void *bytes = dir.GetDataVoid("v", &length);
    ASSERT_EQ(length, 4);
    EXPECT_EQ(memcmp(bytes, raw, 4), 0);
    EXPECT_NE(bytes, (const void *)raw);  // a copy, not the caller's bytes
    // Compares the stored bits exactly rather than a rounded value, so any change in how
    // Hundredths builds the value or how the getter trims it fails here.
    EXPECT_EQ(dir.GetDataFixed("x").Bits(), 0x3FA9999999999990ull);
    // A getter that finds its item writes nothing to the log.
    EXPECT_EQ(Log(), "");
}

TEST_F(DirectoryTest, CreatingOverANameReplacesItInPlace)
{
    Directory dir;
    dir.CreateData("a", 1);
    dir.CreateData("b", 2);
    // Replaces the existing "a" in its own slot, so "a" still comes before "b".
    dir.CreateData("a", 3);
    EXPECT_EQ(IntItems(dir), (std::vector<std::string>{"a=3", "b=2"}));

    // A replace removes every item of the name, including copies that
    // CopyData accumulated.
    Directory twice;
    // With these flags each call appends every item of dir, giving a, b, a, b before the replace.
    twice.CopyData(&dir, false, false);
    twice.CopyData(&dir, false, false);
    twice.CreateData("a", 9);
    // The new "a" takes slot 0, ahead of both "b" copies.
    EXPECT_EQ(IntItems(twice), (std::vector<std::string>{"a=9", "b=2", "b=2"}));

    // Removes both copies of "b"; removing a name with no item changes nothing.
    twice.RemoveData("b");
    twice.RemoveData("missing");
    EXPECT_EQ(IntItems(twice), (std::vector<std::string>{"a=9"}));
}

TEST_F(DirectoryTest, GetterMissesLogAndReturnTheirDefaults)
{
    Directory dir;
    dir.CreateData("str", "text");
    dir.CreateData("num", 5);
    // An item created from a null string exists but still reads as a string miss.
    dir.CreateData("nostr", (const char *)nullptr);

    struct Case
    {
        const char *what;
        std::function<bool(const Directory &)> returnsDefault;
        const char *logLine;
    };
    // Each case reads through the wrong getter or with a missing name, then checks both the
    // default value and that exactly one log line names the getter's type and the key.
    const Case cases[] = {
        {"int from a string", [](const Directory &d) { return d.GetDataInt("str") == -1; },
         "Int Data not found : str\n"},
        {"missing float", [](const Directory &d) { return d.GetDataFloat("none") == -1.0f; },
         "Float Data not found : none\n"},
        {"fixed from an int",
         [](const Directory &d) { return d.GetDataFixed("num").DoubleValue() == -1.0; },
         "Fixed Data not found : num\n"},
        {"missing char", [](const Directory &d) { return d.GetDataChar("none") == '?'; },
         "Char Data not found : none\n"},
        {"string from an int",
         [](const Directory &d) { return strcmp(d.GetDataString("num"), "[SAFESTRING]") == 0; },
         "String Data not found : num\n"},
        {"string created absent",
         [](const Directory &d) { return strcmp(d.GetDataString("nostr"), "[SAFESTRING]") == 0; },
         "String Data not found : nostr\n"},
        {"missing bool", [](const Directory &d) { return d.GetDataBool("none") == false; },
         "Bool Data not found : none\n"},
        {"absent name", [](const Directory &d) { return d.GetDataInt(nullptr) == -1; },
         "Int Data not found : [absent]\n"},
    };
    for (const Case &c : cases) {
        // Labels any failure with the case, since all cases share one assertion site.
        SCOPED_TRACE(c.what);
        ClearLog();
        EXPECT_TRUE(c.returnsDefault(dir));
        EXPECT_EQ(Log(), c.logLine);
    }
}

// A caller that sizes its copy by *length must never be handed more than
// the stand-in text holds.
TEST_F(DirectoryTest, VoidMissReportsZeroLength)
{
    Directory dir;
    dir.CreateData("num", 5);
    dir.CreateData("nobytes", nullptr, 0);
    // Covers the three kinds of miss: no item at all, an item of another type, and a void item
    // created with no bytes.
    for (const char *name : {"missing", "num", "nobytes"}) {
        SCOPED_TRACE(name);
        ClearLog();
        // Starts far from zero, so a getter that left the length alone would fail.
        int length = 99999;
        const void *bytes = dir.GetDataVoid(name, &length);
        EXPECT_EQ(length, 0);
        EXPECT_STREQ((const char *)bytes, "[SAFESTRING]");
        EXPECT_EQ(Log(), std::string("Void data not found : ") + name + "\n");
    }
    // A null length pointer is accepted on a miss.
    EXPECT_STREQ((const char *)dir.GetDataVoid("missing", nullptr), "[SAFESTRING]");
}

TEST_F(DirectoryTest, FixedGetterRoundsAndRefusesNonFiniteValues)
{
    Directory dir;
    dir.CreateData("x", Fixed(1));
    // GetData returns the stored item itself, so writing its m_fixed below changes what the getter
    // reads.
    DirectoryData *stored = dir.GetData("x");
    ASSERT_NE(stored, nullptr);

    // Foreign bits below the kept precision are cut on the way out.
    uint64_t withLowBits = 0x3FF0000000000000ull | 0xF;
    // memcpy sets the bits directly, without going through any Fixed constructor.
    memcpy(static_cast<void *>(&stored->m_fixed), &withLowBits, sizeof withLowBits);
    // The getter clears the four low bits set above and returns the plain value.
    EXPECT_EQ(dir.GetDataFixed("x").Bits(), 0x3FF0000000000000ull);

    // The getter refuses each of these patterns as non-finite, returning -1 and logging instead of
    // handing the value on.
    const uint64_t nonFinite[] = {0x7FF0000000000000ull, 0xFFF0000000000000ull,
                                  0x7FF8000000000000ull, 0x7FF0000000000010ull};
    for (uint64_t bits : nonFinite) {
        SCOPED_TRACE(bits);
        ClearLog();
        memcpy(static_cast<void *>(&stored->m_fixed), &bits, sizeof bits);
        Fixed value = dir.GetDataFixed("x");
        EXPECT_EQ(value.DoubleValue(), -1.0);
        EXPECT_EQ(Log(), "Fixed Data not finite : x\n");
    }
}

TEST_F(DirectoryTest, CheckedFixedGetterReportsEveryUnusableValue)
{
    Directory dir;
    // A stored -1 equals the plain getter's miss result, so only the checked getter's bool tells
    // the two apart.
    dir.CreateData("lon", Fixed(-1));
    dir.CreateData("text", "12.5");
    dir.CreateData("bad", Fixed(0));
    DirectoryData *bad = dir.GetData("bad");
    ASSERT_NE(bad, nullptr);

    // A value that none of the cases produce, so any write to the output on failure shows up.
    const Fixed untouched = Fixed::Hundredths(4242);
    Fixed value = untouched;
    ASSERT_TRUE(dir.GetDataFixed("lon", &value));
    EXPECT_EQ(value.DoubleValue(), -1.0);   // a real -1 still reads as one
    EXPECT_EQ(Log(), "");

    struct Case
    {
        const char *name;
        uint64_t bits;   // stored in "bad" first
        const char *log;
    };
    // The first two cases fail at lookup before "bad" is read, so the 0 written into it then does
    // not matter.
    const Case cases[] = {
        {"missing", 0, "Fixed Data not found : missing\n"},
        {"text", 0, "Fixed Data not found : text\n"},
        {"bad", 0x7FF0000000000000ull, "Fixed Data not finite : bad\n"},
        {"bad", 0xFFF0000000000000ull, "Fixed Data not finite : bad\n"},
        {"bad", 0x7FF8000000000000ull, "Fixed Data not finite : bad\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.bits);
        memcpy(static_cast<void *>(&bad->m_fixed), &c.bits, sizeof c.bits);
        ClearLog();
        value = untouched;
        EXPECT_FALSE(dir.GetDataFixed(c.name, &value));
        // A failed read leaves the caller's value unchanged, bit for bit.
        EXPECT_EQ(value.Bits(), untouched.Bits());
        EXPECT_EQ(Log(), c.log);
    }
    // The item is there with its tag: only the checked getter tells a
    // received infinity from a real value.
    EXPECT_TRUE(dir.HasData("bad", DIRECTORY_TYPE_FIXED));
}

TEST_F(DirectoryTest, HasDataLooksAtPathsThenItems)
{
    Directory dir;
    // "both" is made both a subdirectory and a string item.
    dir.AddDirectory("only");
    dir.CreateData("n", 1);
    dir.AddDirectory("both");
    dir.CreateData("both", "s");

    // A path to a subdirectory counts as data when no type is asked for; with a type only items
    // match, and "both" still finds its string item after the path check.
    EXPECT_TRUE(dir.HasData("only"));
    EXPECT_FALSE(dir.HasData("only", DIRECTORY_TYPE_INT));
    EXPECT_TRUE(dir.HasData("n"));
    EXPECT_TRUE(dir.HasData("n", DIRECTORY_TYPE_INT));
    EXPECT_FALSE(dir.HasData("n", DIRECTORY_TYPE_STRING));
    EXPECT_TRUE(dir.HasData("both", DIRECTORY_TYPE_STRING));
    EXPECT_FALSE(dir.HasData("none"));
    EXPECT_FALSE(dir.HasData(nullptr));
}

TEST_F(DirectoryTest, PathsFollowTheLevelRule)
{
    Directory dir;
    Directory *x = dir.AddDirectory("x");
    Directory *y = x->AddDirectory("y");
    Directory *z = y->AddDirectory("z");

    struct Case
    {
        const char *path;
        Directory *expected;
    };
    // A single leading or trailing slash and a doubled slash between levels are accepted; a wrong
    // level, a partial name or a different case misses.
    const Case cases[] = {
        {"x", x},        {"/x", x},        {"/x/", x},       {"x/y", y},
        {"x//y", y},     {"/x/y/z", z},    {"x/y/z/", z},    {"x/q", nullptr},
        {"q/y", nullptr}, {"xx", nullptr}, {"X", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(dir.GetDirectory(c.path), c.expected);
    }
    // These misses log nothing, unlike the malformed paths in the next test.
    EXPECT_EQ(Log(), "");
}

// Names from received letters reach these lookups: a malformed one is a
// miss, never the end of the program.
TEST_F(DirectoryTest, MalformedLookupPathsAreMisses)
{
    Directory dir;
    // Created through a path, so x and y both exist and only the slashes in each lookup decide the
    // result.
    dir.AddDirectory("x/y");
    // Unlike "x//y" and "/x/", these empty, all-slash, triple-slash and trailing double-slash
    // forms fail and log "Error getting directory".
    const char *paths[] = {"", "/", "//", "x///y", "x//", "///"};
    for (const char *path : paths) {
        SCOPED_TRACE(path);
        ClearLog();
        EXPECT_EQ(dir.GetDirectory(path), nullptr);
        EXPECT_FALSE(dir.HasData(path));
        EXPECT_NE(Log().find("Error getting directory"), std::string::npos);
    }
    // A null path misses as well.
    EXPECT_EQ(dir.GetDirectory(nullptr), nullptr);
}

TEST_F(DirectoryTest, AddDirectoryCreatesMissingLevelsOnce)
{
    Directory dir;
    // Creates the missing "a" level on the way to "b".
    Directory *b = dir.AddDirectory("a/b");
    // The same path with extra slashes finds the existing b instead of making another.
    EXPECT_EQ(dir.AddDirectory("/a/b/"), b);
    EXPECT_EQ(SubDirCount(dir), 1);
    Directory *a = dir.GetDirectory("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SubDirCount(*a), 1);
    EXPECT_STREQ(b->m_name, "b");
    // Reuses the existing "a", which then holds two subdirectories.
    Directory *c = dir.AddDirectory("a/c");
    EXPECT_EQ(a->GetDirectory("c"), c);
    EXPECT_EQ(SubDirCount(*a), 2);
}

TEST_F(DirectoryTest, ProgrammingErrorsAreFatal)
{
    // Each death statement first moves into this temporary directory, so the dying process runs
    // with a working directory of its own.
    TempDir crashDir;
    Directory dir;
    // A triple slash is fatal for AddDirectory, while the same form is only a logged miss for
    // lookups.
    EXPECT_DEATH({ ScopedChdir c(crashDir.Path()); dir.AddDirectory("a///b"); },
                 "Failed to get first SubDir from");
    EXPECT_DEATH({ ScopedChdir c(crashDir.Path()); dir.AddDirectory((const char *)nullptr); },
                 "dirName");
    // A null item name is fatal here, unlike a null name passed to a getter.
    EXPECT_DEATH({ ScopedChdir c(crashDir.Path()); dir.CreateData(nullptr, 1); }, "dataName");
    EXPECT_DEATH({ ScopedChdir c(crashDir.Path()); dir.CopyData(nullptr, false, true); },
                 "Assertion failed");

    // A container may not be stored under a name that already holds an item, unlike scalars, which
    // replace.
    dir.CreateData("list", 1);
    LList<int> list;
    EXPECT_DEATH({ ScopedChdir c(crashDir.Path()); dir.CreateData("list", &list); },
                 "Attempted to create duplicate data list at location");
}

TEST_F(DirectoryTest, CopiesAreDeepAndIndependent)
{
    Directory source;
    source.SetName("src");
    source.CreateData("s", "hello");
    const unsigned char raw[] = {9, 8, 7};
    source.CreateData("v", raw, 3);
    source.AddDirectory("sub")->CreateData("n", 4);

    // The copy constructor copies strings, bytes and subdirectories, so the later changes to
    // source must not show in copy.
    Directory copy(source);
    source.CreateData("s", "changed");
    source.GetDirectory("sub")->CreateData("n", 5);

    EXPECT_STREQ(copy.m_name, "src");
    EXPECT_STREQ(copy.GetDataString("s"), "hello");
    int length = 0;
    const unsigned char *bytes = (const unsigned char *)copy.GetDataVoid("v", &length);
    ASSERT_EQ(length, 3);
    EXPECT_EQ(bytes[2], 7);
    ASSERT_NE(copy.GetDirectory("sub"), nullptr);
    EXPECT_EQ(copy.GetDirectory("sub")->GetDataInt("n"), 4);
}

TEST_F(DirectoryTest, CopyDataAccumulatesAndOverwriteReplacesTheFirst)
{
    Directory source;
    source.CreateData("a", 1);
    source.AddDirectory("d");

    Directory target;
    // With these flags each call appends the items and the subdirectory again, so two calls give
    // two of each.
    target.CopyData(&source, false, true);
    target.CopyData(&source, false, true);
    EXPECT_EQ(IntItems(target), (std::vector<std::string>{"a=1", "a=1"}));
    EXPECT_EQ(SubDirCount(target), 2);

    source.CreateData("a", 7);
    // The overwrite flag replaces only the first "a", and the false last argument leaves the
    // subdirectories untouched.
    target.CopyData(&source, true, false);
    EXPECT_EQ(IntItems(target), (std::vector<std::string>{"a=7", "a=1"}));
    EXPECT_EQ(SubDirCount(target), 2);

    // Into itself: what was there is copied once, not forever.
    target.CopyData(&target, false, true);
    EXPECT_EQ(IntItems(target).size(), 4u);
    EXPECT_EQ(SubDirCount(target), 4);
}

TEST_F(DirectoryTest, EmptyNamesBecomeAbsentOnCopyAndAreIgnoredBySetName)
{
    Directory dir;
    // SetName ignores empty and null names and keeps the default.
    dir.SetName("");
    EXPECT_STREQ(dir.m_name, "NewDirectory");
    dir.SetName(nullptr);
    EXPECT_STREQ(dir.m_name, "NewDirectory");

    // Sets an empty name directly, which SetName would refuse.
    delete[] dir.m_name;
    dir.m_name = new char[1]{'\0'};
    // The copy constructor turns an empty name into null, and the size estimate then counts no
    // name characters, leaving the base 48.
    Directory copy(dir);
    EXPECT_EQ(copy.m_name, nullptr);
    EXPECT_EQ(copy.GetByteSize(), 48);
}

TEST_F(DirectoryTest, RemovedSubDirectoryBelongsToTheCaller)
{
    Directory dir;
    Directory *first = dir.AddDirectory("s");
    Directory *second = new Directory();
    second->SetName("s");
    // Hands second to dir, which now holds two subdirectories named "s".
    dir.AddDirectory(second);
    Directory *kept = dir.AddDirectory("t");

    // Removes every subdirectory with that name but deletes neither of them, so the test frees
    // both.
    dir.RemoveDirectory("s");
    EXPECT_EQ(dir.GetDirectory("s"), nullptr);
    EXPECT_EQ(dir.GetDirectory("t"), kept);
    // Still alive: the sanitizer build reports a use after free otherwise,
    // and a double free when dir goes.
    first->CreateData("n", 1);
    delete first;
    delete second;

    // The freed slot is the next one used.
    Directory *next = dir.AddDirectory("u");
    // Slot 0, freed by the first "s", is used again.
    EXPECT_EQ(dir.m_subDirectories.GetData(0), next);
}

TEST_F(DirectoryTest, SetDataCopiesAnItemAndSurvivesSelfCopy)
{
    DirectoryData source;
    source.SetName("n");
    source.SetData("text");
    const unsigned char raw[] = {1, 2};
    source.SetData(raw, 2);   // tag 6; the string stays in place

    DirectoryData copy;
    // Copies name, tag, string and bytes, giving the copy its own byte buffer.
    copy.SetData(&source);
    EXPECT_STREQ(copy.m_name, "n");
    EXPECT_EQ(copy.m_type, DIRECTORY_TYPE_VOID);
    EXPECT_STREQ(copy.m_string, "text");
    ASSERT_EQ(copy.m_voidLength, 2);
    EXPECT_EQ(copy.m_void[1], 2);
    EXPECT_NE(copy.m_void, source.m_void);

    // Copying an item into itself must leave its name intact.
    copy.SetData(&copy);
    EXPECT_STREQ(copy.m_name, "n");

    // An absent string keeps the old text but changes the tag.
    copy.SetData((const char *)nullptr);
    EXPECT_EQ(copy.m_type, DIRECTORY_TYPE_STRING);
    EXPECT_STREQ(copy.m_string, "text");
    // Unlike Directory::SetName, the item's SetName accepts null and clears the name.
    copy.SetName(nullptr);
    EXPECT_EQ(copy.m_name, nullptr);
}

TEST_F(DirectoryTest, ByteSizeEstimateCountsNamesTextAndBytes)
{
    Directory dir;
    dir.SetName("d");
    dir.CreateData("ab", 1);          // 2 + 8
    dir.CreateData("s", "hello");     // 1 + 8 + 5
    const unsigned char raw[10] = {};
    dir.CreateData("v", raw, 10);     // 1 + 8 + 10
    dir.AddDirectory("sub");          // 3 + 48
    // Sums to 143: the base 48 plus the directory's one-letter name, then each item's name plus 8
    // plus its text or bytes, then the subdirectory's own estimate.
    EXPECT_EQ(dir.GetByteSize(), 1 + 48 + 10 + 14 + 19 + 51);
}

TEST_F(DirectoryTest, DebugPrintWritesTheTree)
{
    Directory dir;
    dir.SetName("root");
    dir.CreateData("i", 42);
    dir.CreateData("c", (char)-3);
    dir.CreateData("s", "txt");
    dir.CreateData("b", false);
    dir.CreateData("f", 0.5f);
    dir.CreateData("x", Fixed(2));
    dir.CreateData("none", (const char *)nullptr);
    const unsigned char raw[] = {0xAB, 0x01};
    dir.AddDirectory("sub")->CreateData("v", raw, 2);

    // Directories print with "+===" and items with "+---", four spaces deeper per level; a char
    // prints as its number, a null string as [absent], and raw bytes as hex pairs after a length
    // line.
    dir.DebugPrint(0);
    EXPECT_EQ(Log(),
              "+===root\n"
              "    +---i : 42\n"
              "    +---c : (val=-3)\n"
              "    +---s : 'txt'\n"
              "    +---b : [false]\n"
              "    +---f : 0.500000\n"
              "    +---x : 2.000000\n"
              "    +---none : [absent]\n"
              "    +===sub\n"
              "        +---v : Raw Data, Length 2 bytes\nab 01 \n\n");
}

TEST_F(DirectoryTest, WriteXmlEscapesAngleBracketsOnly)
{
    Directory dir;
    dir.SetName("root");
    dir.CreateData("s", "a<b>&c");
    dir.CreateData("i", 3);
    dir.CreateData("b", true);
    dir.CreateData("x", Fixed(1));
    dir.AddDirectory("sub")->CreateData("c", 'q');

    std::ostringstream out;
    // Only < and > in text are escaped while & stays as it is, a Fixed item writes an empty
    // element, and indentation grows one space per level, except on closing directory tags.
    dir.WriteXML(out, 0);
    EXPECT_EQ(out.str(),
              "<root>\n"
              " <s>a&lt;b&gt;&c</s>\n"
              " <i>3</i>\n"
              " <b>true</b>\n"
              " <x></x>\n"
              " <sub>\n"
              "  <c>q</c>\n"
              "</sub>\n"
              "</root>\n");
}

TEST_F(DirectoryTest, ContainersRoundTripThroughASubDirectory)
{
    Directory dir;

    // Removing slot 1 leaves a hole that must come back as an unused slot.
    DArray<int> array(1);
    array.PutData(10);
    array.PutData(11);
    array.PutData(12);
    array.RemoveData(1);
    // Stores the array as a subdirectory named "arr", with a "tID" item naming its type.
    dir.CreateData("arr", &array);

    LList<int> ints;
    ints.PutData(5);
    ints.PutData(-6);
    dir.CreateData("ints", &ints);

    LList<Directory *> dirs;
    Directory *member = new Directory();
    member->SetName("member");
    dirs.PutData(member);
    dir.CreateData("dirs", &dirs);   // member now belongs to dir

    EXPECT_EQ(dir.GetDirectory("arr")->GetDataString("tID"), std::string("DArray<int>"));

    DArray<int> arrayBack(1);
    // Reading fills the caller's container from that subdirectory.
    dir.GetData("arr", &arrayBack);
    ASSERT_EQ(arrayBack.Size(), 3);
    EXPECT_EQ(arrayBack.GetData(0), 10);
    EXPECT_FALSE(arrayBack.ValidIndex(1));
    EXPECT_EQ(arrayBack.GetData(2), 12);

    LList<int> intsBack;
    dir.GetData("ints", &intsBack);
    ASSERT_EQ(intsBack.Size(), 2);
    EXPECT_EQ(intsBack.GetData(1), -6);

    LList<Directory *> dirsBack;
    dir.GetData("dirs", &dirsBack);
    ASSERT_EQ(dirsBack.Size(), 1);
    EXPECT_EQ(dirsBack.GetData(0), member);
    EXPECT_EQ(Log(), "");

    // A missing container logs one line naming the LList.
    LList<int> missing;
    dir.GetData("nothing", &missing);
    EXPECT_EQ(Log(), "Failed to find LList nothing\n");
}

// A stored size is outside input like any other value: a few bytes must
// not buy gigabytes of array or billions of lookups.
TEST_F(DirectoryTest, ContainerReadersIgnoreSizesTheRecordCannotHold)
{
    Directory dir;
    // Builds the stored layout by hand: a type tag, a Size, and one "[i N]" subdirectory per slot
    // holding "[Used]" and "[Data]".
    Directory *arr = dir.AddDirectory("arr");
    arr->CreateData("tID", "DArray<int>");
    arr->CreateData("Size", std::numeric_limits<int>::max());
    Directory *entry = arr->AddDirectory("[i 0]");
    entry->CreateData("[Used]", true);
    entry->CreateData("[Data]", 77);

    Directory *ints = dir.AddDirectory("ints");
    ints->CreateData("tID", "LList<int>");
    ints->CreateData("Size", std::numeric_limits<int>::max());

    Directory *dirs = dir.AddDirectory("dirs");
    dirs->CreateData("tID", "LList<Directory *>");
    dirs->CreateData("Size", -5);

    DArray<int> array(1);
    dir.GetData("arr", &array);
    // The claimed size is not honoured; the array gets the one slot that has an entry, with that
    // entry's value.
    EXPECT_EQ(array.Size(), 1);
    EXPECT_EQ(array.GetData(0), 77);

    LList<int> intList;
    dir.GetData("ints", &intList);
    // With no entries at all, the list gets at most two elements, whatever Size claims.
    EXPECT_LE(intList.Size(), 2);

    LList<Directory *> dirList;
    dir.GetData("dirs", &dirList);
    // A negative Size gives an empty list.
    EXPECT_EQ(dirList.Size(), 0);
}
