/*
 * Tests the store that keeps one rejoin token per server as lines of address:port,token in a text
 * file, and the client that uses it. Parse is checked as the gate on outside input: the form of
 * each line, repeated servers, a line cut off at the end of the file, and the entry limit. The
 * fixture gives each test a store on a file in a nested folder inside a temporary directory. The
 * tests then cover Keep and Find, the file's permissions and size limit, and a ClientToServer that
 * keeps the token from the server's client-id answer and, once restarted, sends it in its join
 * only to that same server and port.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "network/client_to_server.h"
#include "network/letters.h"
#include "network/rejoin_tokens.h"
#include "source/network/net_harness.h"
#include "test_support.h"

namespace {

std::string Slurp(const std::string &path)
{
    // The whole file as bytes; a file that cannot be opened gives an empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void Write(const std::string &path, const std::string &text)
{
    // Truncates the file and writes the text as it is, to plant content the store did not write.
    std::ofstream file(path, std::ios::binary);
    file << text;
}

// The file is outside input: only lines that name a server and a token of
// the expected form are taken, whatever else it holds.
TEST(RejoinTokenFile, OnlyWellFormedLinesAreRead)
{
    struct Case { const char *line; bool taken; };
    // An address and a token one character over their limits, so only their length can make those
    // two lines fail.
    const std::string longAddress(REJOIN_TOKEN_ADDRESS_LENGTH + 1, 'a');
    const std::string longToken(REJOIN_TOKEN_LENGTH + 1, 'f');
    const std::string addressLine = longAddress + ":5010,abc";
    const std::string tokenLine = "127.0.0.2:5010," + longToken;
    // A trailing \r is tolerated, and host names with dots and dashes count as addresses. Lines
    // are rejected for a missing or extra part, port 0 or a port above 65535, non-digits in the
    // port, an empty address or token, a space, a second comma, or a % in the token.
    const Case cases[] = {
        { "127.0.0.2:5010,0123abcd", true },
        { "host-name.example:65535,AbC9\r", true },
        { "127.0.0.2:5010", false },
        { "127.0.0.2,0123", false },
        { "127.0.0.2:0,0123", false },
        { "127.0.0.2:65536,0123", false },
        { "127.0.0.2:123456,0123", false },
        { "127.0.0.2:50x0,0123", false },
        { "127.0.0.2:5010,", false },
        { ":5010,0123", false },
        { "127.0.0.2:5010,01,23", false },
        { "127.0.0.2:5010,01 23", false },
        { "127 0.0.2:5010,0123", false },
        { "127.0.0.2:5010,01%s", false },
        { addressLine.c_str(), false },
        { tokenLine.c_str(), false },
    };
    for (const Case &c : cases) {
        // Each line gets its newline appended, so a rejection comes from its content and not from
        // a missing end of line.
        const std::vector<RejoinTokenEntry> entries = RejoinTokenStore::Parse(std::string(c.line) + "\n");
        EXPECT_EQ(entries.size(), c.taken ? 1u : 0u) << c.line;
    }

    // A line cut off by the end of the file is left out; a server named
    // twice counts once, the first time; never more than the limit.
    std::string text = "127.0.0.2:5010,first\n127.0.0.2:5010,second\n";
    for (int i = 0; i < REJOIN_TOKENS_MAX + 5; ++i) text += "127.0.1." + std::to_string(i) + ":5010,t" + std::to_string(i) + "\n";
    text += "127.0.0.9:5010,cut";
    const std::vector<RejoinTokenEntry> entries = RejoinTokenStore::Parse(text);
    ASSERT_EQ(entries.size(), (size_t)REJOIN_TOKENS_MAX);
    EXPECT_EQ(entries[0].m_token, "first");
    EXPECT_EQ(entries[0].m_port, 5010);
    EXPECT_EQ(entries[1].m_address, "127.0.1.0");
}

class RejoinTokenStoreTest : public ::testing::Test
{
protected:
    // Members are initialised in the order they are declared: the directory exists before the path
    // is built, and the path before the store receives it.
    TempDir m_dir;
    std::string m_path = m_dir.File("deep/folder/" REJOIN_TOKENS_FILE);
    RejoinTokenStore m_store{ m_path };
};

TEST_F(RejoinTokenStoreTest, KeptTokensReadBackNewestFirstAndOnlyTheUserReadsThem)
{
    // Keep runs with umask 0, so the 0600 mode seen afterwards comes from the store itself and not
    // from a restrictive mask.
    const mode_t oldMask = umask(0);
    EXPECT_TRUE(m_store.Keep("127.0.0.2", 5010, "aaaa"));
    EXPECT_TRUE(m_store.Keep("127.0.0.3", 5010, "bbbb"));
    // Keeping a token for a server already in the file replaces its token and moves that server to
    // the front, newest first.
    EXPECT_TRUE(m_store.Keep("127.0.0.2", 5010, "cccc"));
    umask(oldMask);

    struct stat info;
    ASSERT_EQ(stat(m_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(stat((m_path + ".tmp").c_str(), &info), 0) << "the temporary file is renamed";
    EXPECT_EQ(Slurp(m_path), "127.0.0.2:5010,cccc\n127.0.0.3:5010,bbbb\n");

    struct Case { const char *address; int port; const char *token; };
    const Case cases[] = { { "127.0.0.2", 5010, "cccc" }, { "127.0.0.3", 5010, "bbbb" },
                           { "127.0.0.2", 5011, nullptr }, { "127.0.0.4", 5010, nullptr } };
    for (const Case &c : cases) {
        // An empty buffer, so a successful Find must be the one that wrote the token.
        char token[CLIENT_TOKEN_SIZE] = "";
        EXPECT_EQ(m_store.Find(c.address, c.port, token, sizeof(token)), c.token != nullptr) << c.address << ":" << c.port;
        if (c.token) {
            EXPECT_STREQ(token, c.token);
        }
    }

    // What a line cannot hold is not kept, and the file stays as it was.
    EXPECT_FALSE(m_store.Keep("127.0.0.5", 5010, "to\nken"));
    // A comma in the address and port 0 are refused just as a newline in the token is.
    EXPECT_FALSE(m_store.Keep("127.0.0.5,x", 5010, "token"));
    EXPECT_FALSE(m_store.Keep("127.0.0.5", 0, "token"));
    EXPECT_EQ(Slurp(m_path), "127.0.0.2:5010,cccc\n127.0.0.3:5010,bbbb\n");

    // Ten servers at most: the oldest goes.
    for (int i = 0; i < REJOIN_TOKENS_MAX; ++i) EXPECT_TRUE(m_store.Keep("127.0.1.1", 6000 + i, "dddd"));
    char token[CLIENT_TOKEN_SIZE];
    EXPECT_FALSE(m_store.Find("127.0.0.3", 5010, token, sizeof(token)));
    EXPECT_TRUE(m_store.Find("127.0.1.1", 6000, token, sizeof(token)));
}

TEST_F(RejoinTokenStoreTest, AHugeOrBrokenFileIsReadOnlyAsFarAsTheLimit)
{
    EXPECT_TRUE(m_store.Keep("127.0.0.2", 5010, "aaaa"));
    // A good line beyond the limit is never reached; junk before it is
    // skipped; a token too long for the caller's buffer is not cut.
    std::string text(REJOIN_TOKENS_FILE_LIMIT, '\n');
    text.replace(0, 12, "\x01\xff junk \0\0\n", 12);
    text += "127.0.0.3:5010,late\n";
    Write(m_path, "127.0.0.4:5010,0123456789\n" + text);
    char token[CLIENT_TOKEN_SIZE];
    EXPECT_FALSE(m_store.Find("127.0.0.3", 5010, token, sizeof(token)));
    char small[4];
    // A 4-byte buffer cannot hold the 10-digit token and its terminator, so Find fails rather than
    // cutting the token; the full-size buffer receives it.
    EXPECT_FALSE(m_store.Find("127.0.0.4", 5010, small, sizeof(small)));
    EXPECT_TRUE(m_store.Find("127.0.0.4", 5010, token, sizeof(token)));
    EXPECT_STREQ(token, "0123456789");

    // No file at all is no token.
    std::remove(m_path.c_str());
    EXPECT_FALSE(m_store.Find("127.0.0.4", 5010, token, sizeof(token)));
}

// The client keeps what its server issued and, started anew, shows it again
// to the same server and to no other.
TEST_F(RejoinTokenStoreTest, ARestartedClientShowsItsServersTokenAgain)
{
    LogCapture log;
    // The fake clock and the send hook stand in for time and the socket, so every datagram the
    // client sends is captured in sent.
    FakeNow() = 100.0;
    std::vector<std::string> sent;
    {
        ClientToServer client;
        client.SetRejoinTokenStore(&m_store);
        client.SetClock(&FakeClock);
        client.SetSendHook([&sent](const char *data, int length) { sent.emplace_back(data, (size_t)length); });
        ASSERT_TRUE(client.ClientJoin("127.0.0.2", 5010));
        Directory *answer = Letter(NET_KORVEX_CLIENT_ID);
        answer->CreateData(NET_KORVEX_SEQID, -1);
        answer->CreateData(NET_KORVEX_SENDERID, 3);
        answer->CreateData(NET_KORVEX_REJOINTOKEN, "0123abcd");
        client.ReceiveLetter(answer, Address("127.0.0.2"), htons(5010));
        // The queued answer is taken and freed, and the client goes out of scope before the file
        // is read.
        delete client.GetNextLetter();
    }
    // The file holds exactly one line for the issuing server.
    EXPECT_EQ(Slurp(m_path), "127.0.0.2:5010,0123abcd\n");

    struct Case { const char *server; int port; const char *token; };
    const Case cases[] = { { "127.0.0.2", 5010, "0123abcd" }, { "127.0.0.2", 5011, nullptr }, { "127.0.0.9", 5010, nullptr } };
    for (const Case &c : cases) {
        ClientToServer restarted;
        restarted.SetRejoinTokenStore(&m_store);
        restarted.SetClock(&FakeClock);
        sent.clear();
        restarted.SetSendHook([&sent](const char *data, int length) { sent.emplace_back(data, (size_t)length); });
        // A restarted client joins and advances once, and exactly one datagram, the join, is
        // expected. It carries the token only for the server and port that issued it.
        ASSERT_TRUE(restarted.ClientJoin(c.server, c.port));
        restarted.Advance();
        ASSERT_EQ(sent.size(), 1u) << c.server << ":" << c.port;
        std::unique_ptr<Directory> join = Parse(sent[0]);
        ASSERT_NE(join, nullptr);
        EXPECT_EQ(Command(join.get()), NET_KORVEX_CLIENT_JOIN);
        const char *token = nullptr;
        EXPECT_EQ(LetterString(join.get(), NET_KORVEX_REJOINTOKEN, &token), c.token != nullptr) << c.server << ":" << c.port;
        if (c.token && token) {
            EXPECT_STREQ(token, c.token);
        }
    }
}

}  // namespace
