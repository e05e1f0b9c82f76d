// Feeds arbitrary matchmaker datagrams to a watched listener, from the
// service and from strangers. Whatever arrives, only the service can tell
// the listener its public address, a known address never changes, relayed
// connection requests are answered only at the rate limit and only to a
// numeric address with a real port.
//
// Input: datagrams (see letter_stream.h); the sender byte's low bit picks
// the service or a stranger, and its top bits move the clock on by up to
// three seconds.

#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_failure.h"
#include "letter_stream.h"
#include "metaserver/matchmaker.h"
#include "misc/debug_utils.h"
#include "netlib/net_socket_listener.h"
#include "zorbin/directory.h"

namespace {

double s_now = 100.0;
int s_answers = 0;
double s_windowStart = -1.0;
NetSocketListener *s_listener = nullptr;
std::string s_knownIp;
int s_knownPort = -1;

double Clock()
{
    return s_now;
}

void Answer(const struct sockaddr_in &to, const char *, int)
{
    if (to.sin_port == 0) Fail("an answer went to port 0");
    if (s_windowStart < 0.0 || s_now - s_windowStart >= 1.0) {
        s_windowStart = s_now;
        s_answers = 0;
    }
    if (++s_answers > MATCHMAKER_MAX_RELAYS_PER_SECOND) Fail("relayed requests answered past the limit");
}

const uint16_t SERVICE_PORT = 5008;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SetLogFile("/dev/null");
    MatchMaker_SetClock(&Clock);
    MatchMaker_SetSendHook(&Answer);
    // The identity thread asks port 9 of this machine, where nobody answers,
    // once an hour.
    MatchMaker_SetIdentityPeriod(3600 * 1000);
    MatchMaker_SetMatchMakerAddress("127.0.0.1", SERVICE_PORT);
    s_listener = new NetSocketListener(0);
    if (s_listener->BindPort() != 0) Fail("no socket to watch");
    MatchMaker_StartRequestingIdentity(s_listener);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ForEachDatagram(data, size, [&](int sender, const char *bytes, int length) {
        s_now += (double)((sender >> 6) & 3);
        struct sockaddr_in from;
        memset(&from, 0, sizeof(from));
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        from.sin_port = htons((sender & 1) ? SERVICE_PORT : (uint16_t)(SERVICE_PORT + 1));
        if (!(sender & 1) && (sender & 2)) from.sin_addr.s_addr = htonl(0x0a000001);
        const bool fromService = (sender & 1) != 0;

        Directory *message = new Directory();
        if (message->ReadFromBuffer(bytes, length)) MatchMaker_ReceiveMessage(s_listener, message, from);
        delete message;

        char ip[64];
        int port = -1;
        const bool known = MatchMaker_GetIdentity(s_listener, ip, sizeof(ip), &port);
        if (known && s_knownPort == -1) {
            if (!fromService) Fail("a stranger told the listener its address");
            s_knownIp = ip;
            s_knownPort = port;
        } else if (known && (s_knownIp != ip || s_knownPort != port)) {
            Fail("a known public address changed");
        }
    });
    return 0;
}
