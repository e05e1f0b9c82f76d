// Feeds arbitrary datagrams to the metaserver client's intake, from the
// metaserver and from strangers. Whatever arrives, nothing but the
// metaserver puts games into the internet list or answers data requests,
// strangers' announcements cannot grow the list past its caps, and the
// server TTL never falls below its floor.
//
// Input: datagrams (see letter_stream.h); the sender byte's low bit picks
// the metaserver's own address and port or a stranger (another port of the
// same machine when bit 1 is set, else another machine), and its top bits
// move the clock on by up to seven seconds.

#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_failure.h"
#include "letter_stream.h"
#include "metaserver/metaserver.h"
#include "misc/debug_utils.h"
#include "zorbin/directory.h"
#include "zorbin/llist.h"

namespace {

double s_now = 1000.0;

double Clock()
{
    return s_now;
}

struct sockaddr_in Address(uint32_t host, uint16_t port)
{
    struct sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(host);
    address.sin_port = htons(port);
    return address;
}

const uint32_t SERVICE_HOST = 0xc0000201;   // 192.0.2.1
const uint16_t SERVICE_PORT = 5008;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SetLogFile("/dev/null");
    MetaServer_SetClock(&Clock);
    struct sockaddr_in service = Address(SERVICE_HOST, SERVICE_PORT);
    MetaServer_SetServiceAddressForTest(&service);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    s_now = 1000.0;
    MetaServer_ClearServerList();
    MetaServer_ClearDataCache();
    MetaServer_RequestData("MOTD");

    bool fromService = false;
    ForEachDatagram(data, size, [&](int sender, const char *bytes, int length) {
        s_now += (double)((sender >> 5) & 7);
        struct sockaddr_in from;
        if (sender & 1) {
            from = Address(SERVICE_HOST, SERVICE_PORT);
            fromService = true;
        } else if (sender & 2) {
            from = Address(SERVICE_HOST, (uint16_t)(SERVICE_PORT + 1 + (sender >> 2)));
        } else {
            from = Address(0x0a000000u + (uint32_t)sender, 5010);
        }
        MetaServer_ReceiveDatagram(bytes, length, from);

        if (!fromService) {
            if (MetaServer_GetNumServers(true, false) != 0) Fail("a stranger put a game into the internet list");
            Directory *motd = MetaServer_RequestData("MOTD");
            if (motd) Fail("a stranger answered a data request");
        }
        if (MetaServer_GetNumServers(true, true) > METASERVER_MAX_SERVERS) Fail("the server list outgrew its cap");
        if (MetaServer_GetServerTTL() < 10) Fail("the server TTL fell below 10 s");
    });

    LList<Directory *> *list = MetaServer_GetServerList(true, true, -1);
    for (int i = 0; i < list->Size(); ++i) {
        Directory *record = list->GetData(i);
        // Every listed record can be sent on again.
        int length = 0;
        delete[] record->WriteToBuffer(&length);
        delete record;
    }
    delete list;
    delete MetaServer_RequestData("MOTD");
    // The cache's records would outlive the lists' nodes at exit.
    MetaServer_ClearServerList();
    MetaServer_ClearDataCache();
    return 0;
}
