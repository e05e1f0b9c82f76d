/*
 * Checks the archive writer from the outside. It packs a small tree with `PackPaths` and has the
 * `bsdtar` tool list the result, so names and sizes are read by an independent reader. It then
 * checks that names the writer refuses leave neither the archive nor its ".tmp" file behind. Last,
 * it checks `Crc32` against the standard check value.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "rar_writer.h"
#include "test_support.h"

namespace {

// bsdtar's verbose listing as name -> size.
std::map<std::string, long> ListWithBsdtar(const std::string &archive, int *status)
{
    std::map<std::string, long> entries;
    std::string command = "bsdtar -tvf '" + archive + "' 2>&1";
    // The archive path is placed in single quotes in a shell command. Tool errors go into the same
    // pipe as the listing.
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *status = -1;
        return entries;
    }
    char line[1024];
    while (fgets(line, sizeof(line), pipe)) {
        // mode links owner group size month day year name
        std::istringstream fields(line);
        std::string mode, links, owner, group, month, day, year, name;
        long size = -1;
        fields >> mode >> links >> owner >> group >> size >> month >> day >> year;
        // The name is the rest of the line after the year field, so names containing spaces are
        // kept whole. Size stays -1 when that field does not parse.
        std::getline(fields >> std::ws, name);
        entries[name] = size;
    }
    *status = pclose(pipe);
    return entries;
}

} // namespace

TEST(RarWriterTest, BsdtarListsEveryPackedNameAndSize)
{
    TempDir dir;
    ScopedChdir change(dir.Path());
    ASSERT_EQ(system("mkdir -p src/data/language src/data/earth src/data/.svn"), 0);
    WriteWholeFile("src/data/language/english.txt", "lang English\n");
    WriteWholeFile("src/data/earth/big.bin", std::string(70000, '\x7f'));
    WriteWholeFile("src/data/empty.txt", "");
    WriteWholeFile("src/data/.hidden", "left out");
    WriteWholeFile("src/loose.txt", "1234");

    std::string error;
    // Paths are taken relative to "src". A trailing '/' packs a folder's whole tree.
    ASSERT_TRUE(PackPaths("src", {"data/", "loose.txt"}, "out.dat", &error)) << error;
    // The writer's temporary file must not remain once packing is done.
    EXPECT_FALSE(FileExists(std::string("out.dat.tmp")));

    int status = 0;
    std::map<std::string, long> listed = ListWithBsdtar(dir.File("out.dat"), &status);
    EXPECT_EQ(status, 0);
    // Folders are listed with size 0. Dot-named files and folders are left out, while the empty
    // file is kept.
    EXPECT_EQ(listed, (std::map<std::string, long>{
        {"data", 0},
        {"data/earth", 0},
        {"data/earth/big.bin", 70000},
        {"data/empty.txt", 0},
        {"data/language", 0},
        {"data/language/english.txt", 13},
        {"loose.txt", 4},
    }));
}

TEST(RarWriterTest, UnsuitableNamesAreRefusedAndLeaveNoArchive)
{
    TempDir dir;
    std::string path = dir.File("names.dat");
    // The names cover, in order: empty, absolute, climbing out with "..", a doubled '/', a
    // backslash, a trailing '/', bytes outside ASCII and a control character.
    for (const char *name : {"", "/etc/passwd", "../up.txt", "data/../../up.txt", "data//x",
                             "data\\x.txt", "data/", "caf\xc3\xa9.txt", "tab\tname"}) {
        SCOPED_TRACE(name);
        RarWriter writer;
        ASSERT_TRUE(writer.Open(path));
        EXPECT_FALSE(writer.AddFile(name, "x", 1));
        EXPECT_FALSE(writer.Error().empty());
        // After a refused name, `Finish` fails too, and neither the archive nor its temporary file
        // is left.
        EXPECT_FALSE(writer.Finish());
        EXPECT_FALSE(FileExists(path));
        EXPECT_FALSE(FileExists(path + ".tmp"));
    }

    std::string error;
    EXPECT_FALSE(PackPaths(dir.Path(), {"absent"}, path, &error));
    // The error text names the path that was not found.
    EXPECT_NE(error.find("absent"), std::string::npos);
    EXPECT_FALSE(FileExists(path));
}

TEST(RarWriterTest, Crc32OfTheCheckString)
{
    // 0xcbf43926 is the standard CRC-32 check value for "123456789".
    EXPECT_EQ(Crc32("123456789", 9), 0xcbf43926u);
    // The third argument carries on from an earlier CRC, so hashing in two pieces gives the same
    // result as hashing in one.
    EXPECT_EQ(Crc32("6789", 4, Crc32("12345", 5)), 0xcbf43926u);
}
