// The tests' own metaserver and matchmaker service, on one UDP port.
//
//   korvex_metaserver_service [--port P] [--data FILE] [--ttl SECONDS]
//
// It prints "port <P>" once bound (P 0 lets the system choose) and serves
// until killed:
// - "m" "ma": a registration, kept for the TTL under the sender's address
//   and the record's "db"; listed as "da"/"db".
// - "m" "mb": every live registration, one "mc" each; with more than one,
//   the second and later ones travel in one "mg" bundle.
// - "m" "mh": the "mc" of the game at "da":"db", when registered.
// - "m" "mf": the data item "DataType" from the data file.
// - "match" "aa": "ab" with the sender's address; the sender is remembered
//   as a listening socket.
// - "match" "ac": relayed to "ah":"ai" with the joiner's "da"/"db", when
//   that address has asked "aa" before.
//
// The data file holds lines "<name> <text>": each name is a data item whose
// one string item of the same name is the text; the line "DataTTL <n>"
// sets the TTL every answer carries (default -1) and "ServerTTL <n>" is an
// item like any other.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zorbin/directory.h"

namespace {

struct Registration
{
    std::string ip;
    int port;
    double seen;
    Directory *record;
};

int s_socket = -1;
std::map<std::string, std::string> s_items;
int s_dataTtl = -1;
double s_ttl = 60.0;
std::vector<Registration> s_registrations;
std::set<std::string> s_listeners;

double Now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + ts.tv_nsec / 1e9;
}

std::string Address(const struct sockaddr_in &from)
{
    char ip[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &from.sin_addr, ip, sizeof(ip));
    return ip;
}

void Send(const Directory &message, const struct sockaddr_in &to)
{
    int length = 0;
    char *bytes = message.WriteToBuffer(&length);
    sendto(s_socket, bytes, (size_t)length, 0, (const struct sockaddr *)&to, sizeof(to));
    delete[] bytes;
}

bool Resolve(const std::string &ip, int port, struct sockaddr_in *out)
{
    memset(out, 0, sizeof(*out));
    out->sin_family = AF_INET;
    out->sin_port = htons((uint16_t)port);
    return inet_pton(AF_INET, ip.c_str(), &out->sin_addr) == 1 && port > 0 && port < 65536;
}

void LoadData(const char *path)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const size_t space = line.find(' ');
        if (line.empty() || line[0] == '#' || space == std::string::npos) continue;
        const std::string name = line.substr(0, space);
        const std::string text = line.substr(space + 1);
        if (name == "DataTTL") s_dataTtl = atoi(text.c_str());
        else s_items[name] = text;
    }
}

Directory *Listing(const Registration &entry)
{
    Directory *message = new Directory(*entry.record);
    message->SetName("m");
    message->CreateData("c", "mc");
    message->CreateData("da", entry.ip.c_str());
    message->CreateData("db", entry.port);
    return message;
}

void Expire()
{
    const double now = Now();
    for (size_t i = 0; i < s_registrations.size();) {
        if (now - s_registrations[i].seen > s_ttl) {
            delete s_registrations[i].record;
            s_registrations.erase(s_registrations.begin() + (long)i);
        } else {
            ++i;
        }
    }
}

void HandleMeta(const Directory &message, const struct sockaddr_in &from)
{
    const std::string command = message.GetDataString("c");
    if (command == "ma") {
        const std::string ip = Address(from);
        const int port = message.GetDataInt("db");
        for (Registration &entry : s_registrations) {
            if (entry.ip == ip && entry.port == port) {
                delete entry.record;
                entry.record = new Directory(message);
                entry.seen = Now();
                return;
            }
        }
        s_registrations.push_back({ ip, port, Now(), new Directory(message) });
    } else if (command == "mb") {
        Expire();
        Directory bundle;
        bundle.SetName("m");
        bundle.CreateData("c", "mg");
        int parts = 0;
        for (size_t i = 0; i < s_registrations.size(); ++i) {
            Directory *listing = Listing(s_registrations[i]);
            if (i == 0) {
                Send(*listing, from);
            } else {
                int length = 0;
                char *bytes = listing->WriteToBuffer(&length);
                char name[16];
                snprintf(name, sizeof(name), "%d", parts++);
                bundle.CreateData(name, bytes, length);
                delete[] bytes;
            }
            delete listing;
        }
        if (parts > 0) Send(bundle, from);
    } else if (command == "mh") {
        Expire();
        for (const Registration &entry : s_registrations) {
            if (entry.ip == message.GetDataString("da") && entry.port == message.GetDataInt("db")) {
                Directory *listing = Listing(entry);
                Send(*listing, from);
                delete listing;
            }
        }
    } else if (command == "mf") {
        const std::string name = message.GetDataString("DataType");
        auto found = s_items.find(name);
        if (found == s_items.end()) return;
        Directory reply;
        reply.SetName("m");
        reply.CreateData("c", "mf");
        reply.CreateData("DataType", name.c_str());
        reply.CreateData("DataTTL", s_dataTtl);
        reply.CreateData(name.c_str(), found->second.c_str());
        Send(reply, from);
    }
}

void HandleMatch(const Directory &message, const struct sockaddr_in &from)
{
    const std::string command = message.GetDataString("c");
    if (command == "aa") {
        s_listeners.insert(Address(from) + ":" + std::to_string(ntohs(from.sin_port)));
        Directory reply;
        reply.SetName("match");
        reply.CreateData("c", "ab");
        reply.CreateData("ae", message.GetDataInt("ae"));
        reply.CreateData("af", Address(from).c_str());
        reply.CreateData("ag", (int)ntohs(from.sin_port));
        Send(reply, from);
    } else if (command == "ac") {
        const std::string target = std::string(message.GetDataString("ah")) + ":" +
                                   std::to_string(message.GetDataInt("ai"));
        struct sockaddr_in to;
        if (!s_listeners.count(target) || !Resolve(message.GetDataString("ah"), message.GetDataInt("ai"), &to)) return;
        Directory relay;
        relay.SetName("match");
        relay.CreateData("c", "ac");
        relay.CreateData("da", message.GetDataString("da"));
        relay.CreateData("db", message.GetDataInt("db"));
        Send(relay, to);
    }
}

} // namespace

int main(int argc, char **argv)
{
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--port") == 0) port = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--data") == 0) LoadData(argv[i + 1]);
        else if (strcmp(argv[i], "--ttl") == 0) s_ttl = atof(argv[i + 1]);
    }
    s_socket = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons((uint16_t)port);
    if (s_socket < 0 || bind(s_socket, (struct sockaddr *)&address, sizeof(address)) != 0) {
        perror("bind");
        return 1;
    }
    socklen_t length = sizeof(address);
    getsockname(s_socket, (struct sockaddr *)&address, &length);
    printf("port %d\n", (int)ntohs(address.sin_port));
    fflush(stdout);

    static char buffer[65536];
    for (;;) {
        struct sockaddr_in from;
        socklen_t fromLength = sizeof(from);
        const ssize_t got = recvfrom(s_socket, buffer, sizeof(buffer), 0, (struct sockaddr *)&from, &fromLength);
        if (got <= 0) continue;
        Directory message;
        if (!message.ReadFromBuffer(buffer, (int)got) || !message.m_name) continue;
        if (strcmp(message.m_name, "m") == 0) HandleMeta(message, from);
        else if (strcmp(message.m_name, "match") == 0) HandleMatch(message, from);
    }
}
