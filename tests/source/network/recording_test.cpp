/*
 * Tests the recording format from both ends: a reader that loads a byte stream into the server's
 * history and recorded sync values, a writer that records a client's letters, and the server's
 * checks of a replay against those values. RecordingBytes builds streams by hand, record by
 * record. Each record is a four-byte length, low byte first, followed by a serialised Directory,
 * and zero words can be inserted before or between records. History flattens the loaded server
 * history into one string per id, and SyncValues turns the recorded values into a map, so each
 * case compares plain containers. Load runs RecordingReader over an in-memory stream under the
 * name game.kxrec, which the log lines are expected to name.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "network/letters.h"
#include "network/recording.h"
#include "network/server.h"
#include "source/network/net_harness.h"
#include "test_support.h"

namespace {

// A recording built in memory, record by record.
class RecordingBytes
{
public:
    // Appends the given number of four-byte zero words; the first case expects the reader to step
    // over them both before the marker and between records.
    RecordingBytes &Zeros(int words)
    {
        m_bytes.append((size_t)words * 4, '\0');
        return *this;
    }
    // Writes the body's size as four bytes, low byte first, then the body. m_packetPositions keeps
    // the offset of each body, which the log test uses as the position the reader reports for a
    // packet it cannot read.
    RecordingBytes &Add(const Directory &packet)
    {
        std::ostringstream body;
        packet.Write(body);
        const std::string data = body.str();
        const unsigned int size = (unsigned int)data.size();
        for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back((char)((size >> shift) & 0xff));
        m_packetPositions.push_back((int)m_bytes.size());
        m_bytes += data;
        return *this;
    }
    RecordingBytes &Named(const char *name)
    {
        Directory packet;
        packet.SetName(name);
        return Add(packet);
    }
    RecordingBytes &Marker() { return Named(RECORDING_MARKER); }
    // An update-start record holding the number of command letters that follow and the sequence
    // id. A sync value is written only when value is not 1000, so 1000 means no recorded value;
    // any other value is narrowed to char.
    RecordingBytes &Sq(int count, int id, int value = 1000)
    {
        Directory packet;
        packet.SetName(RECORDING_UPDATE_START);
        packet.CreateData(RECORDING_COMMAND_COUNT, count);
        packet.CreateData(RECORDING_SEQUENCE_ID, id);
        if (value != 1000) packet.CreateData(RECORDING_SYNC_VALUE, (char)value);
        return Add(packet);
    }
    // A harness letter that carries a sender id only when sender is not -1; it is serialised, then
    // freed.
    RecordingBytes &Letter(const char *command, int sender = -1)
    {
        Directory *letter = ::Letter(command);
        if (sender != -1) letter->CreateData(NET_KORVEX_SENDERID, sender);
        Add(*letter);
        delete letter;
        return *this;
    }
    // Drops the last bytes to make the final record truncated; bytes must not exceed the stream's
    // current size.
    RecordingBytes &Cut(int bytes)
    {
        m_bytes.resize(m_bytes.size() - (size_t)bytes);
        return *this;
    }

    std::string m_bytes;
    std::vector<int> m_packetPositions;
};

// The history as "code" per id, with an update's commands after a colon.
std::vector<std::string> History(Server &server)
{
    std::vector<std::string> history;
    for (int i = 0; i < server.m_history.Size(); ++i) {
        const Directory *letter = server.m_history.GetData(i)->m_data;
        EXPECT_EQ(IntOf(letter, NET_KORVEX_SEQID), i);
        std::string entry = Command(letter);
        std::vector<std::string> commands = CommandsOf(letter);
        for (size_t k = 0; k < commands.size(); ++k) {
            entry += (k == 0 ? ":" : ",") + commands[k].substr(0, commands[k].find(':'));
        }
        history.push_back(entry);
    }
    return history;
}

// Only valid indices are taken, so an id without a recorded value is absent from the map rather
// than zero.
std::map<int, int> SyncValues(Server &server)
{
    std::map<int, int> values;
    for (int id = 0; id < server.m_recordedSyncValues.Size(); ++id) {
        if (server.m_recordedSyncValues.ValidIndex(id)) values[id] = server.m_recordedSyncValues.GetData(id);
    }
    return values;
}

// The stream exists only for this call; the reader fills the given server, and the return value
// says whether loading succeeded.
bool Load(Server &server, const std::string &bytes)
{
    std::istringstream stream(bytes);
    RecordingReader reader(stream, "game.kxrec", &server);
    return reader.Load(false);
}

} // namespace

TEST(RecordingReader, LoadsUpdatesLettersAndGapsIntoTheHistory)
{
    // loads is the expected result of Load. lastId and nextClientId are checked only when loading
    // succeeds, and the history and values are checked in every case. Missing ids are filled with
    // empty updates: with ids 0, 4 and 7, the history is 0, then 1 to 3 empty, 4, 5 and 6 empty,
    // and 7, eight entries in all. A server letter takes the place of the empty update before it.
    // nextClientId is one past the highest sender seen, such as 3 after sender 2.
    struct Case {
        const char *what;
        RecordingBytes bytes;
        bool loads;
        std::vector<std::string> history;
        std::map<int, int> values;
        int lastId;
        int nextClientId;
    };
    const Case cases[] = {
        { "zero words before the marker", RecordingBytes().Zeros(3).Marker().Sq(1, 0, 4).Zeros(1).Letter("cc"),
          true, { "sh:cc" }, { { 0, 4 } }, 0, 0 },
        { "a first record other than the marker", RecordingBytes().Named("KXGQ").Sq(1, 0).Letter("cc"),
          false, {}, {}, -1, 0 },
        { "only zero words", RecordingBytes().Zeros(4), false, {}, {}, -1, 0 },
        { "ids 4 and 7 with two empty updates between",
          RecordingBytes().Marker().Sq(1, 0).Letter("cc").Sq(1, 4).Letter("ch").Sq(2, 7).Letter("ci").Letter("cj"),
          true, { "sh:cc", "sh", "sh", "sh", "sh:ch", "sh", "sh", "sh:ci,cj" }, {}, 7, 0 },
        { "an empty update followed by a server letter is only the letter",
          RecordingBytes().Marker().Sq(0, 0, 9).Letter("sn").Sq(0, 1, 8).Letter("se", 2).Sq(1, 2, 7).Letter("cc"),
          true, { "sn", "se", "sh:cc" }, { { 0, 9 }, { 1, 8 }, { 2, 7 } }, 2, 3 },
        { "a sync error stops the recorded values after it",
          RecordingBytes().Marker().Sq(1, 0, 1).Letter("cc").Sq(0, 1, 2).Letter("sf", 0).Sq(1, 2, 3).Letter("cc"),
          true, { "sh:cc", "sf", "sh:cc" }, { { 0, 1 }, { 1, 2 } }, 2, 1 },
        { "a command outside any update is ignored",
          RecordingBytes().Marker().Letter("cc").Sq(1, 0).Letter("ch"), true, { "sh:ch" }, {}, 0, 0 },
        { "an update short of its commands is dropped by the next",
          RecordingBytes().Marker().Sq(2, 0).Letter("cc").Sq(1, 1).Letter("ch"), true, { "sh:ch" }, {}, 1, 0 },
        { "a falling id ends the reading",
          RecordingBytes().Marker().Sq(1, 0).Letter("cc").Sq(1, 3).Letter("ch").Sq(1, 2).Letter("ci"),
          true, { "sh:cc", "sh", "sh", "sh:ch" }, {}, 3, 0 },
        { "a repeated id ends the reading",
          RecordingBytes().Marker().Sq(1, 0).Letter("cc").Sq(1, 0).Letter("ch"), true, { "sh:cc" }, {}, 0, 0 },
        { "a negative first id ends the reading",
          RecordingBytes().Marker().Sq(1, -5, 3).Letter("cc"), true, {}, {}, 0, 0 },
        { "an id far past the last ends the reading",
          RecordingBytes().Marker().Sq(1, 0).Letter("cc").Sq(1, RECORDING_MAX_ID_STEP + 1).Letter("ch"),
          true, { "sh:cc" }, {}, 0, 0 },
        { "a negative command count ends the reading",
          RecordingBytes().Marker().Sq(1, 0).Letter("cc").Sq(-1, 1).Letter("ch"), true, { "sh:cc" }, {}, 0, 0 },
        { "an absurd client id ends the reading",
          RecordingBytes().Marker().Sq(0, 0).Letter("sb", 4).Sq(0, 1).Letter("sb", 0x7fffffff),
          true, { "sb" }, {}, 1, 5 },
        { "a truncated record keeps what came before",
          RecordingBytes().Marker().Sq(1, 0, 6).Letter("cc").Sq(1, 2, 7).Letter("ch").Cut(3),
          true, { "sh:cc", "sh" }, { { 0, 6 }, { 2, 7 } }, 2, 0 },
    };
    // A fresh Server and log capture per case, so nothing carries over from one case to the next.
    for (const Case &c : cases) {
        Server server;
        LogCapture log;
        EXPECT_EQ(Load(server, c.bytes.m_bytes), c.loads) << c.what;
        EXPECT_EQ(History(server), c.history) << c.what;
        EXPECT_EQ(SyncValues(server), c.values) << c.what;
        if (c.loads) {
            EXPECT_TRUE(server.m_recordingLoaded) << c.what;
            EXPECT_EQ(server.m_lastRecordedSequenceId, c.lastId) << c.what;
            EXPECT_EQ(server.m_nextClientId, c.nextClientId) << c.what;
        } else {
            EXPECT_FALSE(server.m_recordingLoaded) << c.what;
        }
    }
}

TEST(RecordingReader, LogLinesNameTheFileAndTheBytePosition)
{
    {
        RecordingBytes bytes;
        // Two zero words take 8 bytes and the first record's length another 4, so the bad record's
        // body starts at position 12, the position the log must name.
        bytes.Zeros(2).Named("xyz");
        Server server;
        LogCapture log;
        EXPECT_FALSE(Load(server, bytes.m_bytes));
        EXPECT_NE(log.Text().find("game.kxrec: Failed to read find KXGR marker at position 12\n"), std::string::npos)
            << log.Text();
    }
    {
        RecordingBytes bytes;
        // Cut(2) leaves the last update record short, so reading fails at that record's body
        // offset. Load still succeeds with the records before it, and the sync-error letter at id
        // 1 draws the warning.
        bytes.Marker().Sq(1, 0).Letter("cc").Sq(0, 1).Letter("sf", 0).Sq(1, 3).Cut(2);
        Server server;
        LogCapture log;
        EXPECT_TRUE(Load(server, bytes.m_bytes));
        const std::string expected =
            "game.kxrec: Failed to read packet at position " + std::to_string(bytes.m_packetPositions.back()) + "\n";
        EXPECT_NE(log.Text().find(expected), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("WARNING: Recording has a sync error at sequence id 1\n"), std::string::npos);
    }
    {
        Server server;
        LogCapture log;
        // A path that cannot be opened fails the load and logs the path.
        EXPECT_FALSE(server.LoadRecording("/nonexistent/x.kxrec", false));
        EXPECT_NE(log.Text().find("Failed to open /nonexistent/x.kxrec for reading.\n"), std::string::npos);
    }
}

// What the writer makes of a client's letters reads back as the same
// history, at the same ids, with the sync value of every letter that is not
// an empty update.
TEST(RecordingWriter, AClientsLettersReadBackAtTheirOwnIds)
{
    TempDir dir;
    // The writer lives in the inner block, so it is destroyed before the server reads the file
    // back.
    const std::string path = dir.File("game.kxrec");
    struct Step { const char *command; int id; std::vector<const char *> commands; int value; };
    const std::vector<Step> steps = {
        { NET_KORVEX_SET_MODPATH, 0, {}, 5 },
        { NET_KORVEX_UPDATE, 1, {}, 6 },
        { NET_KORVEX_CLIENT_HELLO, 2, {}, -7 },
        { NET_KORVEX_UPDATE, 3, { "cc", "cp" }, 8 },
        { NET_KORVEX_UPDATE, 4, {}, 9 },
        { NET_KORVEX_UPDATE, 5, {}, 10 },
        { NET_KORVEX_UPDATE, 6, { "ch" }, 11 },
    };
    {
        RecordingWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str()));
        // Out-of-band letters are not part of the game.
        Directory *outOfBand = Letter(NET_KORVEX_CLIENT_ID);
        outOfBand->CreateData(NET_KORVEX_SEQID, -1);
        writer.Record(outOfBand, 3);
        delete outOfBand;
        for (const Step &step : steps) {
            Directory *letter = Update(step.id);
            letter->CreateData(NET_KORVEX_COMMAND, step.command);
            for (const char *code : step.commands) letter->AddDirectory(Letter(code));
            writer.RecordLetter(letter);
            delete letter;
            // A value for another id is not this letter's.
            writer.RecordSyncValue(step.id + 1, 99);
            writer.RecordSyncValue(step.id, (unsigned char)step.value);
        }
    }

    Server server;
    ASSERT_TRUE(server.LoadRecording(path.c_str(), false));
    // The empty updates at ids 1, 4 and 5 keep no value, so only ids 0, 2, 3 and 6 are expected;
    // -7 comes back as -7 after the char narrowing.
    EXPECT_EQ(History(server), (std::vector<std::string>{ "sn", "sh", "sb", "sh:cc,cp", "sh", "sh", "sh:ch" }));
    EXPECT_EQ(SyncValues(server), (std::map<int, int>{ { 0, 5 }, { 2, -7 }, { 3, 8 }, { 6, 11 } }));
    EXPECT_EQ(server.m_lastRecordedSequenceId, 6);
}

// The tester's two checks of a replay, on a server whose clients report by
// hand.
TEST(RecordingReplay, CaughtUpAndComparedAgainstTheRecordedValues)
{
    // The recorded values are 1 at id 0, 3 at id 2 and 6 at id 5. Per case, each client reports
    // some values and acknowledges one id. caughtUp needs at least one client, each client having
    // acknowledged id 5 and reported its value. compared counts the recorded ids that every client
    // reported, and an unrecorded id such as 1 is ignored. mismatchAt is the first recorded id
    // whose values differ, or -1 when there is none.
    struct Case {
        const char *what;
        std::vector<std::map<int, int>> reported;   // per client
        std::vector<int> acked;
        bool caughtUp;
        bool matched;
        int compared;
        int mismatchAt;
    };
    // Recorded: ids 0, 2 and 5 (the last recorded id).
    const Case cases[] = {
        { "no client", {}, {}, false, true, 0, -1 },
        { "every value", { { { 0, 1 }, { 1, 50 }, { 2, 3 }, { 5, 6 } } }, { 5 }, true, true, 3, -1 },
        { "the last value not yet reported", { { { 0, 1 }, { 2, 3 } } }, { 5 }, false, true, 2, -1 },
        { "the last id not yet acknowledged", { { { 0, 1 }, { 2, 3 }, { 5, 6 } } }, { 4 }, false, true, 3, -1 },
        { "the first difference is named", { { { 0, 1 }, { 2, 4 }, { 5, 7 } } }, { 5 }, true, false, 1, 2 },
        { "an id one client lacks is not counted",
          { { { 0, 1 }, { 2, 3 }, { 5, 6 } }, { { 2, 3 }, { 5, 6 } } }, { 5, 5 }, true, true, 2, -1 },
        { "a second client behind", { { { 5, 6 } }, { { 0, 1 } } }, { 5, 3 }, false, true, 0, -1 },
    };
    for (const Case &c : cases) {
        Server server;
        ASSERT_TRUE(Load(server, RecordingBytes().Marker().Sq(1, 0, 1).Letter("cc").Sq(1, 2, 3).Letter("cc")
                                     .Sq(1, 5, 6).Letter("cc").m_bytes));
        for (size_t k = 0; k < c.reported.size(); ++k) {
            // Clients are built by hand with a local address and port 4000 + k. Each reported
            // value is stored at its id, narrowed to char, and the client is added to the server's
            // list.
            ServerToClient *client = new ServerToClient("127.0.0.1", 4000 + (int)k, nullptr);
            client->m_clientId = (int)k;
            client->m_lastAckedSequenceId = c.acked[k];
            for (const auto &value : c.reported[k]) client->m_syncValues.PutData((char)value.second, value.first);
            server.m_clients.PutData(client);
        }
        EXPECT_EQ(server.AllClientsCaughtUp(), c.caughtUp) << c.what;
        // Both outputs start at values no case expects, so each case shows that CompareSyncBytes
        // writes both of them.
        int compared = -1, mismatchAt = -5;
        EXPECT_EQ(server.CompareSyncBytes(&compared, &mismatchAt), c.matched) << c.what;
        EXPECT_EQ(compared, c.compared) << c.what;
        EXPECT_EQ(mismatchAt, c.mismatchAt) << c.what;
    }
}
