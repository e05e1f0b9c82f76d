#include <gtest/gtest.h>

#include <string>

#include "source/app/recording_program.h"
#include "source/interface/attract_game.h"

// A recording of the attract game, made by its own client from the click
// on, replays in the built program ("-test-recording") to the sync values
// the client computed.

namespace {

using AttractRecording = AttractGame<RecordingProgram>;

TEST_F(AttractRecording, TheAttractGamesRecordingReplaysToItsSyncValues)
{
    ClickRollingDemo(false);
    ASSERT_NE(m_app->m_server, nullptr);
    m_app->m_server->m_fastReplay = true;

    const std::string path = m_dir.File("attract.kxrec");
    RecordingWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str()));
    SetClientRecordingWriter(&writer);

    ClientToServer *client = m_app->m_clientToServer;
    ASSERT_TRUE(RunUntil([this]() { return m_app->m_gameRunning; }, 60.0)) << "the game never started";
    const int startId = client->GetLastProcessedSeqId();
    ASSERT_TRUE(RunUntil([&]() { return client->GetLastProcessedSeqId() >= startId + 80; }, 60.0));
    SetClientRecordingWriter(nullptr);
    writer.Close();
    m_app->ShutdownCurrentGame();

    const std::string bytes = ReadWholeFile(path);
    const size_t updates = RecordedUpdates(bytes).ids.size();
    ASSERT_GE(updates, 80u);
    ASSERT_EQ(Run(path, 120.0), 0) << ProgramLog();
    const std::string matched = path + ". " + std::to_string(updates) + " Sync Bytes matched.\n";
    EXPECT_NE(ProgramLog().find(matched), std::string::npos) << ProgramLog();
}

}  // namespace
