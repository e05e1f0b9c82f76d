/*
 * Checks the path helpers: splitting a path into folder, file name and extension, and stripping
 * the extension. It also checks that long inputs give answers cut to `PATH_TEXT_MAX` - 1
 * characters, and that `JoinPaths` puts one slash between parts. Each returned pointer is turned
 * into a `std::string` before the next call is made.
 */
#include <gtest/gtest.h>

#include <string>

#include "filesys/file_paths.h"

namespace {

std::string Text(const char *text)
{
    // Turns a null return into the text "(null)", so it can be compared like any other answer.
    return text ? text : "(null)";
}

} // namespace

TEST(FilePathsTest, PartsOfAPath)
{
    // A bare file name has no folder part, so the answer is null. A path ending in '/' has an
    // empty file name and extension, and stripping leaves it unchanged. The folder part keeps its
    // trailing '/'.
    struct { const char *path; const char *dir; const char *file; const char *extension; const char *stripped; } cases[] = {
        {"data/language/english.txt", "data/language/", "english.txt", "txt", "data/language/english"},
        {"english.txt", "(null)", "english.txt", "txt", "english"},
        {"data/styles/", "data/styles/", "", "", "data/styles/"},
        {"", "(null)", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Text(DirPart(c.path)), c.dir);
        EXPECT_EQ(Text(FilePart(c.path)), c.file);
        EXPECT_EQ(Text(ExtensionPart(c.path)), c.extension);
        EXPECT_EQ(Text(StripExtension(c.path)), c.stripped);
    }
}

TEST(FilePathsTest, LongPathsStayInsideTheSharedBuffer)
{
    // A home folder can push paths well past 256 characters.
    std::string folder = "/home/" + std::string(290, 'u') + "/";
    std::string path = folder + "screenshot 01.bmp";
    EXPECT_EQ(Text(DirPart(path.c_str())), folder);
    EXPECT_EQ(Text(FilePart(path.c_str())), "screenshot 01.bmp");
    EXPECT_EQ(Text(StripExtension(path.c_str())), folder + "screenshot 01");

    // Beyond the buffer the answer is cut, never written past the end.
    std::string huge(PATH_TEXT_MAX + 100, 'h');
    // The answer holds `PATH_TEXT_MAX` - 1 characters, which leaves room for the terminator.
    EXPECT_EQ(std::string(FilePart(huge.c_str())).size(), (size_t)PATH_TEXT_MAX - 1);
    EXPECT_EQ(std::string(StripExtension((huge + "/x.txt").c_str())).size(), (size_t)PATH_TEXT_MAX - 1);
}

TEST(FilePathsTest, JoinPathsPutsOneSlashBetweenParts)
{
    // The list of parts ends with `nullptr`. The joined text is a `new[]` array, which the caller
    // frees with `delete[]`.
    char *joined = JoinPaths("/home/player", "Pictures", "shots", nullptr);
    EXPECT_STREQ(joined, "/home/player/Pictures/shots");
    delete[] joined;
    joined = JoinPaths("alone", nullptr);
    EXPECT_STREQ(joined, "alone");
    delete[] joined;
}
