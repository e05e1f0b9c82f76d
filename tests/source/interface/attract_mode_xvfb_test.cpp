#include <gtest/gtest.h>

#include <string>

#include "network/client_to_server.h"
#include "network/recording.h"
#include "source/app/recording_program.h"
#include "source/interface/attract_game.h"
#include "world/chat_message.h"

// The Rolling Demo's game, recorded by the client that watches it, replays
// with the built program's "-test-recording" to the same sync values.

namespace {

using AttractRecording = AttractGame<RecordingProgram>;

bool HasLine(World *world, const char *text)
{
    for (int i = 0; world && i < world->m_chat.Size(); ++i) {
        const ChatMessage *line = world->m_chat.GetData(i);
        if (line->m_text && std::string(line->m_text) == text) return true;
    }
    return false;
}

TEST_F(AttractRecording, TheRollingDemoReplaysWithTheProgramToItsOwnSyncValues)
{
    const std::string path = m_dir.File("attract.kxrec");
    RecordingWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str()));
    SetClientRecordingWriter(&writer);

    ClickRollingDemo(true);
    ASSERT_NE(m_app->m_server, nullptr);
    m_app->m_server->m_fastReplay = true;
    ClientToServer *client = m_app->m_clientToServer;
    // The computer teams send nothing: only updates that carry a command
    // are recorded with their sync value, so the watcher says something
    // fifty updates into the game, and that value covers the game so far.
    int startId = -1, heardId = -1;
    bool said = false;
    const bool played = RunUntil(
        [&] {
            const int id = client->GetLastProcessedSeqId();
            if (m_app->m_gameRunning && startId < 0) startId = id;
            if (startId >= 0 && !said && id >= startId + 50) {
                client->SendChatMessageReliably(client->m_clientId, ChatChannelSpectators, "watching", true);
                said = true;
            }
            if (said && heardId < 0 && HasLine(m_app->m_world, "watching")) heardId = id;
            return heardId >= 0 && id >= heardId + 10;
        },
        60.0);
    SetClientRecordingWriter(nullptr);
    writer.Close();
    ASSERT_TRUE(played) << "the watcher's line never came back in the attract game";
    m_app->ShutdownCurrentGame();

    const RecordedUpdates recorded(ReadWholeFile(path));
    ASSERT_GE(recorded.ids.size(), 5u);
    ASSERT_EQ(recorded.ids.back(), heardId) << "the watcher's line is the last record";
    ASSERT_GT(heardId, startId + 50);
    ASSERT_EQ(Run(path, 100.0), 0) << ProgramLog();
    const std::string matched = path + ". " + std::to_string(recorded.ids.size()) + " Sync Bytes matched.\n";
    EXPECT_NE(ProgramLog().find(matched), std::string::npos) << ProgramLog();
}

}  // namespace
