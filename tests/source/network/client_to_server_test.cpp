/*
 * Tests the client end of the server link without sockets. A fake clock and a send hook stand in
 * for time and the network. The fixture feeds server letters through ReceiveLetter or
 * ReceiveDatagram, drains the inbox as a main loop would, and parses each datagram the client sent
 * back into a letter. The tests cover how the inbox orders updates by sequence id, the
 * acknowledgement and runs of empty updates, refusing other senders, timed resends of join, chat
 * and game commands, rejoin tokens, and sync reports. The processed id must follow what was
 * drained, because the inbox drops heads at or below it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "misc/app_version.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "source/network/net_harness.h"
#include "test_support.h"

namespace {

// A client joined to 10.0.0.1:5010 without sockets: what it sends is
// collected, what the server sends is handed in by the test.
class ClientInbox : public ::testing::Test
{
protected:
    // Fake time starts at 100.0 and the hook is installed before ClientJoin, so the first join
    // request is timed from 100.0 and captured.
    void SetUp() override
    {
        FakeNow() = 100.0;
        m_client.SetClock(&FakeClock);
        // The length is passed explicitly because a serialised letter may contain zero bytes,
        // which a std::string built from data and length keeps.
        m_client.SetSendHook([this](const char *data, int length) { m_sent.emplace_back(data, (size_t)length); });
        ASSERT_TRUE(m_client.ClientJoin("10.0.0.1", 5010));
        // As after the client id arrived: update 0 runs next.
        m_client.SetLastProcessedSeqId(-1);
    }

    // The port is given in host order and converted with htons here; the defaults name the joined
    // server, so letters are accepted unless a test overrides them.
    void Deliver(Directory *letter, const char *from = "10.0.0.1", int port = 5010)
    {
        m_client.ReceiveLetter(letter, Address(from), htons((uint16_t)port));
    }

    // Both ends are included: DeliverRange(0, 2) files updates 0, 1 and 2.
    void DeliverRange(int first, int last)
    {
        for (int id = first; id <= last; ++id) Deliver(Update(id));
    }

    // Takes letters as the main loop does, moving the executed id on.
    std::vector<int> Drain()
    {
        std::vector<int> ids;
        // The loop ends when GetNextLetter returns null, either because the inbox is empty or
        // because its head waits behind a gap.
        while (Directory *letter = m_client.GetNextLetter()) {
            const int id = IntOf(letter, NET_KORVEX_SEQID);
            ids.push_back(id);
            // Out-of-band letters carry id -1, and recording that would move the processed id back
            // below updates already applied.
            if (id != -1) m_client.SetLastProcessedSeqId(id);
            // Each letter GetNextLetter returns belongs to the caller.
            delete letter;
        }
        return ids;
    }

    // What left since the last call, as letters.
    std::vector<std::unique_ptr<Directory>> TakeSent()
    {
        // AdvanceSender runs first so letters the client has queued reach the hook before m_sent
        // is read.
        m_client.AdvanceSender();
        std::vector<std::unique_ptr<Directory>> letters;
        for (const std::string &bytes : m_sent) letters.push_back(Parse(bytes));
        m_sent.clear();
        return letters;
    }

    std::vector<std::string> SentCodes()
    {
        std::vector<std::string> codes;
        for (auto &letter : TakeSent()) codes.push_back(Command(letter.get()));
        return codes;
    }

    // Sets the connection state and client id directly, with no join exchange, and resets the
    // processed id so update 0 is next again.
    void BeConnected(int clientId)
    {
        m_client.m_connectionState = 3;
        m_client.m_clientId = clientId;
        m_client.SetLastProcessedSeqId(-1);
    }

    LogCapture m_log;
    ClientToServer m_client;
    std::vector<std::string> m_sent;
};

}  // namespace

TEST_F(ClientInbox, ArrivalsOutOfOrderAreFiledInOrderAndTheAcknowledgementWaitsForTheGap)
{
    DeliverRange(0, 2);
    EXPECT_EQ(Drain(), (std::vector<int>{ 0, 1, 2 }));
    ASSERT_EQ(m_client.GetLastValidSequenceId(), 2);

    // Each step pairs an arriving id with the acknowledgement expected after it: 3 extends the run
    // to 3, 5 leaves a gap at 4 so it stays 3, and 4 fills the gap so it jumps to 5.
    struct Step { int arrives; int acknowledged; };
    const Step steps[] = { { 3, 3 }, { 5, 3 }, { 4, 5 } };
    for (const Step &step : steps) {
        Deliver(Update(step.arrives));
        EXPECT_EQ(m_client.GetLastValidSequenceId(), step.acknowledged) << step.arrives;
    }
    EXPECT_EQ(Drain(), (std::vector<int>{ 3, 4, 5 }));
}

TEST_F(ClientInbox, DuplicatesAreDropped)
{
    // Update 2 arrives twice behind the gap at 1, so the count of 2 shows the copy was dropped.
    // After 1 arrives the acknowledgement is 2, and the second 1 is dropped as a copy at or below
    // it.
    Deliver(Update(0));
    Deliver(Update(2));
    Deliver(Update(2));
    EXPECT_EQ(m_client.CountInbox(), 2) << "a second copy waiting behind a gap";
    Deliver(Update(1));
    Deliver(Update(1));
    EXPECT_EQ(m_client.GetLastValidSequenceId(), 2);
    EXPECT_EQ(m_client.CountInbox(), 3) << "a copy at or below the acknowledgement";
    EXPECT_EQ(Drain(), (std::vector<int>{ 0, 1, 2 }));
}

TEST_F(ClientInbox, EmptyRunsRaiseTheAcknowledgementOnlyWithinTheServersHistory)
{
    struct Case { int run; int serverNext; bool hasNext; int acknowledged; };
    // Each case files updates 0 to 9 and then sends update 10 with a run. With the server's last
    // id 16, a run of 6 (10 to 15) is accepted but a run of 7 (reaching 16) is refused. Runs of
    // zero, negative or INT_MAX length never move the acknowledgement.
    const Case cases[] = {
        { 6, 1000, true, 15 },
        { 6, 16, true, 15 },              // ends at the server's last id
        { 7, 16, true, 9 },               // past it
        { 6, 0, false, 15 },
        { INT_MAX, 0, false, 9 },         // huge, with nothing to bound it but the limit
        { INT_MAX, INT_MAX, true, 9 },
        { -1, 1000, true, 9 },
        { 0, 1000, true, 9 },
        { -500, 1000, true, 9 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.run);
        ClientToServer client;
        client.SetSendHook([](const char *, int) {});
        ASSERT_TRUE(client.ClientJoin("10.0.0.1", 5010));
        for (int id = 0; id <= 9; ++id) client.ReceiveLetter(Update(id), Address("10.0.0.1"), htons(5010));
        ASSERT_EQ(client.GetLastValidSequenceId(), 9);
        Directory *run = Update(10);
        // The LASTSEQID item is set or removed, so the run's bound comes either from the server's
        // value or only from the client's own limit.
        if (c.hasNext) run->CreateData(NET_KORVEX_LASTSEQID, c.serverNext);
        else run->RemoveData(NET_KORVEX_LASTSEQID);
        run->CreateData(NET_KORVEX_NUMEMPTYUPDATES, c.run);
        client.ReceiveLetter(run, Address("10.0.0.1"), htons(5010));
        EXPECT_EQ(client.GetLastValidSequenceId(), c.acknowledged);
        // A refused run is not filed, so the inbox keeps only updates 0 to 9; an accepted one adds
        // an eleventh letter.
        EXPECT_EQ(client.CountInbox(), c.acknowledged == 9 ? 10 : 11);
    }
}

// The server starts a run of empty updates where the last acknowledgement
// it got stands; when that acknowledgement was lost, the run starts at
// updates the client already holds and only its end is new.
TEST_F(ClientInbox, AnEmptyRunFromBelowTheAcknowledgementKeepsItsNewPart)
{
    struct Case { int from; int run; bool holds12; int acknowledged; int keptFrom; int keptRun; };
    // Updates 0 to 9 are held and processed. A run of 6 from 7 covers 7 to 12 and keeps 10 to 12,
    // so it starts at 10 with 3. A run of 4 from 8 keeps 10 and 11, and with 12 already held the
    // acknowledgement reaches 12. A run that ends at or below 9 adds nothing.
    const Case cases[] = {
        { 7, 6, false, 12, 10, 3 },
        { 9, 2, false, 10, 10, 1 },
        { 8, 4, true, 12, 10, 2 },      // fills the gap before a held update
        { 7, 3, false, 9, -1, 0 },      // ends at the acknowledgement
        { 2, 5, false, 9, -1, 0 },
        { 5, 0, false, 9, -1, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "+" << c.run);
        ClientToServer client;
        client.SetSendHook([](const char *, int) {});
        ASSERT_TRUE(client.ClientJoin("10.0.0.1", 5010));
        client.SetLastProcessedSeqId(9);
        for (int id = 0; id <= 9; ++id) client.ReceiveLetter(Update(id, 20), Address("10.0.0.1"), htons(5010));
        while (client.CountInbox() > 0) delete client.GetNextLetter();
        if (c.holds12) client.ReceiveLetter(Update(12, 20), Address("10.0.0.1"), htons(5010));
        Directory *run = Update(c.from, 20);
        run->CreateData(NET_KORVEX_NUMEMPTYUPDATES, c.run);
        client.ReceiveLetter(run, Address("10.0.0.1"), htons(5010));

        EXPECT_EQ(client.GetLastValidSequenceId(), c.acknowledged);
        std::unique_ptr<Directory> next(client.GetNextLetter());
        if (c.keptFrom == -1) {
            EXPECT_EQ(next, nullptr);
            // When the run is dropped, the only letter left is update 12, if it was held.
            EXPECT_EQ(client.CountInbox(), c.holds12 ? 1 : 0);
            continue;
        }
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(IntOf(next.get(), NET_KORVEX_SEQID), c.keptFrom);
        EXPECT_EQ(IntOf(next.get(), NET_KORVEX_NUMEMPTYUPDATES), c.keptRun);
    }
}

TEST_F(ClientInbox, OutOfBandLettersGoFirstEvenBeforeAGap)
{
    // With 4 processed, update 7 cannot run until 5 and 6 arrive. The client-id answer carries id
    // -1, so it is out of band and is returned past that gap.
    m_client.SetLastProcessedSeqId(4);
    Deliver(Update(7));
    Directory *answer = Letter(NET_KORVEX_CLIENT_ID);
    answer->CreateData(NET_KORVEX_SEQID, -1);
    answer->CreateData(NET_KORVEX_SENDERID, 3);
    Deliver(answer);
    Directory *first = m_client.GetNextLetter();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Command(first), NET_KORVEX_CLIENT_ID);
    delete first;
    EXPECT_EQ(m_client.GetNextLetter(), nullptr) << "update 7 waits for 5 and 6";
    // The missing ids 5 and 6 are counted as a single gap.
    EXPECT_EQ(m_client.CountSequenceGaps(), 1);
}

TEST_F(ClientInbox, StaleHeadsAreDroppedAndLaterOnesWait)
{
    // Both updates are filed while the processed id is -1. Raising it to 7 makes 5 stale, so
    // GetNextLetter discards 5 and then returns null because 9 still waits for 8.
    Deliver(Update(5));
    Deliver(Update(9));
    m_client.SetLastProcessedSeqId(7);
    EXPECT_EQ(m_client.GetNextLetter(), nullptr);
    EXPECT_EQ(m_client.CountInbox(), 1) << "update 5 was dropped";
    EXPECT_EQ(m_client.GetNextLetter(), nullptr);
    EXPECT_EQ(m_client.PeekNextSequenceId(), 9);
}

TEST_F(ClientInbox, OneLevelOfOlderUpdatesIsFiled)
{
    // Update 3 nests update 2, which nests update 1, each inner one renamed as an earlier update
    // without LASTSEQID. Only the first level of nesting reaches the queue.
    Directory *first = Update(1);
    first->RemoveData(NET_KORVEX_LASTSEQID);
    first->SetName(NET_KORVEX_PREVUPDATE);
    Directory *second = Update(2);
    second->RemoveData(NET_KORVEX_LASTSEQID);
    second->SetName(NET_KORVEX_PREVUPDATE);
    second->AddDirectory(first);
    Directory *third = Update(3);
    third->AddDirectory(second);
    Deliver(third);
    EXPECT_TRUE(m_client.IsSequenceIdInQueue(3));
    EXPECT_TRUE(m_client.IsSequenceIdInQueue(2));
    EXPECT_FALSE(m_client.IsSequenceIdInQueue(1));
}

TEST_F(ClientInbox, LettersFromAnywhereButTheJoinedServerAreRefused)
{
    struct Case { const char *address; int port; };
    // Same host with another port, another host, and loopback are all refused. A server id still
    // at -1 shows none of their items were read.
    const Case cases[] = { { "10.0.0.1", 5011 }, { "10.0.0.2", 5010 }, { "127.0.0.1", 5010 } };
    for (const Case &c : cases) Deliver(Update(0), c.address, c.port);
    EXPECT_EQ(m_client.CountInbox(), 0);
    EXPECT_EQ(m_client.GetServerSequenceId(), -1) << "nothing of theirs was believed";

    // Not as datagrams either.
    std::unique_ptr<Directory> letter(Update(0));
    int length = 0;
    char *bytes = letter->WriteToBuffer(&length);
    // Datagram path: the wrong port is refused, and so is a datagram flagged as cut (third
    // argument true), even from the right port. Only the whole one from the joined server is
    // filed.
    m_client.ReceiveDatagram(bytes, length, false, Address("10.0.0.1"), htons(5011));
    EXPECT_EQ(m_client.CountInbox(), 0);
    m_client.ReceiveDatagram(bytes, length, true, Address("10.0.0.1"), htons(5010));
    EXPECT_EQ(m_client.CountInbox(), 0) << "a cut datagram";
    m_client.ReceiveDatagram(bytes, length, false, Address("10.0.0.1"), htons(5010));
    EXPECT_EQ(m_client.CountInbox(), 1);
    // WriteToBuffer's buffer is an array and is released with delete[].
    delete[] bytes;
}

TEST_F(ClientInbox, JoinRequestGoesEverySecond)
{
    // snprintf bounds the password to the client's fixed buffer.
    snprintf(m_client.m_password, sizeof(m_client.m_password), "letmein");
    struct Step { double at; int requests; };
    // Requests go at 100.0, at exactly 101.0 and at 102.05, but not at 100.99 or 101.4, so a
    // request needs at least a full second since the last one.
    const Step steps[] = { { 100.0, 1 }, { 100.5, 0 }, { 100.99, 0 }, { 101.0, 1 }, { 101.4, 0 }, { 102.05, 1 } };
    for (const Step &step : steps) {
        FakeNow() = step.at;
        m_client.Advance();
        std::vector<std::unique_ptr<Directory>> sent = TakeSent();
        ASSERT_EQ((int)sent.size(), step.requests) << step.at;
        for (auto &letter : sent) {
            EXPECT_EQ(Command(letter.get()), NET_KORVEX_CLIENT_JOIN);
            EXPECT_STREQ(letter->GetDataString("di"), APP_VERSION);
            EXPECT_STREQ(letter->GetDataString("sp"), APP_PLATFORM);
            EXPECT_STREQ(letter->GetDataString("dt"), "letmein");
        }
    }
}

TEST_F(ClientInbox, ChatIsResentEveryHalfSecondUntilItComesBack)
{
    BeConnected(4);
    // Both chats are sent at once with dv ids 0 and 1 and wait for their echo.
    m_client.SendChatMessageReliably(2, 100, "first", false);
    m_client.SendChatMessageReliably(2, 100, "second", false);
    EXPECT_EQ(SentCodes(), (std::vector<std::string>{ "cs", "cs" }));

    struct Step { double at; int resentId; };
    // A resend needs more than half a second since the last send: 100.3 and 100.8 send nothing,
    // while 100.51 and 101.02 resend id 0, the oldest.
    const Step steps[] = { { 100.3, -1 }, { 100.51, 0 }, { 100.8, -1 }, { 101.02, 0 } };
    for (const Step &step : steps) {
        FakeNow() = step.at;
        m_client.Advance();
        std::vector<std::unique_ptr<Directory>> sent = TakeSent();
        if (step.resentId == -1) {
            EXPECT_TRUE(sent.empty()) << step.at;
        } else {
            ASSERT_EQ(sent.size(), 1u) << step.at;
            EXPECT_EQ(IntOf(sent[0].get(), "dv"), step.resentId) << "only the oldest goes again";
            EXPECT_STREQ(sent[0]->GetDataString("dr"), "first");
        }
    }

    // Id 0 comes back with the same first argument, 2, as the sends, so at the next resend time
    // only id 1 goes again.
    m_client.ReceiveChatMessage(2, 0);
    FakeNow() = 101.6;
    m_client.Advance();
    std::vector<std::unique_ptr<Directory>> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(IntOf(sent[0].get(), "dv"), 1);

    // Leaving drops every pending chat and restarts the ids, so the next message after rejoining
    // is id 0.
    m_client.ClientLeave(false);
    EXPECT_EQ(m_client.CountPendingChatMessages(), 0);
    ASSERT_TRUE(m_client.ClientJoin("10.0.0.1", 5010));
    m_client.SendChatMessageReliably(2, 100, "again", false);
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(IntOf(sent[0].get(), "dv"), 0) << "ids start again after leaving";
}

TEST_F(ClientInbox, GameCommandsAreResentUntilAnUpdateBringsThemBackStampedWithThisClient)
{
    BeConnected(4);
    // The two requests get command ids 0 and 1 in the order they are made.
    m_client.RequestGameSpeed(1, 5);
    m_client.RequestCeaseFire(1, 3);
    std::vector<std::unique_ptr<Directory>> sent = TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(IntOf(sent[0].get(), NET_KORVEX_COMMANDID), 0);
    EXPECT_EQ(IntOf(sent[1].get(), NET_KORVEX_COMMANDID), 1);

    FakeNow() = 100.6;
    m_client.Advance();
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Command(sent[0].get()), "cp");
    EXPECT_EQ(IntOf(sent[0].get(), NET_KORVEX_COMMANDID), 0) << "a resend keeps its id";

    // Update 0 brings back command 0 of this client and command 1 of
    // another: only the first stops.
    Directory *update = Update(0);
    Directory *mine = Letter("cp");
    mine->CreateData(NET_KORVEX_SENDERID, 4);
    mine->CreateData(NET_KORVEX_COMMANDID, 0);
    Directory *theirs = Letter("cv");
    theirs->CreateData(NET_KORVEX_SENDERID, 5);
    theirs->CreateData(NET_KORVEX_COMMANDID, 1);
    update->AddDirectory(mine);
    update->AddDirectory(theirs);
    Deliver(update);
    EXPECT_EQ(Drain(), (std::vector<int>{ 0 }));
    EXPECT_EQ(m_client.CountPendingCommands(), 1);

    FakeNow() = 101.2;
    m_client.Advance();
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Command(sent[0].get()), "cv");

    // A command the server never takes is given up in the end.
    FakeNow() = 140.0;
    m_client.Advance();
    EXPECT_EQ(m_client.CountPendingCommands(), 0);
}

TEST_F(ClientInbox, ARejoinedClientTakesOnlyThisConnectionsUpdatesAsItsCommandsComingBack)
{
    // Back as client 4, numbering its commands from 0 again; this
    // connection's "sb" is update 6, and update 3 of the history it catches
    // up on holds command 0 of its earlier connection.
    Directory *answer = Letter(NET_KORVEX_CLIENT_ID);
    answer->CreateData(NET_KORVEX_SEQID, -1);
    answer->CreateData(NET_KORVEX_SENDERID, 4);
    // ADMITTEDAT 6 marks update 6 as this connection's "sb". Updates below it are earlier history,
    // even when they carry this client's id.
    answer->CreateData(NET_KORVEX_ADMITTEDAT, 6);
    Deliver(answer);
    // The answer is out of band and comes out first; the caller deletes it.
    delete m_client.GetNextLetter();
    BeConnected(4);
    m_client.RequestGameSpeed(1, 5);
    // The first send of the command is discarded, so later checks see only resends.
    TakeSent();
    ASSERT_EQ(m_client.CountPendingCommands(), 1);

    auto withOwnCommandZero = [](int id) {
        Directory *update = Update(id);
        Directory *mine = Letter("cp");
        mine->CreateData(NET_KORVEX_SENDERID, 4);
        mine->CreateData(NET_KORVEX_COMMANDID, 0);
        update->AddDirectory(mine);
        return update;
    };
    DeliverRange(0, 2);
    Deliver(withOwnCommandZero(3));
    DeliverRange(4, 6);
    Drain();
    // Update 3 lies below the admission point, so its command 0 does not confirm the pending one;
    // update 7 does.
    EXPECT_EQ(m_client.CountPendingCommands(), 1) << "the earlier connection's command 0 is not this one's";
    FakeNow() = 100.6;
    m_client.Advance();
    EXPECT_EQ(SentCodes(), std::vector<std::string>{ "cp" }) << "and it is still sent again";

    Deliver(withOwnCommandZero(7));
    Drain();
    EXPECT_EQ(m_client.CountPendingCommands(), 0);
}

TEST_F(ClientInbox, TheIssuedTokenGoesBackOnlyToItsServerAndTheHostIsLearnt)
{
    Directory *answer = Letter(NET_KORVEX_CLIENT_ID);
    answer->CreateData(NET_KORVEX_SEQID, -1);
    answer->CreateData(NET_KORVEX_SENDERID, 3);
    // The rejoin token is issued in the client-id answer.
    answer->CreateData(NET_KORVEX_REJOINTOKEN, "0123abcd");
    Deliver(answer);
    delete m_client.GetNextLetter();

    m_client.SetLastProcessedSeqId(-1);
    Directory *hello = Update(0);
    hello->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_CLIENT_HELLO);
    hello->CreateData(NET_KORVEX_SENDERID, 1);
    // An update carrying the hello with HOSTING set names its sender, 1, as the hosting client.
    hello->CreateData(NET_KORVEX_HOSTING, 1);
    Deliver(hello);
    delete m_client.GetNextLetter();
    EXPECT_EQ(m_client.GetHostClientId(), 1);

    struct Case { const char *server; int port; bool token; };
    // After each leave and rejoin, the join request carries the token only when address and port
    // match the server that issued it.
    const Case cases[] = { { "10.0.0.1", 5010, true }, { "10.0.0.1", 5011, false }, { "10.0.0.9", 5010, false } };
    for (const Case &c : cases) {
        m_client.ClientLeave(false);
        ASSERT_TRUE(m_client.ClientJoin(c.server, c.port));
        m_client.Advance();
        std::vector<std::unique_ptr<Directory>> sent = TakeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->HasData(NET_KORVEX_REJOINTOKEN), c.token) << c.server << ":" << c.port;
    }
}

// A client that keeps up reports each update at the next pass, as ever; one
// that applies updates faster than they come (a catch-up) reports a run of
// them in one letter, so that its letters stay few whatever its pace.
TEST_F(ClientInbox, SyncValuesOfUpdatesAppliedInARowGoTogether)
{
    struct Case
    {
        const char *name;
        int updates;
        bool allWaiting;       // all delivered at once, else one before each pass
        double passSeconds;    // what one pass costs
        std::vector<std::pair<int, int>> reports;   // first id, values
    };
    // Keeping up gives one single-value report per update. 600 waiting updates at 10 microseconds
    // a pass are reported as 256 + 256 + 88. At 20 ms a pass, 10 updates go as 3 + 3 + 3 + 1, so
    // the report size depends on time between passes as well as the cap.
    const Case cases[] = {
        { "keeping up", 3, false, 0.1, { { 0, 1 }, { 1, 1 }, { 2, 1 } } },
        { "a quick catch-up", 600, true, 0.00001, { { 0, 256 }, { 256, 256 }, { 512, 88 } } },
        { "a slow catch-up", 10, true, 0.02, { { 0, 3 }, { 3, 3 }, { 6, 3 }, { 9, 1 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case joins again, and BeConnected resets the processed id, so ids start from 0 once
        // more.
        ASSERT_TRUE(m_client.ClientJoin("10.0.0.1", 5010));
        BeConnected(4);
        // Letters left from the join are cleared, so only this case's sync reports are read.
        m_sent.clear();
        FakeNow() = 100.0;
        if (c.allWaiting) DeliverRange(0, c.updates - 1);
        std::vector<std::pair<int, int>> reports;
        // There is one more pass than updates, so the value of the last update applied is also
        // reported.
        for (int pass = 0; pass <= c.updates; ++pass) {
            if (!c.allWaiting && pass < c.updates) Deliver(Update(pass));
            // The main loop's pass: the client's step, then one letter.
            m_client.Advance();
            for (const std::unique_ptr<Directory> &letter : TakeSent()) {
                if (Command(letter.get()) != NET_KORVEX_SYNC) continue;
                unsigned char values[NET_KORVEX_SYNC_VALUES_PER_LETTER];
                int firstId = -1;
                const int count = ReadSyncReport(letter.get(), &firstId, values, NET_KORVEX_SYNC_VALUES_PER_LETTER);
                for (int i = 0; i < count; ++i) {
                    // Each value was sent as its own id cast to unsigned char, so this checks the
                    // report is in order with no gaps; from id 256 on, both sides wrap to the same
                    // byte.
                    ASSERT_EQ(values[i], (unsigned char)(firstId + i)) << firstId + i;
                }
                reports.push_back({ firstId, count });
                // Every report leaves before the next update is applied
                // when the client keeps up.
                if (!c.allWaiting) {
                    // When keeping up, each report ends at the update just applied.
                    EXPECT_EQ(firstId + count, m_client.GetLastProcessedSeqId() + 1);
                }
            }
            // One pass applies at most one update, as the main loop would.
            if (Directory *letter = m_client.GetNextLetter()) {
                const int id = IntOf(letter, NET_KORVEX_SEQID);
                m_client.SetLastProcessedSeqId(id);
                m_client.SendSyncValue(id, (unsigned char)id);
                delete letter;
            }
            FakeNow() += c.passSeconds;
        }
        EXPECT_EQ(reports, c.reports);
    }
}

// A client that lacks updates applies none and reports none. Its last
// report, with the acknowledgement it carries, goes again every quarter of
// a second until the updates come: were it lost, the server would go on
// resending what the client holds already.
TEST_F(ClientInbox, AClientWaitingForUpdatesItLacksRepeatsItsLastReport)
{
    // Before its admission too: its "sb" may be among what it lacks.
    for (int state : { 2, 3 }) {
        SCOPED_TRACE(state);
        FakeNow() = 100.0;
        m_client.ClientLeave(false);
        ASSERT_TRUE(m_client.ClientJoin("10.0.0.1", 5010));
        BeConnected(4);
        // The state is overwritten after BeConnected so that both state values are tried.
        m_client.m_connectionState = state;
        // Updates 0 to 9 of a server that has issued 30.
        for (int id = 0; id < 10; ++id) Deliver(Update(id, 30));
        while (Directory *letter = m_client.GetNextLetter()) {
            const int id = IntOf(letter, NET_KORVEX_SEQID);
            m_client.SetLastProcessedSeqId(id);
            // Values are 100 plus the id, so the last report holds 109 for update 9.
            m_client.SendSyncValue(id, (unsigned char)(100 + id));
            delete letter;
        }
        m_client.Advance();
        // The first pass after applying sends the ordinary report.
        ASSERT_EQ(TakeSent().size(), 1u);

        // Passes every 50 ms: (time, reports sent).
        struct Step { double at; int reports; };
        // Repeats come 0.25 s after the previous report: at 100.25 and 100.5, not at the 50 ms
        // passes between.
        const Step waiting[] = { { 100.1, 0 }, { 100.2, 0 }, { 100.25, 1 }, { 100.3, 0 }, { 100.45, 0 }, { 100.5, 1 } };
        for (const Step &step : waiting) {
            FakeNow() = step.at;
            m_client.Advance();
            std::vector<std::unique_ptr<Directory>> sent = TakeSent();
            ASSERT_EQ((int)sent.size(), step.reports) << step.at;
            for (auto &letter : sent) {
                EXPECT_EQ(Command(letter.get()), NET_KORVEX_SYNC);
                // A repeat carries only the last id 9 in "z" and its value in "v", with no list of
                // values, and acknowledges 9.
                EXPECT_EQ(IntOf(letter.get(), "z"), 9);
                EXPECT_EQ((unsigned char)letter->GetDataChar("v"), 109);
                EXPECT_FALSE(letter->HasData(NET_KORVEX_SYNCVALUES));
                EXPECT_EQ(IntOf(letter.get(), NET_KORVEX_LASTSEQID), 9);
            }
        }

        // Once it holds everything the server has issued, it waits quietly.
        for (int id = 10; id < 30; ++id) Deliver(Update(id, 30));
        for (double at : { 101.0, 102.0 }) {
            FakeNow() = at;
            m_client.Advance();
            EXPECT_TRUE(TakeSent().empty()) << at;
        }
    }
}
