// Feeds arbitrary datagrams to a connected client's intake and takes its
// letters as the main loop does. Whatever arrives, letters come out in
// sequence (or out of band), the acknowledgement never falls, and nothing
// from another sender gets in.
//
// Input: datagrams (see letter_stream.h); the sender byte's low bits pick
// the server, another port of its machine or another machine, and its top
// bit marks the datagram as cut.

#include <climits>
#include <cstddef>
#include <cstdint>

#include <arpa/inet.h>

#include "fuzz_failure.h"
#include "letter_stream.h"
#include "misc/debug_utils.h"
#include "network/client_to_server.h"
#include "network/letters.h"
#include "zorbin/directory.h"

namespace {

double s_now = 100.0;

double Clock()
{
    return s_now;
}

// The main loop's part: at most this many letters per datagram, so that a
// run of empty updates as long as the server may claim stays cheap here.
const int MAX_TAKEN = 2000;

void TakeLetters(ClientToServer &client)
{
    for (int taken = 0; taken < MAX_TAKEN; ++taken) {
        Directory *letter = client.GetNextLetter();
        if (!letter) return;
        int id = -2;
        if (!LetterInt(letter, NET_KORVEX_SEQID, &id)) Fail("a letter without a sequence id came out");
        if (id != -1) {
            if (id != client.GetLastProcessedSeqId() + 1) Fail("a letter out of sequence came out");
            client.SetLastProcessedSeqId(id);
            int run = 0;
            if (IsCommand(letter, NET_KORVEX_UPDATE) && CountSubLetters(letter) == 0 &&
                LetterInt(letter, NET_KORVEX_NUMEMPTYUPDATES, &run) && run >= 2 && id < INT_MAX) {
                Directory *rest = new Directory(*letter);
                rest->CreateData(NET_KORVEX_SEQID, id + 1);
                rest->CreateData(NET_KORVEX_NUMEMPTYUPDATES, run - 1);
                client.PutLetterAtHead(rest);
            }
        }
        delete letter;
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
    ClientToServer client;
    client.SetClock(&Clock);
    client.SetSendHook([](const char *, int length) {
        if (length > 10240) Fail("the client sent a datagram over the limit");
    });
    client.ClientJoin("10.0.0.1", 5010);
    client.m_connectionState = 3;
    client.m_clientId = 1;
    client.SetLastProcessedSeqId(-1);

    struct in_addr server, neighbour;
    inet_pton(AF_INET, "10.0.0.1", &server);
    inet_pton(AF_INET, "10.0.0.2", &neighbour);

    int acknowledged = client.GetLastValidSequenceId();
    ForEachDatagram(data, size, [&](int sender, const char *bytes, int length) {
        const int which = sender & 3;
        const uint32_t address = which == 3 ? neighbour.s_addr : server.s_addr;
        const uint16_t port = htons(which == 2 ? 5011 : 5010);
        const int inboxBefore = client.CountInbox();
        client.ReceiveDatagram(bytes, length, (sender & 0x80) != 0, address, port);
        if ((which >= 2 || (sender & 0x80)) && client.CountInbox() != inboxBefore) {
            Fail("a datagram from another sender, or a cut one, got in");
        }
        if (client.GetLastValidSequenceId() < acknowledged) Fail("the acknowledgement fell");
        acknowledged = client.GetLastValidSequenceId();
        TakeLetters(client);
        s_now += 0.05;
        client.Advance();
        client.CountSequenceGaps();
        client.GetEstimatedLatency();
    });
    return 0;
}
