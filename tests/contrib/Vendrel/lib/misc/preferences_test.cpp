/*
 * Tests the preference store. The value text of each key = value line decides whether an entry is
 * int, float or string. Files loaded one after another are layered, and Save writes back to the
 * last file loaded. Several tests lower the file size limit inside a death-test child to make a
 * save fail partway, then check from the parent that the old file is intact. Lookups of the wrong
 * type are detected through sentinel defaults.
 */
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "filesys/file_system.h"
#include "misc/preferences.h"
#include "test_support.h"

namespace {

class PreferencesTest : public ::testing::Test
{
protected:
    std::string Path(const char *name) const { return m_dir.File(name); }


    // Names in the temp folder apart from . and .., in readdir order, which is unspecified. The
    // tests compare the result only against a one-element list.
    std::vector<std::string> DirectoryEntries() const
    {
        std::vector<std::string> names;
        DIR *dir = opendir(m_dir.Path().c_str());
        while (struct dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        return names;
    }

    TempDir m_dir;
};

// Writes that would make any file longer than this fail from now on.
void LimitFileSize(rlim_t bytes)
{
    struct rlimit limit;
    limit.rlim_cur = bytes;
    limit.rlim_max = bytes;
    // Both the soft and hard limits are lowered, which an unprivileged process cannot undo. Call
    // this only in a death-test child, where the limit ends with the process.
    setrlimit(RLIMIT_FSIZE, &limit);
}

// No case stores these values, so getting one back means the key does not hold that type.
const int MISSING_INT = -777;
const float MISSING_FLOAT = -777.0f;
const char *const MISSING_STRING = "<missing>";

} // namespace

// The cases show the typing rules. A leading whole number makes an int and ignores what follows,
// and overflow is clamped to INT_MAX. One decimal point makes a float. Dotted addresses and words
// are strings, with a trailing CR dropped. Keys match ignoring case. A key with no value holds an
// empty string.
TEST_F(PreferencesTest, ValueTextDecidesTheType)
{
    struct Case
    {
        const char *line;
        const char *key;
        int type;
        int intValue;
        float floatValue;
        const char *stringValue;
    };
    const Case cases[] = {
        {"ScreenWidth = 1024\n", "ScreenWidth", PREF_TYPE_INT, 1024, 0, nullptr},
        {"ScreenWidth=800\n", "screenwidth", PREF_TYPE_INT, 800, 0, nullptr},
        {"Offset = -5 pixels\n", "Offset", PREF_TYPE_INT, -5, 0, nullptr},
        {"Huge = 99999999999\n", "Huge", PREF_TYPE_INT, INT_MAX, 0, nullptr},
        {"InterfaceZoomSpeed = 0.75\n", "InterfaceZoomSpeed", PREF_TYPE_FLOAT, 0, 0.75f, nullptr},
        {"ServerAddress = 192.168.0.1\n", "ServerAddress", PREF_TYPE_STRING, 0, 0, "192.168.0.1"},
        {"ServerAddress = 10.0.0.1\r\n", "ServerAddress", PREF_TYPE_STRING, 0, 0, "10.0.0.1"},
        {"PlayerName = Alice Smith\r\n", "PlayerName", PREF_TYPE_STRING, 0, 0, "Alice Smith"},
        {"PlayerName = 12345\n", "PlayerName", PREF_TYPE_INT, 12345, 0, nullptr},
        {"ModPath\n", "ModPath", PREF_TYPE_STRING, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        PreferenceStore store;
        store.AddLine(c.line);
        ASSERT_TRUE(store.DoesKeyExist(c.key));
        // Each getter returns its default unless the entry has that type, so only one of the three
        // checks sees a real value.
        EXPECT_EQ(store.GetInt(c.key, MISSING_INT), c.type == PREF_TYPE_INT ? c.intValue : MISSING_INT);
        EXPECT_FLOAT_EQ(store.GetFloat(c.key, MISSING_FLOAT),
                        c.type == PREF_TYPE_FLOAT ? c.floatValue : MISSING_FLOAT);
        EXPECT_STREQ(store.GetString(c.key, MISSING_STRING),
                     c.type == PREF_TYPE_STRING ? c.stringValue : MISSING_STRING);
    }
}

// A later file changes the value, but the entry keeps the type and spelling it had where first
// seen. So "ratio = 2.5" cannot turn the int Ratio into a float. Save writes to the last file
// loaded, in first-seen order, and appends Sound, the key new in that file. The comment line is
// written as a single blank, and the defaults file is not touched.
TEST_F(PreferencesTest, LaterFileOverridesValueButKeepsFirstTypeAndPlace)
{
    WriteWholeFile(Path("defaults.txt"),
                   "# defaults\n"
                   "ScreenWidth = 1024\n"
                   "Ratio = 1\n"
                   "PlayerName = Someone\n");
    WriteWholeFile(Path("user.txt"),
                   "PlayerName = Alice\n"
                   "ratio = 2.5\n"
                   "screenwidth=800\n"
                   "Sound = 3\n");

    PreferenceStore store;
    store.Load(Path("defaults.txt").c_str());
    store.Load(Path("user.txt").c_str());

    EXPECT_EQ(store.GetInt("ScreenWidth", 0), 800);
    EXPECT_EQ(store.GetInt("Ratio", 0), 1);  // the float cannot change an int entry
    EXPECT_FLOAT_EQ(store.GetFloat("Ratio", -1.0f), -1.0f);
    EXPECT_STREQ(store.GetString("PlayerName"), "Alice");
    EXPECT_STREQ(store.GetSaveTarget(), Path("user.txt").c_str());

    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadWholeFile(Path("user.txt")),
              " \n"
              "ScreenWidth = 800\n"
              "Ratio = 1\n"
              "PlayerName = Alice\n"
              "Sound = 3\n");
    EXPECT_NE(ReadWholeFile(Path("defaults.txt")).find("1024"), std::string::npos);
}

// Each run of keyless lines (comments, empty or whitespace lines, dashes) is saved as one line
// holding a single space, whatever its content.
TEST_F(PreferencesTest, RunsOfKeylessLinesCollapseToOne)
{
    WriteWholeFile(Path("prefs.txt"),
                   "# one\n"
                   "# two\n"
                   "# three\n"
                   "A = 1\n"
                   "\n"
                   "   \n"
                   "----\n"
                   "B = two\n");
    PreferenceStore store;
    store.Load(Path("prefs.txt").c_str());
    // Loading again remembers no key line twice.
    store.Load();
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadWholeFile(Path("prefs.txt")), " \nA = 1\n \nB = two\n \n");
}

// Loading a file that does not exist still makes it the save target. The round trip keeps ints,
// negative numbers, strings with blanks and digits, dotted text as a string and the empty string.
// The float reads back at two decimals, so 1.237 becomes 1.24.
TEST_F(PreferencesTest, SavedFileReadsBackToTheSameValues)
{
    PreferenceStore store;
    store.Load(Path("prefs.txt").c_str());  // not there yet: still the save target
    store.SetInt("ScreenWidth", 1280);
    store.SetInt("Negative", -3);
    store.SetFloat("ZoomSpeed", 1.237f);
    store.SetString("PlayerName", "Bob the 2nd");
    store.SetString("ServerAddress", "127.0.0.1");
    store.SetString("Empty", "");
    ASSERT_TRUE(store.Save());

    PreferenceStore reread;
    reread.Load(Path("prefs.txt").c_str());
    EXPECT_EQ(reread.GetInt("ScreenWidth", 0), 1280);
    EXPECT_EQ(reread.GetInt("Negative", 0), -3);
    EXPECT_FLOAT_EQ(reread.GetFloat("ZoomSpeed", 0.0f), 1.24f);
    EXPECT_STREQ(reread.GetString("PlayerName"), "Bob the 2nd");
    EXPECT_STREQ(reread.GetString("ServerAddress"), "127.0.0.1");
    EXPECT_STREQ(reread.GetString("Empty"), "");
}

// SetString turns each '#', CR and LF into a blank, for both new and existing keys. So a value can
// neither start a comment nor add a line: "a#b\r\nc" becomes "a b  c".
TEST_F(PreferencesTest, TextTheFileCannotHoldIsStoredWithBlanks)
{
    struct Case
    {
        const char *value;
        const char *stored;
    };
    const Case cases[] = {
        {"Team #1", "Team  1"},
        {"first\nEvilKey = 1", "first EvilKey = 1"},
        {"carriage\rreturn", "carriage return"},
        {"a#b\r\nc", "a b  c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        LogCapture log;
        PreferenceStore store;
        store.Load(Path("prefs.txt").c_str());
        store.SetString("PlayerName", "Alice");
        EXPECT_TRUE(store.SetString("PlayerName", c.value));
        EXPECT_TRUE(store.SetString("NewKey", c.value));
        EXPECT_STREQ(store.GetString("PlayerName"), c.stored);
        EXPECT_STREQ(store.GetString("NewKey"), c.stored);
        // Lines read from a file are another matter: such a line is passed over.
        store.AddLine((std::string("Other = ") + c.value + "\n").c_str());
        ASSERT_TRUE(store.Save());

        PreferenceStore reread;
        reread.Load(Path("prefs.txt").c_str());
        EXPECT_STREQ(reread.GetString("PlayerName"), c.stored);
        EXPECT_STREQ(reread.GetString("NewKey"), c.stored);
        // No key was created from text after a newline, and the raw Other line was not kept.
        EXPECT_FALSE(reread.DoesKeyExist("EvilKey"));
        EXPECT_FALSE(reread.DoesKeyExist("Other"));

        // One line for each value changed, however many characters it had.
        const std::string &text = log.Text();
        const std::string line = "Preference 'PlayerName': '#', CR and LF in its value stored as blanks\n";
        EXPECT_EQ(text.find(line), text.rfind(line));
        EXPECT_NE(text.find(line), std::string::npos);
    }
}

// The new value pushes the file past the limit, and Save must return false and log. The parent
// then finds the old file unchanged and no leftover temporary file, so the target is replaced only
// after a complete write.
TEST_F(PreferencesTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    const std::string target = Path("prefs.txt");
    const std::string old = "PlayerName = Alice\nScreenWidth = 1024\n";
    WriteWholeFile(target, old);

    PreferenceStore store;
    store.Load(target.c_str());
    // 2000 characters take the saved file past the 512-byte limit set in the child. SIGXFSZ is
    // ignored there, so the write returns an error instead of killing the process.
    store.SetString("PlayerName", std::string(2000, 'x').c_str());

    // The file size limit makes the long write fail as a full disk would;
    // the short log line on standard error still fits.
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_IGN);
            LimitFileSize(512);
            _exit(store.Save() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "Failed to write preferences file .*prefs.txt");

    EXPECT_EQ(ReadWholeFile(target), old);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"prefs.txt"})
        << "a temporary file was left behind";
}

// The signal keeps its default action here, so the child dies partway through a write once 8 bytes
// are passed. The parent must still read the old text and value, which means the partial write
// cannot have landed in the target.
TEST_F(PreferencesTest, SaveKilledHalfwayLeavesTheOldFileReadable)
{
    const std::string target = Path("prefs.txt");
    const std::string old = "PlayerName = Alice\n";
    WriteWholeFile(target, old);

    PreferenceStore store;
    store.Load(target.c_str());
    store.SetString("PlayerName", std::string(300, 'y').c_str());

    EXPECT_EXIT(
        {
            LimitFileSize(8);
            store.Save();
            _exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");

    EXPECT_EQ(ReadWholeFile(target), old);
    PreferenceStore reread;
    reread.Load(target.c_str());
    EXPECT_STREQ(reread.GetString("PlayerName"), "Alice");
}

// A regular file stands where the folder should be, so the save cannot create its path. Save
// returns false, logs the full path and leaves that file as it was.
TEST_F(PreferencesTest, SaveThatCannotCreateItsFileLogsAndFails)
{
    WriteWholeFile(Path("not_a_folder"), "x\n");
    const std::string target = Path("not_a_folder/prefs.txt");
    LogCapture log;

    PreferenceStore store;
    store.Load(target.c_str());
    store.SetInt("A", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_NE(log.Text().find("Failed to write preferences file " + target), std::string::npos);
    EXPECT_EQ(ReadWholeFile(Path("not_a_folder")), "x\n");
}

// Saving through a symbolic link writes the new text into the file it points to and leaves the
// link in place.
TEST_F(PreferencesTest, SaveKeepsALinkedFileLinked)
{
    const std::string real = Path("real.txt");
    const std::string link = Path("link.txt");
    WriteWholeFile(real, "A = 1\n");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);

    PreferenceStore store;
    store.Load(link.c_str());
    store.SetInt("A", 2);
    ASSERT_TRUE(store.Save());

    struct stat status;
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(ReadWholeFile(real), "A = 2\n");
}

// With XDG_CONFIG_HOME unset the path is built under $HOME/.config, otherwise under
// XDG_CONFIG_HOME. Save creates the missing folders on the way to the file.
TEST_F(PreferencesTest, UserFileLivesInTheConfigFolderWhichSaveCreates)
{
    {
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        ScopedEnv home("HOME", m_dir.Path().c_str());
        EXPECT_EQ(UserPreferencesPath(), m_dir.Path() + "/.config/korvex/preferences.txt");
    }

    const std::string config = Path("config");
    ScopedEnv env("XDG_CONFIG_HOME", config.c_str());
    const std::string path = UserPreferencesPath();
    EXPECT_EQ(path, config + "/korvex/preferences.txt");

    PreferenceStore store;
    store.Load(path.c_str());
    store.SetString("InterfaceTextLanguage", "english");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadWholeFile(path), "InterfaceTextLanguage = english\n");
}

// A relative path is looked up through the global file system. A file found nowhere is passed over
// without error, but it still becomes the save target.
TEST_F(PreferencesTest, DefaultsAreFoundThroughTheFileSystem)
{
    ASSERT_EQ(mkdir(Path("data").c_str(), 0755), 0);
    WriteWholeFile(Path("data/prefs_default.txt"), "ScreenWidth = 1024\nScreenWindowed = 1\n");
    ScopedChdir chdir(m_dir.Path());
    FileSystem fileSystem;
    g_fileSystem = &fileSystem;

    PreferenceStore store;
    store.Load("data/prefs_default.txt");
    store.Load("data/prefs_default_linux.txt");  // found nowhere: passed over
    // Cleared while fileSystem is still alive, so the global never dangles. The values already
    // loaded stay in the store.
    g_fileSystem = nullptr;

    EXPECT_EQ(store.GetInt("ScreenWidth", 0), 1024);
    EXPECT_EQ(store.GetInt("ScreenWindowed", 0), 1);
    EXPECT_STREQ(store.GetSaveTarget(), "data/prefs_default_linux.txt");
}

// Loads the shipped defaults and then the Linux layer, and checks that together they give a
// windowed 1024x768 mode with positive depth and refresh values.
TEST(ShippedPreferences, DefaultsGiveAWorkingScreenMode)
{
    PreferenceStore store;
    store.Load(KORVEX_SOURCE_DIR "/data/prefs_default.txt");
    store.Load(KORVEX_SOURCE_DIR "/data/prefs_default_linux.txt");
    EXPECT_EQ(store.GetInt("ScreenWidth", -1), 1024);
    EXPECT_EQ(store.GetInt("ScreenHeight", -1), 768);
    EXPECT_EQ(store.GetInt("ScreenWindowed", -1), 1);
    EXPECT_STREQ(store.GetString("InterfaceTextLanguage"), "english");
    for (const char *key : {"ScreenColourDepth", "ScreenRefresh", "ScreenZDepth"}) {
        EXPECT_GT(store.GetInt(key, -1), 0) << key;
    }
}
