#ifndef _included_recorded_game_h
#define _included_recorded_game_h

// An App without a window whose client and server talk over real UDP on
// 127.0.0.1, for making recordings of short games and replaying them
// through the recording tester as the program does.

#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "app/sync_test_recordings.h"
#include "korvex.h"
#include "netlib/net_lib.h"
#include "network/recording.h"
#include "network/server.h"
#include "source/app/app_fixture.h"
#include "world/team.h"
#include "world_seams/client_seam.h"

class RecordedGame : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        g_preferences->AddLine("NetworkServerPort = 0");
        g_preferences->AddLine("NetworkClientPort = 0");
        SetLocalHostProbe("127.0.0.1");
        SetMainLoopClock(nullptr);
        LoadEarth();
        delete m_app->m_clientToServer;
        m_app->m_clientToServer = new ClientToServer();
        m_app->m_clientToServer->OpenConnections();
        ASSERT_NE(m_app->m_clientToServer->GetLocalPort(), -1);
        SetClientSeam(m_app->m_clientToServer);
    }

    void TearDown() override
    {
        SetClientRecordingWriter(nullptr);
        SetClientSeam(nullptr);
        SetLocalHostProbe(nullptr);
        AppFixture::TearDown();
    }

    static double Seconds()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // This instance hosts a game of its own player and a computer team, both
    // ready at once, and records what its client applies until that many
    // updates of the running game have passed. The server ticks on every
    // pass: the game depends only on the order of its updates.
    void RecordGame(const std::string &path, int gameUpdates)
    {
        ASSERT_TRUE(m_app->StartServer());
        Server *server = m_app->m_server;
        server->m_fastReplay = true;
        m_app->InitWorld();
        ClientToServer *client = m_app->m_clientToServer;
        ASSERT_TRUE(client->ClientJoin("127.0.0.1", server->GetLocalPort()));

        RecordingWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str()));
        SetClientRecordingWriter(&writer);

        MainLoopState state;
        bool computerAsked = false, readied = false;
        int startId = -1;
        const double end = Seconds() + 60.0;
        while (Seconds() < end) {
            AppMainLoopPass(state);
            World *world = m_app->m_world;
            if (!computerAsked && world->m_teams.Size() == 1) {
                client->RequestTeam(3);
                computerAsked = true;
            }
            if (!readied && world->m_teams.Size() == 2) {
                for (int i = 0; i < world->m_teams.Size(); ++i) {
                    client->RequestToggleReady(world->m_teams.GetData(i)->m_teamId, (unsigned char)(17 + 40 * i));
                }
                readied = true;
            }
            if (m_app->m_gameRunning && startId < 0) startId = client->GetLastProcessedSeqId();
            if (startId >= 0 && client->GetLastProcessedSeqId() >= startId + gameUpdates) break;
            usleep(100);
        }
        SetClientRecordingWriter(nullptr);
        writer.Close();
        ASSERT_GE(startId, 0) << "the game never started";
        ASSERT_GE(client->GetLastProcessedSeqId(), startId + gameUpdates);
        m_app->ShutdownCurrentGame();
    }

    // Replays the recordings through the tester of the command line
    // "-test-recording <path>" for each path, until as many result lines are
    // in the log; the pass after the last would quit the program.
    std::string Replay(const std::vector<std::string> &paths, int results)
    {
        std::vector<std::string> arguments = { "korvex" };
        for (const std::string &path : paths) {
            arguments.push_back("-test-recording");
            arguments.push_back(path);
        }
        std::vector<char *> argv;
        for (std::string &argument : arguments) argv.push_back(&argument[0]);

        delete m_app->m_syncTestRecordings;
        m_app->m_syncTestRecordings = new SyncTestRecordings();
        m_app->m_syncTestRecordings->Initialise((int)argv.size(), argv.data());

        ScopedLogFile log;
        MainLoopState state;
        const double end = Seconds() + 120.0;
        int found = 0;
        while (Seconds() < end && found < results) {
            AppMainLoopPass(state);
            usleep(50);
            found = CountResults(log.Text());
        }
        // The tester is not left to quit the test.
        delete m_app->m_syncTestRecordings;
        m_app->m_syncTestRecordings = nullptr;
        return log.Text();
    }

    static int CountResults(const std::string &log)
    {
        int count = 0;
        for (size_t at = log.find("RECORDING Finished"); at != std::string::npos;
             at = log.find("RECORDING Finished", at + 1)) {
            ++count;
        }
        return count;
    }
};

// The records of a recording file: the ids of the updates recorded with a
// sync value, and the file again with one of those values changed.
struct RecordedUpdates
{
    explicit RecordedUpdates(const std::string &bytes)
    {
        std::istringstream stream(bytes);
        Server scratch;
        RecordingReader reader(stream, "scan", &scratch);
        for (;;) {
            Directory *packet = new Directory();
            bool skipped = false;
            if (!reader.ReadPacket(*packet, skipped)) {
                delete packet;
                break;
            }
            if (IsUpdateStart(*packet) && packet->HasData(RECORDING_SYNC_VALUE)) {
                ids.push_back(packet->GetDataInt(RECORDING_SEQUENCE_ID));
            }
            packets.push_back(packet);
        }
    }
    ~RecordedUpdates()
    {
        for (Directory *packet : packets) delete packet;
    }
    RecordedUpdates(const RecordedUpdates &) = delete;
    RecordedUpdates &operator=(const RecordedUpdates &) = delete;

    static bool IsUpdateStart(const Directory &packet)
    {
        return packet.m_name && std::string(packet.m_name) == RECORDING_UPDATE_START;
    }

    std::string WithChangedValue(int id) const
    {
        std::string out;
        for (const Directory *packet : packets) {
            Directory copy(*packet);
            if (IsUpdateStart(copy) && copy.GetDataInt(RECORDING_SEQUENCE_ID) == id) {
                copy.CreateData(RECORDING_SYNC_VALUE, (char)(copy.GetDataChar(RECORDING_SYNC_VALUE) + 1));
            }
            std::ostringstream body;
            copy.Write(body);
            const std::string data = body.str();
            const unsigned int size = (unsigned int)data.size();
            for (int shift = 0; shift < 32; shift += 8) out.push_back((char)((size >> shift) & 0xff));
            out += data;
        }
        return out;
    }

    std::vector<int> ids;
    std::vector<Directory *> packets;
};

#endif
