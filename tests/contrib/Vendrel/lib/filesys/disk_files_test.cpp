/*
 * Checks the disk helpers against a temporary folder. It covers pattern listing of files and
 * subfolders, creation of nested folders, file existence and comparison, and the sorted unique
 * insert used for name lists. Each listing result is handed to `Names`, which copies the strings
 * out and frees the list. Most results are then sorted before comparing, because the order on disk
 * is not fixed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filesys/disk_files.h"
#include "test_support.h"

namespace {

// Takes the list and its names.
std::vector<std::string> Names(LList<char *> *list)
{
    // `Names` takes ownership of the list. It copies each name, then frees the strings with
    // `EmptyAndDeleteArray` and frees the list itself, so each list may be passed here only once.
    std::vector<std::string> names;
    for (int i = 0; i < list->Size(); ++i) names.push_back(list->GetData(i));
    list->EmptyAndDeleteArray();
    delete list;
    return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(DiskFilesTest, ListingSkipsFoldersAndNamesThatAreOnlyAnExtension)
{
    TempDir dir;
    std::string folder = dir.File("lang");
    ASSERT_TRUE(MakeDirs(folder.c_str()));
    WriteWholeFile(folder + "/english.txt", "x\n");
    WriteWholeFile(folder + "/French.TXT", "x\n");
    WriteWholeFile(folder + "/.txt", "x\n");
    WriteWholeFile(folder + "/notes.md", "x\n");
    ASSERT_TRUE(MakeDirs((folder + "/sub.txt").c_str()));

    // The pattern matches without regard to case, so `French.TXT` counts. The name ".txt" and the
    // folder `sub.txt` do not count.
    EXPECT_EQ(Sorted(Names(ListFilesInDir(folder.c_str(), "*.txt", false))),
              (std::vector<std::string>{"French.TXT", "english.txt"}));
    // An empty pattern lists every file, ".txt" included, but still no folders.
    EXPECT_EQ(Sorted(Names(ListFilesInDir(folder.c_str(), "", false))),
              (std::vector<std::string>{".txt", "French.TXT", "english.txt", "notes.md"}));

    // A folder given with its trailing '/' does not get a second one.
    EXPECT_EQ(Sorted(Names(ListFilesInDir((folder + "/").c_str(), "*.md", true))),
              (std::vector<std::string>{folder + "/notes.md"}));
    EXPECT_EQ(Sorted(Names(ListFilesInDir(folder.c_str(), "*.md", true))),
              (std::vector<std::string>{folder + "/notes.md"}));

    {
        ScopedChdir change(folder);
        // A null folder lists the current directory. Full names then carry no folder part.
        EXPECT_EQ(Names(ListFilesInDir(nullptr, "*.md", true)), (std::vector<std::string>{"notes.md"}));
    }
    // A folder that does not exist gives an empty list, not a null one, since `Names` dereferences
    // it.
    EXPECT_TRUE(Names(ListFilesInDir(dir.File("absent").c_str(), nullptr, false)).empty());
}

TEST(DiskFilesTest, SubdirsLeaveOutDotNames)
{
    TempDir dir;
    for (const char *name : {"mods/alpha", "mods/beta", "mods/.hidden"}) {
        ASSERT_TRUE(MakeDirs(dir.File(name).c_str()));
    }
    WriteWholeFile(dir.File("mods/file.txt"), "x");
    // Dot-named folders and plain files are both left out.
    EXPECT_EQ(Sorted(Names(ListSubdirs(dir.File("mods").c_str()))),
              (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_TRUE(Names(ListSubdirs(dir.File("absent").c_str())).empty());
}

TEST(DiskFilesTest, MakeDirsCreatesEveryLevel)
{
    TempDir dir;
    std::string deep = dir.File("a/b/c/");
    EXPECT_TRUE(MakeDirs(deep.c_str()));
    EXPECT_TRUE(IsDir(dir.File("a/b/c").c_str()));
    // Running it again on a tree that already exists still succeeds. An empty path fails.
    EXPECT_TRUE(MakeDirs(deep.c_str()));
    EXPECT_FALSE(MakeDirs(""));

    WriteWholeFile(dir.File("plain"), "x");
    // Creation fails where a level of the path is an existing plain file.
    EXPECT_FALSE(MakeDirs(dir.File("plain/below").c_str()));
}

TEST(DiskFilesTest, FileExistsOnlyForFilesThatOpen)
{
    TempDir dir;
    WriteWholeFile(dir.File("f.txt"), "abc");
    EXPECT_TRUE(FileExists(dir.File("f.txt").c_str()));
    EXPECT_FALSE(FileExists(dir.File("g.txt").c_str()));
    // A folder does not count as an existing file.
    EXPECT_FALSE(FileExists(dir.Path().c_str()));

    WriteWholeFile(dir.File("same.txt"), "abc");
    WriteWholeFile(dir.File("longer.txt"), "abcd");
    EXPECT_TRUE(FilesEqual(dir.File("f.txt").c_str(), dir.File("same.txt").c_str()));
    // Files of different length, or a file that does not exist, never compare equal.
    EXPECT_FALSE(FilesEqual(dir.File("f.txt").c_str(), dir.File("longer.txt").c_str()));
    EXPECT_FALSE(FilesEqual(dir.File("f.txt").c_str(), dir.File("g.txt").c_str()));

    RemoveFile(dir.File("f.txt").c_str());
    EXPECT_FALSE(FileExists(dir.File("f.txt").c_str()));
}

TEST(DiskFilesTest, AddSortedUniqueKeepsByteOrderWithoutRepeats)
{
    LList<char *> *list = new LList<char *>;
    for (const char *name : {"m.txt", "b.txt", "z.txt", "B.txt", "m.txt", "a.txt"}) {
        AddSortedUnique(list, name);
    }
    // Byte order puts 'B' before 'a', because capital letters have lower ASCII codes. The repeated
    // `m.txt` is kept only once.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"B.txt", "a.txt", "b.txt", "m.txt", "z.txt"}));
}
