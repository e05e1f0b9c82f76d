#include <gtest/gtest.h>

#include <string>

#include "source/app/recorded_game.h"

namespace {

using SyncTest = RecordedGame;

} // namespace

// A short game recorded by this instance's client replays through a local
// server to the same sync values, every recorded one compared; the same
// recording with one value changed names that id.
TEST_F(SyncTest, AReplayMatchesItsRecordingAndNamesTheFirstChangedValue)
{
    const std::string path = m_dir.File("game.kxrec");
    RecordGame(path, 60);
    RecordedUpdates recorded(ReadWholeFile(path));
    ASSERT_GE(recorded.ids.size(), 5u);

    // The last id is the one the tester waits for; the changed value is one
    // of the game's, past the lobby.
    const int changed = recorded.ids[recorded.ids.size() - 2];
    const std::string copy = m_dir.File("changed.kxrec");
    WriteWholeFile(copy, recorded.WithChangedValue(changed));

    const std::string log = Replay({ path, copy }, 2);
    const std::string matched = ": " + path + ". " + std::to_string(recorded.ids.size()) + " Sync Bytes matched.\n";
    EXPECT_NE(log.find(matched), std::string::npos) << log;
    const std::string mismatch = ": " + copy + ". " + std::to_string(recorded.ids.size() - 2) +
                                 " Sync Bytes compared, MISMATCH at " + std::to_string(changed) + ".\n";
    EXPECT_NE(log.find(mismatch), std::string::npos) << log;
    EXPECT_NE(log.find("RECORDING Load: " + path + "\n"), std::string::npos);
    // Between the two the tester shut the first replay's game down.
    EXPECT_EQ(m_app->m_server, nullptr);
    EXPECT_TRUE(m_app->m_renderWorld);
}
