/*
 * Tests `FileSystem` end to end. It builds real archives with `RarWriter`, lays out files on disk,
 * and checks four things: which place wins a lookup, how listings merge, how damaged archives are
 * refused, and the log lines loading writes. The fixture moves into a fresh temporary folder and
 * captures standard error. `Log()` returns what was captured and restarts the capture, so each
 * test can check just the lines of one load. `ReadText` and `ReadBytes` read a file through both
 * reader kinds. `ReadBytes` also tells whether the file came from an archive, judging by the
 * reader's type. `TakeNames` copies and frees each listing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "filesys/file_system.h"
#include "filesys/memory_archive.h"
#include "misc/debug_utils.h"
#include "rar_writer.h"
#include "test_support.h"

namespace {

struct Entry
{
    std::string name;
    std::string contents;
    bool directory = false;
};

void WriteArchive(const std::string &path, const std::vector<Entry> &entries)
{
    // The `ASSERT`s here end only this helper on failure. The calling test goes on with whatever
    // archive exists.
    RarWriter writer;
    ASSERT_TRUE(writer.Open(path)) << writer.Error();
    for (const Entry &entry : entries) {
        // Folder entries carry no data. File entries take the contents with their exact size, so
        // embedded zero bytes are kept.
        bool added = entry.directory
            ? writer.AddDirectory(entry.name)
            : writer.AddFile(entry.name, entry.contents.data(), entry.contents.size());
        ASSERT_TRUE(added) << writer.Error();
    }
    ASSERT_TRUE(writer.Finish()) << writer.Error();
}

void WriteFile(const std::string &path, const std::string &contents)
{
    // A bare file name has no folder part, so there is nothing to create. The folder text is
    // copied into a `std::string` before it is passed to `MakeDirs`.
    const char *dir = DirPart(path.c_str());
    if (dir) {
        ASSERT_TRUE(MakeDirs(std::string(dir).c_str()));
    }
    WriteWholeFile(path, contents);
}

// Every line a text reader delivers, or "(none)" when the file is found
// nowhere.
std::string ReadText(FileSystem *fileSystem, const char *name)
{
    std::unique_ptr<TextReader> reader(fileSystem->OpenTextReader(name));
    if (!reader) return "(none)";
    // With no separators, each line comes back whole from `RestOfLine`, its newline included, as
    // the expected texts show.
    reader->SetSeparators("");
    std::string text;
    while (reader->ReadLine()) text += reader->RestOfLine() ? reader->RestOfLine() : "";
    return text;
}

std::string ReadBytes(FileSystem *fileSystem, const char *name, bool *fromArchive)
{
    std::unique_ptr<BinaryReader> reader(fileSystem->OpenBinaryReader(name));
    if (!reader) return "(none)";
    *fromArchive = dynamic_cast<BinaryDataReader *>(reader.get()) != nullptr;
    std::string bytes;
    unsigned char buffer[4096];
    int got;
    while ((got = reader->ReadBytes(sizeof(buffer), buffer)) > 0) bytes.append((char *)buffer, got);
    return bytes;
}

std::vector<std::string> TakeNames(LList<char *> *list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list->Size(); ++i) names.push_back(list->GetData(i));
    list->EmptyAndDeleteArray();
    delete list;
    return names;
}

// Works in a fresh folder. Log lines go to standard error while no log
// file is set; they are captured there.
class FileSystemTest : public ::testing::Test
{
protected:
    // `m_dir` is declared before `m_chdir`, so the folder exists before the change into it.
    // Members are destroyed in reverse order, so the original directory is restored before the
    // folder is removed.
    FileSystemTest() : m_chdir(m_dir.Path())
    {
        SetLogFile("");
        ::testing::internal::CaptureStderr();
    }
    // Ends the capture started in the constructor or in the last `Log()`.
    ~FileSystemTest() override { ::testing::internal::GetCapturedStderr(); }

    // What was logged since the last call.
    std::string Log()
    {
        std::string text = ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        return text;
    }

    TempDir m_dir;
    ScopedChdir m_chdir;
};

} // namespace

TEST_F(FileSystemTest, PlacesAreSearchedInOrder)
{
    WriteArchive("main.dat", {{"data/x.txt", "main\n"}, {"data/y.txt", "main\n"}});
    ASSERT_TRUE(MakeDirs("localisation"));
    WriteArchive("localisation/french.dat", {{"data/y.txt", "localised archive\n"}});
    WriteArchive("sounds.dat", {{"data/x.txt", "later archive\n"}});
    WriteFile("data/x.txt", "working directory\n");
    WriteFile("localisation/data/x.txt", "localisation\n");
    WriteFile("mods/one/data/x.txt", "mod one\n");
    WriteFile("mods/two/data/x.txt", "mod two\n");

    FileSystem fileSystem;
    fileSystem.LoadArchive("main.dat");
    fileSystem.LoadArchiveDir("localisation/", "*.dat");
    fileSystem.LoadArchive("sounds.dat");
    fileSystem.AddSearchPrefix("mods/two/");
    fileSystem.AddSearchPrefix("mods/one/");
    // Each load logs its archive name followed by "...DONE". Archives in a folder are named with
    // the folder as given.
    EXPECT_EQ(Log(), "Parsing archive main.dat...DONE\n"
                     "Parsing archive localisation/french.dat...DONE\n"
                     "Parsing archive sounds.dat...DONE\n");

    // `data/y.txt` is only in `main.dat` and the localisation archive. The localisation archive
    // wins, although it was loaded later.
    EXPECT_EQ(ReadText(&fileSystem, "data/y.txt"), "localised archive\n");

    // Removing the winning copy each time shows the search order. The first search prefix added
    // wins over the second, and both win over the file under `localisation/`. That file wins over
    // the working directory, which in turn wins over every archive. Among archives, `sounds.dat`,
    // loaded after `main.dat`, wins.
    struct { const char *remove; const char *expected; } steps[] = {
        {nullptr, "mod two\n"},
        {"mods/two/data/x.txt", "mod one\n"},
        {"mods/one/data/x.txt", "localisation\n"},
        {"localisation/data/x.txt", "working directory\n"},
        {"data/x.txt", "later archive\n"},
    };
    for (const auto &step : steps) {
        if (step.remove) RemoveFile(step.remove);
        SCOPED_TRACE(step.expected);
        EXPECT_EQ(ReadText(&fileSystem, "data/x.txt"), step.expected);
        bool fromArchive = false;
        EXPECT_EQ(ReadBytes(&fileSystem, "data/x.txt", &fromArchive), step.expected);
        // Only the last step, where no copy is left on disk, must be served from an archive.
        EXPECT_EQ(fromArchive, step.remove && std::string(step.remove) == "data/x.txt");
    }

    WriteFile("mods/one/data/x.txt", "mod one again\n");
    // Lookups look at the disk again each time, so a recreated file is found at once.
    EXPECT_EQ(ReadText(&fileSystem, "data/x.txt"), "mod one again\n");
    fileSystem.ClearSearchPrefixes();
    // With the prefixes cleared and the other disk copies already gone, the lookup falls through
    // to the archives.
    EXPECT_EQ(ReadText(&fileSystem, "data/x.txt"), "later archive\n");
    EXPECT_EQ(ReadText(&fileSystem, "data/missing.txt"), "(none)");
}

TEST_F(FileSystemTest, NameInAnyCaseFindsEntryStoredWithBackslashes)
{
    WriteArchive("main.dat", {{"data/Language/English.txt", "lang English\n"}});
    // The raw archive holds the name with backslashes.
    EXPECT_NE(ReadWholeFile("main.dat").find("data\\Language\\English.txt"), std::string::npos);

    FileSystem fileSystem;
    fileSystem.LoadArchive("main.dat");
    std::unique_ptr<TextReader> reader(fileSystem.OpenTextReader("DATA/language/ENGLISH.TXT"));
    ASSERT_NE(reader, nullptr);
    // The reader reports the name as it was asked for, not as it is stored.
    EXPECT_STREQ(reader->FileName(), "DATA/language/ENGLISH.TXT");
    ASSERT_TRUE(reader->ReadLine());
    EXPECT_STREQ(reader->NextToken(), "lang");

    // A name given with backslashes is not found.
    EXPECT_EQ(ReadText(&fileSystem, "data\\language\\english.txt"), "(none)");
}

TEST_F(FileSystemTest, ListingMergesEveryPlaceWithoutRepeats)
{
    WriteFile("data/language/english.txt", "x\n");
    WriteFile("data/language/.txt", "x\n");
    WriteFile("data/language/notes.md", "x\n");
    WriteFile("mods/one/data/language/pirate.txt", "x\n");

    FileSystem fileSystem;
    // On disk a '*' needs a character: ".txt" is no match.
    EXPECT_EQ(TakeNames(fileSystem.ListFiles("data/language/", "*.txt", false)),
              (std::vector<std::string>{"english.txt"}));

    WriteArchive("main.dat", {
        {"data", "", true},
        {"data/language", "", true},
        {"data/language/english.txt", "x\n"},
        {"data/language/french.txt", "x\n"},
        {"data/language/.txt", "x\n"},
        {"data/language/readme.md", "x\n"},
        {"data/language/old/german.txt", "x\n"},
        {"top.txt", "x\n"},
    });
    fileSystem.LoadArchive("main.dat");
    fileSystem.AddSearchPrefix("mods/one/");

    // Every place is merged in byte order, each name once; in archives a
    // '*' may match nothing, and only entries directly in the folder count.
    EXPECT_EQ(TakeNames(fileSystem.ListFiles("data/language/", "*.txt", false)),
              (std::vector<std::string>{".txt", "english.txt", "french.txt", "pirate.txt"}));
    // Full names keep the place they came from: archive and working-directory files get the path
    // as asked for, and prefix files get the prefix in front.
    EXPECT_EQ(TakeNames(fileSystem.ListFiles("data/language/", "*.txt", true)),
              (std::vector<std::string>{"data/language/.txt",
                                        "data/language/english.txt",
                                        "data/language/french.txt",
                                        "mods/one/data/language/pirate.txt"}));
    fileSystem.ClearSearchPrefixes();

    // Archive folders compare without regard to case; disk folders do not.
    EXPECT_EQ(TakeNames(fileSystem.ListFiles("Data/Language/", "*.txt", false)),
              (std::vector<std::string>{".txt", "english.txt", "french.txt"}));

    // With no pattern every file in the folder is listed, whatever its extension, from disk and
    // archive alike. The result is sorted here before comparing.
    std::vector<std::string> all = TakeNames(fileSystem.ListFiles("data/language/", nullptr, false));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{".txt", "english.txt", "french.txt", "notes.md",
                                             "readme.md"}));

    std::vector<std::string> top = TakeNames(fileSystem.ListFiles("", "*.txt", false));
    // A listing of the top folder with an empty folder name does not give the archive's `top.txt`.
    EXPECT_EQ(std::find(top.begin(), top.end(), "top.txt"), top.end());
    // A folder found nowhere gives an empty list, not a null one.
    EXPECT_TRUE(TakeNames(fileSystem.ListFiles("nowhere/", "*", false)).empty());
}

TEST_F(FileSystemTest, ListingIsSortedAndUniqueWhateverTheFolderOrder)
{
    // Created neither in byte order nor against it: folders list their files
    // in creation order, the reverse of it or hash order, and none of these
    // is sorted here.
    for (const char *name : {"zulu", "english", "pirate", "french", "korean", "dutch"}) {
        WriteFile(std::string("mods/one/data/language/") + name + ".txt", "x\n");
    }
    for (const char *name : {"welsh", "french", "basque"}) {
        WriteFile(std::string("data/language/") + name + ".txt", "x\n");
    }
    WriteArchive("main.dat", {{"data/language/english.txt", "x\n"},
                              {"data/language/french.txt", "x\n"},
                              {"data/language/german.txt", "x\n"}});

    FileSystem fileSystem;
    fileSystem.LoadArchive("main.dat");
    fileSystem.AddSearchPrefix("mods/one/");
    EXPECT_EQ(TakeNames(fileSystem.ListFiles("data/language/", "*.txt", false)),
              (std::vector<std::string>{"basque.txt", "dutch.txt", "english.txt", "french.txt",
                                        "german.txt", "korean.txt", "pirate.txt", "welsh.txt",
                                        "zulu.txt"}));

    // With full names the same file in two places is two names, each once.
    std::vector<std::string> full = TakeNames(fileSystem.ListFiles("data/language/", "*.txt", true));
    std::vector<std::string> sorted = full;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(full, sorted);
    // Six names come from the mod folder and three from the working directory. The archive adds
    // only two more, because its `french.txt` has the same full name as the disk copy.
    EXPECT_EQ(full.size(), 6u + 3u + 2u);
}

TEST_F(FileSystemTest, EmptyEntriesDoNotOpen)
{
    WriteArchive("main.dat", {
        {"data", "", true},
        {"data/empty.txt", ""},
        {"data/full.txt", "full\n"},
    });
    FileSystem fileSystem;
    fileSystem.LoadArchive("main.dat");
    EXPECT_EQ(ReadText(&fileSystem, "data/full.txt"), "full\n");
    // An entry of zero length does not open as text or as binary.
    EXPECT_EQ(fileSystem.OpenTextReader("data/empty.txt"), nullptr);
    EXPECT_EQ(fileSystem.OpenBinaryReader("data/empty.txt"), nullptr);
    // A folder entry does not open either.
    EXPECT_EQ(fileSystem.OpenBinaryReader("data"), nullptr);
}

TEST_F(FileSystemTest, LongPathsAreHandled)
{
    // Nested folders whose whole path runs past 300 characters, as under a
    // long home folder.
    std::string longDir = m_dir.Path();
    // Three levels of 110 characters, each with its '/', add 333 characters to the folder path.
    for (int i = 0; i < 3; ++i) longDir += "/" + std::string(110, (char)('a' + i));
    ASSERT_GT(longDir.size(), 300u);
    std::string archiveDir = longDir + "/localisation/";
    ASSERT_TRUE(MakeDirs(archiveDir.c_str()));
    WriteArchive(archiveDir + "long.dat", {{"data/language/deep.txt", "deep\n"}});
    WriteFile(longDir + "/mod/data/language/mod.txt", "mod\n");

    FileSystem fileSystem;
    fileSystem.LoadArchiveDir(archiveDir.c_str(), "*.dat");
    EXPECT_EQ(Log(), "Parsing archive " + archiveDir + "long.dat...DONE\n");
    fileSystem.AddSearchPrefix((longDir + "/mod/").c_str());

    EXPECT_EQ(ReadText(&fileSystem, "data/language/deep.txt"), "deep\n");
    EXPECT_EQ(ReadText(&fileSystem, "data/language/mod.txt"), "mod\n");
    // The expected order is byte order of the full names.
    EXPECT_EQ(TakeNames(fileSystem.ListFiles("data/language/", "*.txt", true)),
              (std::vector<std::string>{longDir + "/mod/data/language/mod.txt",
                                        "data/language/deep.txt"}));

    std::unique_ptr<TextReader> reader(fileSystem.OpenTextReader("data/language/mod.txt"));
    ASSERT_NE(reader, nullptr);
    // The reader's name is cut to 255 characters, as in the binary reader test.
    EXPECT_EQ(std::string(reader->FileName()), (longDir + "/mod/data/language/mod.txt").substr(0, 255));
}

TEST_F(FileSystemTest, DamagedOrMissingArchiveIndexesNothing)
{
    WriteArchive("good.dat", {{"data/first.txt", "first entry\n"},
                              {"data/second.txt", std::string(3000, 's') + "\n"}});
    const std::string good = ReadWholeFile("good.dat");
    // 15 is the length of the stored name `data\second.txt`, so `second` points just past it.
    const size_t second = good.find("data\\second.txt") + 15;   // its first data byte
    ASSERT_NE(good.find("data\\second.txt"), std::string::npos);
    const size_t first = good.find("first entry");
    ASSERT_NE(first, std::string::npos);
    auto flipped = [&](size_t at) {
        std::string bytes = good;
        bytes[at] = (char)(bytes[at] ^ 0x01);
        return bytes;
    };

    struct { const char *name; std::string bytes; const char *outcome; } cases[] = {
        // Only the entry's CRC tells these from an intact archive.
        {"a changed data byte in the first entry", flipped(first), "FAILED\n"},
        {"a changed data byte inside the last entry", flipped(second + 1500), "FAILED\n"},
        {"a changed last data byte", flipped(second + 3000), "FAILED\n"},
        {"a changed header byte", good.substr(0, second - 4) + "T" + good.substr(second - 3), "FAILED\n"},
        {"cut inside an entry's data", good.substr(0, second + 100), "FAILED\n"},
        {"cut inside a header", good.substr(0, second - 8), "FAILED\n"},
        {"no archive at all", "just some text\n", "NOT FOUND\n"},
        {"missing file", "", "NOT FOUND\n"},
    };
    // The file is removed first, so the "missing file" case really finds nothing. In every damaged
    // case the intact first entry is not served either: the whole archive is refused.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RemoveFile("bad.dat");
        if (!c.bytes.empty()) WriteWholeFile("bad.dat", c.bytes);

        FileSystem fileSystem;
        fileSystem.LoadArchive("bad.dat");
        EXPECT_EQ(Log(), std::string("Parsing archive bad.dat...") + c.outcome);
        EXPECT_EQ(ReadText(&fileSystem, "data/first.txt"), "(none)");
        EXPECT_EQ(ReadText(&fileSystem, "data/second.txt"), "(none)");
    }

    FileSystem fileSystem;
    fileSystem.LoadArchive("good.dat");
    EXPECT_EQ(ReadText(&fileSystem, "data/first.txt"), "first entry\n");
}

TEST_F(FileSystemTest, EntriesBeyondTheStoreArePassedOver)
{
    // `MAX_ENTRIES` + 1 files plus the folder entry are written. The log reports two entries
    // passed over, and the expectations show that the last two file names are the ones lost.
    const int files = MemoryArchive::MAX_ENTRIES + 1;   // plus the folder entry
    {
        RarWriter writer;
        ASSERT_TRUE(writer.Open("many.dat"));
        ASSERT_TRUE(writer.AddDirectory("f"));
        char name[32];
        for (int i = 0; i < files; ++i) {
            snprintf(name, sizeof(name), "f/%05d", i);
            ASSERT_TRUE(writer.AddFile(name, name, 7));
        }
        ASSERT_TRUE(writer.Finish());
    }

    FileSystem fileSystem;
    fileSystem.LoadArchive("many.dat");
    EXPECT_EQ(Log(), "Parsing archive many.dat...DONE\n"
                     "Archive many.dat holds more than 16384 entries: 2 passed over\n");
    bool fromArchive = false;
    EXPECT_EQ(ReadBytes(&fileSystem, "f/00000", &fromArchive), "f/00000");
    EXPECT_EQ(ReadBytes(&fileSystem, "f/16382", &fromArchive), "f/16382");
    EXPECT_EQ(ReadBytes(&fileSystem, "f/16383", &fromArchive), "(none)");
    EXPECT_EQ(ReadBytes(&fileSystem, "f/16384", &fromArchive), "(none)");
}

TEST_F(FileSystemTest, BuiltMainArchiveHoldsTheDefaultData)
{
    FileSystem fileSystem;
    {
        // The name as start-up gives it, relative to the folder of the game.
        ScopedChdir build(KORVEX_BINARY_DIR);
        // The archive is loaded relative to the build folder. The reads below happen after the
        // directory has changed back.
        fileSystem.LoadArchive("main.dat");
    }
    EXPECT_EQ(Log(), "Parsing archive main.dat...DONE\n");

    for (const char *name : {"data/language/english.txt", "data/prefs_default.txt",
                             "data/prefs_default_linux.txt"}) {
        SCOPED_TRACE(name);
        bool fromArchive = false;
        std::string source = ReadWholeFile(std::string(KORVEX_SOURCE_DIR) + "/" + name);
        ASSERT_FALSE(source.empty());
        // Each entry must match its source file byte for byte and must be served from the archive.
        EXPECT_EQ(ReadBytes(&fileSystem, name, &fromArchive), source);
        EXPECT_TRUE(fromArchive);
        EXPECT_NE(ReadText(&fileSystem, name), "(none)");
    }
}
