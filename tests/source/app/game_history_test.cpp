#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/game_history.h"
#include "misc/user_paths.h"
#include "test_support.h"

namespace {

// A user data folder of its own, read afresh for each test.
class GameHistoryTest : public ::testing::Test
{
protected:
    GameHistoryTest() : m_xdg("XDG_DATA_HOME", m_dir.Path().c_str()) { GameHistory::Load(); }
    ~GameHistoryTest() override { GameHistory::Empty(); }

    std::string FilePath() const { return m_dir.File("korvex/game-history.txt"); }

    void WriteFile(const std::string &text)
    {
        ASSERT_TRUE(CreateDirectoryPath(m_dir.File("korvex")));
        WriteWholeFile(FilePath(), text);
        GameHistory::Load();
    }

    std::vector<std::string> Entries() const
    {
        std::vector<std::string> entries;
        for (int i = 0; i < GameHistory::NumServers(); ++i) {
            const GameHistoryEntry *entry = GameHistory::GetServer(i);
            entries.push_back(std::string(entry->m_address) + "|" + entry->m_name);
        }
        return entries;
    }

    TempDir m_dir;
    ScopedEnv m_xdg;
};

TEST_F(GameHistoryTest, TenMostRecentServersNewestFirst)
{
    EXPECT_STREQ(GameHistory::FilePath(), FilePath().c_str());
    for (int i = 1; i <= 11; ++i) GameHistory::AddServer("10.0.0.1", 5000 + i, ("Server " + std::to_string(i)).c_str());

    std::string expected;
    for (int i = 11; i >= 2; --i) expected += "10.0.0.1:" + std::to_string(5000 + i) + ",Server " + std::to_string(i) + "\n";
    EXPECT_EQ(ReadWholeFile(FilePath()), expected);

    EXPECT_EQ(GameHistory::FindServer("10.0.0.1", 5011), 1);
    EXPECT_EQ(GameHistory::FindServer("10.0.0.1", 5002), 10);
    EXPECT_EQ(GameHistory::FindServer("10.0.0.1", 5001), 0);
    EXPECT_EQ(GameHistory::FindServer("10.0.0.10", 5011), 0);

    // Joining again under a new name moves it to the front, renamed.
    GameHistory::AddServer("10.0.0.1", 5005, "Renamed");
    ASSERT_EQ(GameHistory::NumServers(), 10);
    EXPECT_EQ(Entries().front(), "10.0.0.1:5005|Renamed");
    EXPECT_EQ(GameHistory::FindServer("10.0.0.1", 5011), 2);
    EXPECT_EQ(GameHistory::FindServer("10.0.0.1", 5002), 10);

    // What was written reads back the same.
    std::vector<std::string> before = Entries();
    GameHistory::Load();
    EXPECT_EQ(Entries(), before);
}

TEST_F(GameHistoryTest, ReadingTheFile)
{
    struct Case { const char *file; std::vector<std::string> entries; };
    const Case cases[] = {
        { "1.2.3.4:5010,A name with spaces\n", { "1.2.3.4:5010|A name with spaces" } },
        { "no comma on this line\n5.6.7.8:1,ok\n", { "5.6.7.8:1|ok" } },
        { "1.1.1.1:1,first,extra,tokens\r\n2.2.2.2:2,second\r\n", { "1.1.1.1:1|first", "2.2.2.2:2|second" } },
        { "1.1.1.1:1,100% fun\n", { "1.1.1.1:1|100  fun" } },
        { "1.1.1.1:1,name # not a comment of ours\n", { "1.1.1.1:1|name " } },
        { "1.1.1.1:1,\n,\n\n", {} },
        { "1.1.1.1:1,no line end", {} },
        { "", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(c.file);
        EXPECT_EQ(Entries(), c.entries);
    }
    // A long field is cut to 255 characters.
    WriteFile(std::string(300, 'a') + "," + std::string(300, 'b') + "\n");
    ASSERT_EQ(GameHistory::NumServers(), 1);
    EXPECT_EQ(std::string(GameHistory::GetServer(0)->m_address), std::string(255, 'a'));
    EXPECT_EQ(std::string(GameHistory::GetServer(0)->m_name), std::string(255, 'b'));

    std::remove(FilePath().c_str());
    GameHistory::Load();
    EXPECT_EQ(GameHistory::NumServers(), 0);
}

TEST_F(GameHistoryTest, ServerNamesFromTheNetwork)
{
    // A comma is written whole but reads back cut there.
    GameHistory::AddServer("9.9.9.9", 1, "Fast, furious");
    EXPECT_EQ(ReadWholeFile(FilePath()), "9.9.9.9:1,Fast, furious\n");
    // A line end in a name must not plant an entry of its own in the file.
    GameHistory::AddServer("9.9.9.9", 2, "Evil\n6.6.6.6:666,Planted");
    EXPECT_EQ(Entries().front(), "9.9.9.9:2|Evil 6.6.6.6:666,Planted");
    GameHistory::AddServer("9.9.9.9", 3, std::string(400, 'n').c_str());
    EXPECT_EQ(std::string(GameHistory::GetServer(0)->m_name), std::string(255, 'n'));
    GameHistory::AddServer(nullptr, 4, nullptr);

    // The entry without a name has no second token and is not read back.
    GameHistory::Load();
    EXPECT_EQ(Entries(), (std::vector<std::string>{ "9.9.9.9:3|" + std::string(255, 'n'),
                                                    "9.9.9.9:2|Evil 6.6.6.6:666", "9.9.9.9:1|Fast" }));
    EXPECT_EQ(GameHistory::FindServer("6.6.6.6", 666), 0);
}

TEST_F(GameHistoryTest, AFileThatCannotBeWrittenStaysAsItWas)
{
    WriteFile("1.1.1.1:1,kept\n");
    // The temporary file cannot be made where a folder stands.
    ASSERT_TRUE(CreateDirectoryPath(FilePath() + ".tmp"));
    GameHistory::AddServer("2.2.2.2", 2, "new");
    EXPECT_EQ(ReadWholeFile(FilePath()), "1.1.1.1:1,kept\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{ "2.2.2.2:2|new", "1.1.1.1:1|kept" }));
}

} // namespace
