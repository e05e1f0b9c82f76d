// Feeds arbitrary datagrams, from players in the game and from strangers, to
// the server's intake and runs its tick. Whatever arrives, no datagram it
// sends may exceed the limit, every command in an update must name an
// admitted sender, only the host may change options or remove teams, and
// strangers must not grow the server's records.
//
// Input: datagrams (see letter_stream.h); the sender byte picks one of
// eight ports, of which the first three belong to the host, a player and a
// spectator.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_failure.h"
#include "letter_stream.h"
#include "misc/app_version.h"
#include "misc/debug_utils.h"
#include "netlib/net_socket_listener.h"
#include "network/letters.h"
#include "network/server.h"
#include "zorbin/directory.h"

namespace {

double s_now = 100.0;

double Clock()
{
    return s_now;
}

void Deliver(Server &server, int port, Directory *letter)
{
    int length = 0;
    char *bytes = letter->WriteToBuffer(&length);
    server.ReceiveDatagram(bytes, length, false, "10.0.0.5", port);
    delete[] bytes;
    delete letter;
}

Directory *JoinRequest(const char *hostKey)
{
    Directory *letter = new Directory();
    letter->SetName(NET_KORVEX_MESSAGE);
    letter->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_CLIENT_JOIN);
    letter->CreateData("di", APP_VERSION);
    if (hostKey) letter->CreateData(NET_KORVEX_HOSTKEY, hostKey);
    return letter;
}

void CheckSent(const char *data, int length)
{
    if (length > NET_MAX_DATAGRAM_SIZE) Fail("a datagram over the limit");
    Directory letter;
    if (!letter.ReadFromBuffer(data, length)) Fail("the server sent what does not parse");
    if (letter.HasData(NET_KORVEX_FROMIP) || letter.HasData(NET_KORVEX_FROMPORT)) Fail("a sender's address left the server");
}

void CheckHistory(Server &server, int hostId)
{
    for (int id = 0; id < server.m_history.Size(); ++id) {
        const Directory *letter = server.m_history.GetData(id)->m_data;
        if (!IsCommand(letter, NET_KORVEX_UPDATE)) continue;
        for (int i = 0; i < letter->m_subDirectories.Size(); ++i) {
            if (!letter->m_subDirectories.ValidIndex(i)) continue;
            const Directory *command = letter->m_subDirectories.GetData(i);
            int sender = -1;
            if (!LetterInt(command, NET_KORVEX_SENDERID, &sender) || sender < 0 || sender >= server.m_nextClientId) {
                Fail("a command without an admitted sender");
            }
            if (CountSubLetters(command) != 0) Fail("a command kept its sub-letters");
            const char *code = LetterCommand(command);
            if (code && (strcmp(code, NET_KORVEX_OPTION_CHANGE) == 0 || strcmp(code, NET_KORVEX_REMOVE_AI) == 0) &&
                sender != hostId) {
                Fail("a host's command from another client", code);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SetLogFile("/dev/null");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    s_now = 100.0;
    Server server;
    server.SetClock(&Clock);
    server.SetSendHook([](int, const char *bytes, int length) { CheckSent(bytes, length); });

    // The host, a player and a spectator are in before the input arrives.
    Deliver(server, 6000, JoinRequest(server.GetHostKey()));
    Deliver(server, 6001, JoinRequest(nullptr));
    Deliver(server, 6002, JoinRequest(nullptr));
    server.Advance();
    Directory *spectate = new Directory();
    spectate->SetName(NET_KORVEX_MESSAGE);
    spectate->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_REQUEST_SPECTATE);
    Deliver(server, 6002, spectate);
    server.Advance();
    const int hostId = server.GetHostClientId();
    if (hostId != 0) Fail("the host was not recognised");

    int delivered = 0;
    ForEachDatagram(data, size, [&](int sender, const char *bytes, int length) {
        server.ReceiveDatagram(bytes, length, false, sender & 0x80 ? "10.0.0.9" : "10.0.0.5", 6000 + (sender & 7));
        if (++delivered % 8 == 0) {
            s_now += 0.1;
            server.Advance();
        }
    });
    s_now += 0.1;
    server.Advance();
    s_now += 4.0;
    server.Advance();

    CheckHistory(server, hostId);
    if (server.m_disconnectedClients.NumUsed() > 32 + server.m_nextClientId) Fail("refused senders grew the records");
    return 0;
}
