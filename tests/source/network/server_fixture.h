#ifndef _included_server_fixture_h
#define _included_server_fixture_h

// A server without sockets: letters are handed to it as its receive thread
// would, its clock is the test's, and what it sends is collected per
// receiver. The world harness gives it a game (options, password) and a
// world.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "misc/app_version.h"
#include "network/letters.h"
#include "network/server.h"
#include "source/network/net_harness.h"
#include "source/world/world_harness.h"

struct SentDatagram
{
    int clientId;
    std::string bytes;
};

class ServerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeNow() = 100.0;
        NewServer();
    }

    // A fresh server, for tables whose rows each need one.
    void NewServer()
    {
        m_sent.clear();
        m_server.reset(new Server());
        m_server->SetClock(&FakeClock);
        m_server->SetSendHook([this](int clientId, const char *data, int length) {
            m_sent.push_back({ clientId, std::string(data, (size_t)length) });
        });
    }

    void From(int port, Directory *letter, const char *ip = "10.0.0.5")
    {
        m_server->ReceiveLetter(letter, ip, port);
    }

    // The letter's bytes as they arrive on the wire; the letter is deleted.
    static std::string Datagram(Directory *letter)
    {
        int length = 0;
        char *bytes = letter->WriteToBuffer(&length);
        std::string kept(bytes, (size_t)length);
        delete[] bytes;
        delete letter;
        return kept;
    }

    Directory *JoinRequest(const char *password = nullptr, const char *version = APP_VERSION)
    {
        Directory *letter = Letter(NET_KORVEX_CLIENT_JOIN);
        if (version) letter->CreateData("di", version);
        letter->CreateData("sp", APP_PLATFORM);
        if (password) letter->CreateData("dt", password);
        return letter;
    }

    // A client's sync value of one update, acknowledging the history up to
    // ack.
    Directory *SyncReport(int id, char value, int ack)
    {
        Directory *letter = Letter(NET_KORVEX_SYNC);
        letter->CreateData("z", id);
        letter->CreateData("v", value);
        letter->CreateData(NET_KORVEX_LASTSEQID, ack);
        return letter;
    }

    // A player's request for a team of its own.
    Directory *TeamRequest()
    {
        Directory *letter = Letter(NET_KORVEX_REQUEST_TEAM);
        letter->CreateData("dg", 1);
        return letter;
    }

    // Joins from that port and runs the tick that admits it; its id, or -1.
    int Join(int port, const char *password = nullptr, bool host = false)
    {
        Directory *letter = JoinRequest(password);
        if (host) letter->CreateData(NET_KORVEX_HOSTKEY, m_server->GetHostKey());
        From(port, letter);
        m_server->Advance();
        return m_server->GetClientId("10.0.0.5", port);
    }

    Directory *GameCommand(const char *code, int commandId = -1)
    {
        Directory *letter = Letter(code);
        letter->CreateData("db", (char)0);
        if (commandId >= 0) letter->CreateData(NET_KORVEX_COMMANDID, commandId);
        return letter;
    }

    const Directory *History(int id) { return m_server->m_history.GetData(id)->m_data; }
    const Directory *LastUpdate() { return History(m_server->m_sequenceId - 1); }

    // The codes of the history from id on, as "code" or "code:sd".
    std::vector<std::string> HistoryCodes(int from)
    {
        std::vector<std::string> codes;
        for (int id = from; id < m_server->m_sequenceId; ++id) {
            const Directory *letter = History(id);
            std::string code = ::Command(letter);
            int subject = -1;
            if (code != NET_KORVEX_UPDATE && LetterInt(letter, NET_KORVEX_SENDERID, &subject)) {
                code += ":" + std::to_string(subject);
            }
            codes.push_back(code);
        }
        return codes;
    }

    // Every command of every update from id on, as "code:sender".
    std::vector<std::string> UpdateCommands(int from)
    {
        std::vector<std::string> commands;
        for (int id = from; id < m_server->m_sequenceId; ++id) {
            const Directory *letter = History(id);
            if (::Command(letter) != NET_KORVEX_UPDATE) continue;
            for (const std::string &command : CommandsOf(letter)) commands.push_back(command);
        }
        return commands;
    }

    std::vector<std::unique_ptr<Directory>> SentTo(int clientId)
    {
        std::vector<std::unique_ptr<Directory>> letters;
        for (const SentDatagram &sent : m_sent) {
            if (sent.clientId == clientId) letters.push_back(Parse(sent.bytes));
        }
        return letters;
    }

    // The disconnect reasons sent to receivers that are not connected.
    std::vector<int> DisconnectsToOthers()
    {
        std::vector<int> reasons;
        for (const SentDatagram &sent : m_sent) {
            std::unique_ptr<Directory> letter = Parse(sent.bytes);
            if (::Command(letter.get()) == NET_KORVEX_DISCONNECT && !m_server->GetClient(sent.clientId)) {
                reasons.push_back(IntOf(letter.get(), NET_KORVEX_DISCONNECT));
            }
        }
        return reasons;
    }

    // Adds count updates to the history, each with one command when full.
    void FillHistory(int count, bool full)
    {
        for (int i = 0; i < count; ++i) {
            Directory *update = Letter(NET_KORVEX_UPDATE);
            if (full) update->AddDirectory(Letter("cp"));
            m_server->AddToHistory(update);
        }
    }

    LogCapture m_log;
    WorldHarness m_harness;
    std::unique_ptr<Server> m_server;
    std::vector<SentDatagram> m_sent;
};

#endif
