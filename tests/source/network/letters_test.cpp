/*
 * Tests the letter layer: how version strings turn into numbers and capability flags, how the
 * filter strips the commands a peer's version can't handle from an update and from a previous
 * update nested in it, and which keys and types each ClientToServer sender writes. The client
 * tests route output through a send hook into a vector, so each AdvanceSender call shows exactly
 * what reached the wire. The server version written into m_serverVersion after joining decides
 * whether version-gated letters are sent at all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "misc/app_version.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "source/network/net_harness.h"

namespace {

// Builds an update that carries one bare letter per code in the given order, without the
// last-sequence key.
Directory *UpdateWithCommands(int sequenceId, const std::vector<const char *> &codes)
{
    Directory *update = Update(sequenceId);
    update->RemoveData(NET_KORVEX_LASTSEQID);
    for (const char *code : codes) update->AddDirectory(Letter(code));
    return update;
}

// Lists the command codes of an update's letters in storage order, leaving out a nested previous
// update so the outer and inner letters can be checked apart.
std::vector<std::string> Codes(const Directory *update)
{
    std::vector<std::string> codes;
    for (int i = 0; i < update->m_subDirectories.Size(); ++i) {
        // The sub-directory array can hold empty slots, so indices that aren't valid are skipped
        // rather than read.
        if (!update->m_subDirectories.ValidIndex(i)) continue;
        const Directory *sub = update->m_subDirectories.GetData(i);
        if (std::string(sub->m_name) == NET_KORVEX_PREVUPDATE) continue;
        codes.push_back(Command(sub));
    }
    return codes;
}

}  // namespace

TEST(Versions, NumbersAndCapabilitiesInSinglePrecision)
{
    struct Case { const char *version; float number; bool mods, whiteBoard, teamScores; };
    // Numbers are compared exactly as floats, so VersionNumber must yield the same
    // single-precision value as the literal. A prefixed string like "LINUX 1.63" or an empty one
    // gives 0 and no capabilities. The flags step up by version: mods from 1.2, the white board
    // from 1.3, and team scores at 1.51 and at APP_VERSION.
    const Case cases[] = {
        { "1.0", 1.0f, false, false, false },
        { "1.1", 1.1f, false, false, false },
        { "1.2", 1.2f, true, false, false },
        { "1.3", 1.3f, true, true, false },
        { "1.51", 1.51f, true, true, true },
        { APP_VERSION, 1.63f, true, true, true },
        { "LINUX 1.63", 0.0f, false, false, false },
        { "", 0.0f, false, false, false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VersionNumber(c.version), c.number) << c.version;
        EXPECT_EQ(VersionSupportsMods(c.version), c.mods) << c.version;
        EXPECT_EQ(VersionSupportsWhiteBoard(c.version), c.whiteBoard) << c.version;
        EXPECT_EQ(VersionSupportsTeamScores(c.version), c.teamScores) << c.version;
    }
}

TEST(Versions, FilterRemovesWhatThePeerDoesNotKnowNestedCopiesIncluded)
{
    struct Case { const char *peer; std::vector<std::string> codes; bool modPathKept; };
    // Each peer keeps only the codes its version supports: for "1.1" only "cc" survives, while
    // APP_VERSION keeps all three.
    const Case cases[] = {
        { "1.1", { "cc" }, false },
        { "1.2", { "cc" }, true },
        { "1.3", { "cc", "c1" }, true },
        { APP_VERSION, { "cc", "c1", "c2" }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.peer);
        std::unique_ptr<Directory> update(UpdateWithCommands(41, { "cc", "c1", "c2" }));
        // The nested copy lists the same codes in another order, to show that the filter keeps
        // each letter list's own order instead of rebuilding it.
        Directory *nested = UpdateWithCommands(40, { "c2", "cc", "c1" });
        nested->SetName(NET_KORVEX_PREVUPDATE);
        update->AddDirectory(nested);
        // One call on the outer update must also reach into the nested previous update.
        RemoveUnsupportedCommands(c.peer, update.get());
        EXPECT_EQ(Codes(update.get()), c.codes);
        // The nested expectation is the nested order filtered by the kept set: for "1.3", "c2",
        // "cc", "c1" becomes "cc", "c1".
        std::vector<std::string> nestedExpected;
        for (const char *code : { "c2", "cc", "c1" }) {
            for (const std::string &kept : c.codes) {
                if (kept == code) nestedExpected.push_back(kept);
            }
        }
        ASSERT_NE(update->GetDirectory(NET_KORVEX_PREVUPDATE), nullptr);
        EXPECT_EQ(Codes(update->GetDirectory(NET_KORVEX_PREVUPDATE)), nestedExpected);

        // The mod path, sent or carried inside a later letter.
        std::unique_ptr<Directory> modPath(Letter(NET_KORVEX_SET_MODPATH));
        // The letter carries sequence id 0 and the path as data under the command's own key.
        modPath->CreateData(NET_KORVEX_SEQID, 0);
        modPath->CreateData(NET_KORVEX_SET_MODPATH, "mod;1.0;");
        std::unique_ptr<Directory> carrier(UpdateWithCommands(1, { "cc" }));
        Directory *copy = new Directory(*modPath);
        copy->SetName(NET_KORVEX_PREVUPDATE);
        carrier->AddDirectory(copy);
        // The letter is filtered both on its own and as a copy carried inside another update; the
        // loop below checks that both give the same result.
        RemoveUnsupportedCommands(c.peer, modPath.get());
        RemoveUnsupportedCommands(c.peer, carrier.get());
        for (const Directory *letter : { (const Directory *)modPath.get(),
                                         (const Directory *)carrier->GetDirectory(NET_KORVEX_PREVUPDATE) }) {
            // For a peer without mod support the letter isn't dropped. Its command becomes "sh"
            // and the path data is removed, so only its place in the sequence is left. Peers that
            // know mods keep "sn" and the path.
            EXPECT_STREQ(letter->GetDataString(NET_KORVEX_COMMAND), c.modPathKept ? "sn" : "sh");
            EXPECT_EQ(IntOf(letter, NET_KORVEX_SEQID), 0) << "the peer's sequence keeps its id";
            EXPECT_EQ(letter->HasData(NET_KORVEX_SET_MODPATH), c.modPathKept);
        }
    }
}

// Every sender's letter as it leaves: its code and exactly these keys with
// these types ("l" on every letter, the command id on game commands).
TEST(Letters, EachSenderWritesItsKeysAndTypes)
{
    // Short aliases for the stored data types, so each case's expected key map fits on one line.
    const int I = DIRECTORY_TYPE_INT, C = DIRECTORY_TYPE_CHAR, S = DIRECTORY_TYPE_STRING, F = DIRECTORY_TYPE_FIXED;
    const Fixed lon(12.5), lat(-7.25);
    struct Case
    {
        const char *code;
        std::function<void(ClientToServer &)> send;
        std::map<std::string, int> keys;
        bool gameCommand;
    };
    // Codes that appear twice ("co", "cq", "cs") test variants of one sender: an int or a string
    // option value, and an extra int key "du" when the last flag is set.
    const std::vector<Case> cases = {
        { "cd", [](ClientToServer &c) { c.RequestTeam(3); }, { { "dg", I } }, false },
        { "cz", [](ClientToServer &c) { c.RequestSpectate(); }, {}, false },
        { "s", [](ClientToServer &c) { c.SendSyncValue(17, 200); }, { { "z", I }, { "v", C } }, false },
        { "cc", [](ClientToServer &c) { c.RequestToggleReady(2, 77); }, { { "db", C }, { "dw", C } }, true },
        { "ce", [](ClientToServer &c) { c.RequestAlliance(2, 4); }, { { "db", C }, { "dc", C } }, true },
        { "cf", [](ClientToServer &c) { c.RequestTerritory(2, 5, -1); },
          { { "db", C }, { "df", C }, { "do", I } }, true },
        { "cg", [](ClientToServer &c) { c.RequestNewFleet(2); }, { { "db", C } }, true },
        { "ch", [](ClientToServer &c) { c.RequestStateChange(1234, 2); }, { { "dd", I }, { "dh", C } }, true },
        { "ci", [&](ClientToServer &c) { c.RequestActionOnObject(1234, 100003, lon, lat); },
          { { "dd", I }, { "di", I }, { "dj", F }, { "dk", F } }, true },
        { "cj", [&](ClientToServer &c) { c.RequestPlacement(2, 6, lon, lat, 1); },
          { { "db", C }, { "dl", C }, { "dj", F }, { "dk", F }, { "de", C } }, true },
        { "ck", [](ClientToServer &c) { c.RequestLanding(1234, 99, 0); },
          { { "dd", I }, { "di", I }, { "dm", C } }, true },
        { "cl", [&](ClientToServer &c) { c.RequestSetWaypoint(1234, lon, lat); },
          { { "dd", I }, { "dj", F }, { "dk", F } }, true },
        { "cm", [](ClientToServer &c) { c.RequestClearActionQueue(1234); }, { { "dd", I } }, true },
        { "cn", [&](ClientToServer &c) { c.RequestFleetMovement(2, 3, lon, lat); },
          { { "db", C }, { "de", I }, { "dj", F }, { "dk", F } }, true },
        { "co", [](ClientToServer &c) { c.RequestOptionChange(7, 3); }, { { "dn", C }, { "do", I } }, true },
        { "co", [](ClientToServer &c) { c.RequestOptionChange(8, "Big Game"); }, { { "dn", C }, { "do", S } }, true },
        { "cp", [](ClientToServer &c) { c.RequestGameSpeed(2, 10); }, { { "db", C }, { "do", C } }, true },
        { "cq", [](ClientToServer &c) { c.RequestTeamName(2, "Ann", false); }, { { "db", C }, { "do", S } }, true },
        { "cq", [](ClientToServer &c) { c.RequestTeamName(5, "Bo", true); },
          { { "db", C }, { "do", S }, { "du", I } }, true },
        { "cr", [](ClientToServer &c) { c.RequestAggressionChange(2, 9); }, { { "db", C }, { "do", C } }, true },
        { "cs", [](ClientToServer &c) { c.SendChatMessage(2, 100, "hello", 4, false); },
          { { "db", C }, { "dq", C }, { "dr", S }, { "dv", I } }, false },
        { "cs", [](ClientToServer &c) { c.SendChatMessage(5, 102, "hi", 0, true); },
          { { "db", C }, { "dq", C }, { "dr", S }, { "dv", I }, { "du", I } }, false },
        { "ct", [](ClientToServer &c) { c.RequestStartVote(2, 1, 3); }, { { "db", C }, { "ds", C }, { "dt", C } }, true },
        { "cu", [](ClientToServer &c) { c.RequestCastVote(2, 0, 1); }, { { "db", C }, { "ds", C }, { "dt", C } }, true },
        { "cv", [](ClientToServer &c) { c.RequestCeaseFire(2, 4); }, { { "db", C }, { "dp", C } }, true },
        { "cw", [](ClientToServer &c) { c.RequestShareRadar(2, 4); }, { { "db", C }, { "dp", C } }, true },
        { "cx", [](ClientToServer &c) { c.RequestRemoveTeam(3); }, { { "db", C } }, true },
        { "cy", [](ClientToServer &c) { c.RequestClearLastAction(1234); }, { { "dd", I } }, true },
        { "c1", [&](ClientToServer &c) { c.RequestWhiteBoard(2, 1, 40, lon, lat, lat, lon); },
          { { "db", C }, { "dm", C }, { "dd", I }, { "dj", F }, { "dk", F }, { "dx", F }, { "dy", F } }, true },
        { "c2", [](ClientToServer &c) { c.SendTeamScore(2, 345); }, { { "db", C }, { "da", I } }, true },
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        std::vector<std::string> sent;
        // A fresh client per case keeps earlier letters out of the hook's vector and stops any
        // sequence state from carrying over.
        ClientToServer client;
        client.SetClock(&FakeClock);
        // The hook stores each outgoing datagram as bytes, so one flush with one queued letter
        // should leave exactly one entry.
        client.SetSendHook([&](const char *data, int length) { sent.emplace_back(data, (size_t)length); });
        ASSERT_TRUE(client.ClientJoin("10.0.0.1", 5010));
        // The server is set to the current version so that the white board and score senders,
        // which are gated by version, send rather than drop.
        snprintf(client.m_serverVersion, sizeof(client.m_serverVersion), "%s", APP_VERSION);
        c.send(client);
        client.AdvanceSender();
        ASSERT_EQ(sent.size(), 1u);
        std::unique_ptr<Directory> letter = Parse(sent[0]);
        ASSERT_NE(letter, nullptr);
        EXPECT_STREQ(letter->m_name, NET_KORVEX_MESSAGE);
        EXPECT_EQ(Command(letter.get()), c.code);

        // Every letter also gets the command string and the last-sequence int. Only game commands
        // add the command id, so chat and sync letters must not have one.
        std::map<std::string, int> expected = c.keys;
        expected[NET_KORVEX_COMMAND] = S;
        expected[NET_KORVEX_LASTSEQID] = I;
        if (c.gameCommand) expected[NET_KORVEX_COMMANDID] = I;
        std::map<std::string, int> actual;
        // Comparing maps makes an extra or missing key fail as well as a wrong type; a name stored
        // twice would collapse to its last type.
        for (int i = 0; i < letter->m_dataItems.Size(); ++i) {
            if (!letter->m_dataItems.ValidIndex(i)) continue;
            const DirectoryData *item = letter->m_dataItems.GetData(i);
            actual[item->m_name] = item->m_type;
        }
        EXPECT_EQ(actual, expected);
        // A letter fresh from the sender carries no nested letters.
        EXPECT_EQ(CountSubLetters(letter.get()), 0);
    }
}

TEST(Letters, WhiteBoardAndScoreGoOnlyToServersThatKnowThem)
{
    struct Case { const char *serverVersion; size_t whiteBoards, scores; };
    // The counts add up over the two flushes: for "1.3" the white board goes (1) and the score
    // doesn't, so the total stays 1. For "1.0" neither is sent, and for "1.51" both are.
    const Case cases[] = { { "1.0", 0, 0 }, { "1.3", 1, 0 }, { "1.51", 1, 1 } };
    for (const Case &c : cases) {
        std::vector<std::string> sent;
        ClientToServer client;
        client.SetSendHook([&](const char *data, int length) { sent.emplace_back(data, (size_t)length); });
        ASSERT_TRUE(client.ClientJoin("10.0.0.1", 5010));
        snprintf(client.m_serverVersion, sizeof(client.m_serverVersion), "%s", c.serverVersion);
        client.RequestWhiteBoard(1, 0, 1, Fixed(1), Fixed(2), Fixed(3), Fixed(4));
        client.AdvanceSender();
        EXPECT_EQ(sent.size(), c.whiteBoards) << c.serverVersion;
        client.SendTeamScore(1, 10);
        client.AdvanceSender();
        EXPECT_EQ(sent.size(), c.whiteBoards + c.scores) << c.serverVersion;
    }
}
