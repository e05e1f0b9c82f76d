// The server's tick: the commands of the tick become one numbered update,
// each client is sent the part of the history it lacks, and the clients'
// sync values are compared.

#include "network/server.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/game_option.h"
#include "metaserver/matchmaker.h"
#include "misc/debug_utils.h"
#include "misc/profiler.h"
#include "netlib/net_lib.h"
#include "netlib/net_bad_datagrams.h"
#include "netlib/net_socket_listener.h"
#include "netlib/net_socket_session.h"
#include "network/command_limits.h"
#include "network/letters.h"
#include "world/profile_section.h"
#include "world/spectator.h"
#include "world/team.h"
#include "world/world.h"
#include "world_seams/app_seam.h"
#include "zorbin/directory.h"

// What the update letter itself takes besides its commands: its name, "c",
// "i", the "l" written as it leaves, a long sub-letter count, the marks and
// the trailing NUL (31 bytes), rounded up.
static const int UPDATE_OVERHEAD_BYTES = 40;
// What nesting an older update adds besides both letters' own bytes: the
// "l" item, the name "si" and a sub-letter count that may grow.
static const int NESTING_OVERHEAD_BYTES = 16;
// Letters waiting for the next tick; beyond this the receive thread drops
// what arrives (a client's lost letters come again). One source may fill
// only a part of it, so that a flood from one address leaves room for the
// letters of every other.
static const int MAX_INBOX_LETTERS = 4096;
static const int MAX_INBOX_LETTERS_PER_SOURCE = 512;
// The same in bytes received: a source sending the longest datagrams holds
// no more than some dozens of them, and all together a few megabytes.
static const int MAX_INBOX_BYTES = 4 * 1024 * 1024;
static const int MAX_INBOX_BYTES_PER_SOURCE = 256 * 1024;
// Ports cost a sender nothing: the letters of strangers (senders that are
// no admitted client) from one address, whatever their ports, fill only
// this part, so that flooding from thousands of ports leaves room for
// other addresses. A household's admitted players are not counted here.
static const int MAX_INBOX_LETTERS_PER_ADDRESS = 1024;
static const int MAX_INBOX_BYTES_PER_ADDRESS = 1024 * 1024;
// The part of the inbox only admitted clients' letters may take: strangers
// from many addresses together never crowd out a player's orders. A
// player sends a few letters a tick; this holds hundreds of players' ticks.
static const int INBOX_RESERVE_LETTERS = 1024;
static const int INBOX_RESERVE_BYTES = 1024 * 1024;

// Each client's share of the updates. Per tick its queue gives at most this
// many commands, bytes and chat lines: a player's burst of orders passes in
// a tick or two, and one client's flood costs the others nothing.
static const int COMMANDS_PER_TICK = 8;
static const int COMMAND_BYTES_PER_TICK = 1024;
static const int CHAT_LINES_PER_TICK = 1;
// The longest honest command (an option text of 255 characters with its
// keys) is some 350 bytes; a larger one is refused outright.
static const int MAX_COMMAND_BYTES = 1024;
// What may wait in one client's queue; beyond it commands are refused
// unmarked, so that an honest sender sends them again.
static const int MAX_QUEUED_COMMANDS = 64;
static const int MAX_QUEUED_BYTES = 16384;
// A refusing client is named in the log at most this often.
static const double DROP_LOG_SECONDS = 1.0;
static const double PUT_OFF_LOG_SECONDS = 10.0;

// The sync check names a client out of sync at most once per this time, and
// names it back in sync only after this many checked ids in a row agree:
// a client that alternates wrong and right values cannot make every peer
// write sync logs tick after tick.
static const double SYNC_NOTICE_SECONDS = 5.0;
static const int SYNC_AGREEING_RUN = 10;

static const double SILENCE_DROP_SECONDS = 20.0;
static const double EMPTY_RUN_SILENCE_SECONDS = 5.0;
static const float DISCONNECTED_EXPIRY_SECONDS = 3.0f;

namespace {

int ByteFormSize(const Directory *letter)
{
    int length = 0;
    char *bytes = letter->WriteToBuffer(&length);
    delete[] bytes;
    return length;
}

bool IsCommandCode(const char *command, const char *code)
{
    return strcmp(command, code) == 0;
}

// Cuts a string item to what a field of fieldSize bytes (with its NUL)
// holds.
void CutText(Directory *letter, const char *key, size_t fieldSize)
{
    const DirectoryData *item = letter->GetData(key);
    if (!item || item->m_type != DIRECTORY_TYPE_STRING || !item->m_string) return;
    if (strnlen(item->m_string, fieldSize) < fieldSize) return;
    const std::string kept(item->m_string, fieldSize - 1);
    letter->CreateData(key, kept.c_str());
}

// The address of dotted text, in network order; 0 for none.
uint32_t AddressOf(const char *ip)
{
    struct in_addr address;
    address.s_addr = 0;
    if (ip) inet_pton(AF_INET, ip, &address);
    return address.s_addr;
}

// The same source as the receive thread sees it: address and port.
uint64_t SourceKey(const char *ip, int port)
{
    return ((uint64_t)ntohl(AddressOf(ip)) << 16) | (uint16_t)port;
}

}  // namespace

// --- receiving ----------------------------------------------------------------------

void Server::ReceivePacket(NetPacket *packet)
{
    char ip[16];
    AddressText(packet->m_clientAddress, ip);
    ReceiveDatagram(packet->m_data, packet->m_length, packet->m_truncated, ip,
                    (int)ntohs(packet->m_clientAddress.sin_port));
    ++m_datagramsReceived;
}

void Server::CountReceived(int bytes)
{
    m_receiveWindowBytes += bytes;
    const double now = Now();
    if (now - m_receiveWindowStart > 5.0) {
        m_receiveRate = (float)m_receiveWindowBytes / 5.0f;
        m_receiveWindowBytes = 0;
        m_receiveWindowStart = now;
    }
}

void Server::ReceiveDatagram(const char *data, int length, bool truncated, const char *ip, int port)
{
    CountReceived(length + 32);
    // A letter that would find no room in its sender's share of the inbox
    // is not even parsed: under a flood the receive thread keeps up, and
    // the socket's buffer keeps room for everybody else's datagrams.
    const uint64_t source = SourceKey(ip, port);
    bool admitted = false;
    m_inboxMutex.Lock();
    const bool full = !InboxHasRoom(source, length, &admitted);
    m_inboxMutex.Unlock();
    if (full) {
        ++m_droppedLetters;
        return;
    }
    static const char *const BOGUS = "Server received bogus letter, discarded (10)\n";
    if (truncated) {
        m_badDatagrams.Report(BOGUS, ntohl(AddressOf(ip)), port, data, length, Now());
        return;
    }
    Directory *letter = new Directory();
    if (!letter->ParseBuffer(data, length, nullptr)) {
        m_badDatagrams.Report(BOGUS, ntohl(AddressOf(ip)), port, data, length, Now());
        delete letter;
        return;
    }
    ReceiveLetter(letter, ip, port, length);
}

void Server::ReceiveLetter(Directory *letter, const char *ip, int port, int bytes)
{
    if (!letter) return;
    // The sender's own claims of where it is are replaced, not trusted.
    letter->CreateData(NET_KORVEX_FROMIP, ip ? ip : "");
    letter->CreateData(NET_KORVEX_FROMPORT, port);
    if (letter->m_name && strcmp(letter->m_name, NET_KORVEX_MATCHMAKER) == 0) {
        struct sockaddr_in from;
        memset(&from, 0, sizeof(from));
        from.sin_family = AF_INET;
        from.sin_port = htons((uint16_t)port);
        if (!ip || inet_pton(AF_INET, ip, &from.sin_addr) != 1) from.sin_addr.s_addr = 0;
        MatchMaker_ReceiveMessage(m_listener, letter, from);
        delete letter;
        return;
    }
    const uint64_t source = SourceKey(ip, port);
    if (bytes < 0) bytes = 0;
    bool admitted = false;
    m_inboxMutex.Lock();
    if (!InboxHasRoom(source, bytes, &admitted)) {
        m_inboxMutex.Unlock();
        ++m_droppedLetters;
        delete letter;
        return;
    }
    InboxShare &waiting = m_inboxPerSource[source];
    ++waiting.letters;
    waiting.bytes += bytes;
    if (!admitted) {
        InboxShare &fromAddress = m_inboxPerStrangerAddress[(uint32_t)(source >> 16)];
        ++fromAddress.letters;
        fromAddress.bytes += bytes;
        ++m_inboxOfStrangers.letters;
        m_inboxOfStrangers.bytes += bytes;
    }
    m_inboxBytes += bytes;
    m_inbox.push_back({ letter, source, bytes, admitted });
    m_inboxMutex.Unlock();
}

bool Server::InboxHasRoom(uint64_t source, int bytes, bool *admitted)
{
    if ((int)m_inbox.size() >= MAX_INBOX_LETTERS || m_inboxBytes + bytes > MAX_INBOX_BYTES) return false;
    auto fromSource = m_inboxPerSource.find(source);
    if (fromSource != m_inboxPerSource.end() &&
        (fromSource->second.letters >= MAX_INBOX_LETTERS_PER_SOURCE ||
         fromSource->second.bytes + bytes > MAX_INBOX_BYTES_PER_SOURCE)) {
        return false;
    }
    *admitted = std::binary_search(m_admittedSources.begin(), m_admittedSources.end(), source);
    if (*admitted) return true;
    if (m_inboxOfStrangers.letters >= MAX_INBOX_LETTERS - INBOX_RESERVE_LETTERS ||
        m_inboxOfStrangers.bytes + bytes > MAX_INBOX_BYTES - INBOX_RESERVE_BYTES) {
        return false;
    }
    auto fromAddress = m_inboxPerStrangerAddress.find((uint32_t)(source >> 16));
    return fromAddress == m_inboxPerStrangerAddress.end() ||
           (fromAddress->second.letters < MAX_INBOX_LETTERS_PER_ADDRESS &&
            fromAddress->second.bytes + bytes <= MAX_INBOX_BYTES_PER_ADDRESS);
}

void Server::NoteAdmittedSources()
{
    m_admittedSourcesNext.clear();
    for (int i = 0; i < m_clients.Size(); ++i) {
        if (!m_clients.ValidIndex(i)) continue;
        const ServerToClient *client = m_clients.GetData(i);
        if (client->m_authState != AUTH_ADMITTED) continue;
        m_admittedSourcesNext.push_back(SourceKey(client->m_ip, client->m_port));
    }
    std::sort(m_admittedSourcesNext.begin(), m_admittedSourcesNext.end());
    if (m_admittedSourcesNext == m_admittedSources) return;
    m_inboxMutex.Lock();
    m_admittedSources.swap(m_admittedSourcesNext);
    m_inboxMutex.Unlock();
}

Directory *Server::GetNextLetter()
{
    m_inboxMutex.Lock();
    Directory *letter = nullptr;
    if (!m_inbox.empty()) {
        letter = m_inbox.front().letter;
        const InboxEntry &entry = m_inbox.front();
        m_inboxBytes -= entry.bytes;
        auto counted = m_inboxPerSource.find(entry.source);
        if (counted != m_inboxPerSource.end()) {
            counted->second.bytes -= entry.bytes;
            if (--counted->second.letters <= 0) m_inboxPerSource.erase(counted);
        }
        if (!entry.admitted) {
            auto fromAddress = m_inboxPerStrangerAddress.find((uint32_t)(entry.source >> 16));
            if (fromAddress != m_inboxPerStrangerAddress.end()) {
                fromAddress->second.bytes -= entry.bytes;
                if (--fromAddress->second.letters <= 0) m_inboxPerStrangerAddress.erase(fromAddress);
            }
            --m_inboxOfStrangers.letters;
            m_inboxOfStrangers.bytes -= entry.bytes;
        }
        m_inbox.pop_front();
    }
    m_inboxMutex.Unlock();
    return letter;
}

// --- the tick -----------------------------------------------------------------------

bool Server::IsUnreachableFleetMove(Directory *letter)
{
    if (!IsCommand(letter, NET_KORVEX_FLEET_MOVE)) return false;
    World *world = GetAppSeam().GetWorld();
    if (!world) return false;
    Fixed longitude, latitude;
    if (!letter->HasData("dj", DIRECTORY_TYPE_FIXED) || !letter->HasData("dk", DIRECTORY_TYPE_FIXED) ||
        !letter->GetDataFixed("dj", &longitude) || !letter->GetDataFixed("dk", &latitude)) {
        return true;
    }
    return world->GetClosestNode(longitude, latitude) == -1;
}

bool Server::QueueCommand(ServerToClient *client, Directory *copy, bool chat)
{
    const int size = ByteFormSize(copy) - 1;
    if (size > MAX_COMMAND_BYTES || size + UPDATE_OVERHEAD_BYTES > NET_MAX_DATAGRAM_SIZE) {
        LogAboutClient(client, "Server discarded a command of %d bytes from client %d: too large\n", size,
                       client->m_clientId);
        delete copy;
        return true;
    }
    if ((int)client->m_commandQueue.size() >= MAX_QUEUED_COMMANDS || client->m_queuedBytes + size > MAX_QUEUED_BYTES) {
        delete copy;
        NoteDroppedCommand(client);
        return false;
    }
    client->m_commandQueue.push_back({ copy, size, chat });
    client->m_queuedBytes += size;
    return true;
}

void Server::NoteDroppedCommand(ServerToClient *client)
{
    ++client->m_droppedCommands;
    const double now = Now();
    if (now - client->m_lastDropLog < DROP_LOG_SECONDS) return;
    LogWrite("Server refused %d commands from client %d: its queue is full\n", client->m_droppedCommands,
             client->m_clientId);
    client->m_droppedCommands = 0;
    client->m_lastDropLog = now;
}

void Server::LogAboutClient(ServerToClient *client, const char *format, ...)
{
    // A client may send thousands of refused letters a tick; the log names
    // it once a second at most, with a count of the lines left out.
    const double now = Now();
    if (now - client->m_lastRefusalLog < DROP_LOG_SECONDS) {
        ++client->m_hiddenRefusals;
        return;
    }
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    LogWrite("%s", line);
    if (client->m_hiddenRefusals > 0) {
        LogWrite("  (%d more such lines about client %d were not shown)\n", client->m_hiddenRefusals,
                 client->m_clientId);
    }
    client->m_hiddenRefusals = 0;
    client->m_lastRefusalLog = now;
}

void Server::FillUpdateFromQueues()
{
    // The clients with something waiting, the connected ones in slot order
    // and then those that left after their commands were taken, whose
    // goodbyes wait for this.
    m_waitingClients.clear();
    for (DArray<ServerToClient *> *records : { &m_clients, &m_disconnectedClients }) {
        for (int i = 0; i < records->Size(); ++i) {
            if (records->ValidIndex(i) && !records->GetData(i)->m_commandQueue.empty()) {
                m_waitingClients.push_back({ records->GetData(i), 0, 0, 0, false });
            }
        }
    }
    const size_t count = m_waitingClients.size();
    if (count == 0) return;

    // One command from each client in turn, beginning with another client
    // every tick, until every share is used or the update is full.
    const size_t first = m_queueTurn++ % count;
    bool took = true;
    while (took) {
        took = false;
        for (size_t k = 0; k < count; ++k) {
            WaitingClient &turn = m_waitingClients[(first + k) % count];
            ServerToClient *client = turn.client;
            if (turn.done || client->m_commandQueue.empty()) continue;
            const ServerToClient::QueuedCommand &next = client->m_commandQueue.front();
            if (turn.commands >= COMMANDS_PER_TICK || turn.bytes + next.bytes > COMMAND_BYTES_PER_TICK ||
                (next.chat && turn.chatLines >= CHAT_LINES_PER_TICK) ||
                m_updateBytes + next.bytes > NET_MAX_DATAGRAM_SIZE) {
                // Its commands keep their order: the rest waits for a later
                // tick behind this one.
                turn.done = true;
                continue;
            }
            m_update->AddDirectory(next.letter);
            m_updateBytes += next.bytes;
            ++turn.commands;
            turn.bytes += next.bytes;
            if (next.chat) ++turn.chatLines;
            client->m_queuedBytes -= next.bytes;
            client->m_commandQueue.pop_front();
            took = true;
        }
    }
}

// A host that watches its own game still sets up its computer teams in the
// lobby, as the lobby lets a host do: it readies, names, allies them and
// picks their territories. Nothing else, and nothing once the game runs.
static bool SetsUpOwnComputerTeam(const Server &server, const Directory *letter, const ServerToClient *client,
                                  const char *command)
{
    if (!client->m_host || GetAppSeam().IsGameRunning()) return false;
    if (!IsCommandCode(command, NET_KORVEX_TOGGLE_READY) && !IsCommandCode(command, NET_KORVEX_REQUEST_TERRITORY) &&
        !IsCommandCode(command, NET_KORVEX_REQUEST_ALLIANCE) && !IsCommandCode(command, NET_KORVEX_TEAM_NAME)) {
        return false;
    }
    const int slot = letter->HasData("db", DIRECTORY_TYPE_CHAR) ? (unsigned char)letter->GetDataChar("db") : -1;
    if (!server.m_teams.ValidIndex(slot)) return false;
    const ServerTeam *team = server.m_teams.GetData(slot);
    return team->m_teamType == 3 && team->m_clientId == client->m_clientId;
}

// Free text is cut at the server to the field every world keeps it in, so
// that neither the history nor any client holds more of it.
static void CutFreeText(Directory *copy, const char *command)
{
    if (IsCommandCode(command, NET_KORVEX_CHAT)) {
        CutText(copy, "dr", NET_KORVEX_CHAT_TEXT_SIZE);
    } else if (IsCommandCode(command, NET_KORVEX_TEAM_NAME)) {
        CutText(copy, "do", copy->HasData("du") ? SPECTATOR_NAME_SIZE : TEAM_NAME_SIZE);
    } else if (IsCommandCode(command, NET_KORVEX_OPTION_CHANGE)) {
        CutText(copy, "do", GAME_OPTION_TEXT_SIZE);
    }
}

void Server::HandleGameCommand(Directory *letter, ServerToClient *client, const char *command)
{
    const int clientId = client->m_clientId;
    if (client->m_authState != AUTH_ADMITTED) {
        LogAboutClient(client, "Server discarded '%s' from client %d, not admitted\n", command, clientId);
        return;
    }

    // Repeats of a command the server has taken or refused already are
    // dropped by the sender's own id for it.
    int commandId = -1;
    const bool hasCommandId = LetterInt(letter, NET_KORVEX_COMMANDID, &commandId);
    if (hasCommandId) {
        const SeenIdWindow::Result seen = client->m_commandIds.Check(commandId);
        if (seen == SeenIdWindow::Repeat) return;
        if (seen == SeenIdWindow::OutOfWindow) {
            LogAboutClient(client, "Server discarded command id %d from client %d, out of its window\n", commandId, clientId);
            return;
        }
    }
    auto refuse = [&](const char *why) {
        LogAboutClient(client, "Server discarded '%s' from client %d: %s\n", command, clientId, why);
        if (hasCommandId) client->m_commandIds.Mark(commandId);
    };

    const bool isChat = IsCommandCode(command, NET_KORVEX_CHAT);
    const bool hostOnly = IsCommandCode(command, NET_KORVEX_OPTION_CHANGE) ||
                          IsCommandCode(command, NET_KORVEX_REMOVE_AI);
    if (hostOnly && !client->m_host) {
        refuse("only the host may send it");
        return;
    }
    if (client->m_spectator && !hostOnly) {
        int spectatorFlag = 0;
        const bool speaksAsSpectator = LetterInt(letter, "du", &spectatorFlag) && spectatorFlag == 1;
        const bool allowed = (speaksAsSpectator && (isChat || IsCommandCode(command, NET_KORVEX_TEAM_NAME))) ||
                             SetsUpOwnComputerTeam(*this, letter, client, command);
        if (!allowed) {
            refuse("spectators send no game commands");
            return;
        }
    }

    int chatId = -1;
    if (isChat) {
        if (!LetterInt(letter, "dv", &chatId) || chatId < 0) {
            LogAboutClient(client, "Server discarded chat message with id %d\n", chatId);
            return;
        }
        const SeenIdWindow::Result seen = client->m_chatMessageIds.Check(chatId);
        if (seen == SeenIdWindow::Repeat) {
            LogAboutClient(client, "Server discarded duplicate chat message\n");
            return;
        }
        if (seen == SeenIdWindow::OutOfWindow) {
            LogAboutClient(client, "Server discarded chat message %d from client %d, out of its window\n", chatId, clientId);
            return;
        }
    }

    int removedSlot = -1;
    if (IsCommandCode(command, NET_KORVEX_REMOVE_AI)) {
        // Only a computer team's slot is the host's to free.
        removedSlot = letter->HasData("db", DIRECTORY_TYPE_CHAR) ? (unsigned char)letter->GetDataChar("db") : -1;
        if (!m_teams.ValidIndex(removedSlot) || m_teams.GetData(removedSlot)->m_teamType != 3) {
            refuse("not a computer team's slot");
            return;
        }
    }

    if (IsUnreachableFleetMove(letter)) {
        refuse("no sea route reaches the target");
        return;
    }
    if (const char *why = CommandBeyondWorldLimits(letter, GetAppSeam().GetWorld())) {
        refuse(why);
        return;
    }

    Directory *copy = new Directory(*letter);
    copy->RemoveData(NET_KORVEX_FROMIP);
    copy->RemoveData(NET_KORVEX_FROMPORT);
    copy->RemoveData(NET_KORVEX_LASTSEQID);
    // No command carries sub-letters: whatever a sender nested goes.
    for (int i = 0; i < copy->m_subDirectories.Size(); ++i) {
        if (!copy->m_subDirectories.ValidIndex(i)) continue;
        delete copy->m_subDirectories.GetData(i);
        copy->m_subDirectories.RemoveData(i);
    }
    copy->SetName(NET_KORVEX_MESSAGE);
    // Every client checks a command against the sender the server names.
    copy->CreateData(NET_KORVEX_SENDERID, clientId);
    CutFreeText(copy, command);

    // A refused command is not marked: its sender sends it again.
    if (!QueueCommand(client, copy, isChat)) return;
    if (removedSlot != -1) {
        delete m_teams.GetData(removedSlot);
        m_teams.RemoveData(removedSlot);
    }
    if (hasCommandId) client->m_commandIds.Mark(commandId);
    if (isChat) client->m_chatMessageIds.Mark(chatId);
}

void Server::Advance()
{
    ProfileSection profile("Server Main Loop");
    const double now = Now();

    if (m_sequenceId == 0) SendModPath();

    m_update = new Directory();
    m_update->SetName(NET_KORVEX_MESSAGE);
    m_update->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_UPDATE);
    m_updateBytes = UPDATE_OVERHEAD_BYTES;
    PlanJoinTurns(now);

    while (Directory *letter = GetNextLetter()) {
        const char *command = LetterCommand(letter);
        if (!command) {
            const char *from = "";
            int fromPort = -1;
            LetterString(letter, NET_KORVEX_FROMIP, &from);
            LetterInt(letter, NET_KORVEX_FROMPORT, &fromPort);
            m_badDatagrams.Report("Server received bogus message, discarded (12)\n", ntohl(AddressOf(from)),
                                  fromPort, nullptr, 0, now);
            delete letter;
            continue;
        }
        const char *ip = "";
        int port = -1;
        LetterString(letter, NET_KORVEX_FROMIP, &ip);
        LetterInt(letter, NET_KORVEX_FROMPORT, &port);
        int clientId = GetClientId(ip, port);
        ServerToClient *client = clientId == -1 ? nullptr : GetClient(clientId);
        const bool admitted = client && client->m_authState == AUTH_ADMITTED;
        int ack = -1;
        LetterInt(letter, NET_KORVEX_LASTSEQID, &ack);

        if (!client && IsDisconnectedClient(ip, port) && !IsAnotherJoinFromDepartedAddress(letter, ip, port)) {
            ResendDisconnect(letter);
        } else if (IsCommandCode(command, NET_KORVEX_CLIENT_JOIN)) {
            if (client && IsAnotherJoin(letter, client)) {
                // A program started again on its old port (the shipped
                // client port is fixed): it is answered as a joiner from a
                // new address, and a returning player gets its team back.
                RetireConnectionOfItsAddress(client);
                client = nullptr;
            }
            if (client) {
                SendClientId(clientId);
            } else {
                HandleJoinRequest(letter, ip, port);
                clientId = GetClientId(ip, port);
            }
        } else if (IsCommandCode(command, NET_KORVEX_CLIENT_LEAVE)) {
            if (client) RemoveClient(clientId, DISCONNECT_CLIENT_LEFT);
        } else if (IsCommandCode(command, NET_KORVEX_CLIENT_RESYNC)) {
            if (admitted) {
                LogWrite("Server received request to resynchronise client %d\n", clientId);
                client->m_lastAckedSequenceId = -1;
                client->m_lastSentSequenceId = -1;
            }
        } else if (IsCommandCode(command, NET_KORVEX_REQUEST_SPECTATE)) {
            if (admitted) RegisterSpectator(clientId);
        } else if (IsCommandCode(command, NET_KORVEX_REQUEST_TEAM)) {
            int teamType = -1;
            LetterInt(letter, "dg", &teamType);
            if (admitted && !GameRunning()) {
                // Every player asks for its own team; computer teams are the
                // host's to add.
                if (teamType == 1 || (teamType == 3 && client->m_host)) {
                    RegisterNewTeam(clientId, teamType);
                } else {
                    LogWrite("SERVER: Refused a team of type %d for client %d\n", teamType, clientId);
                }
            }
        } else if (IsCommandCode(command, NET_KORVEX_SYNC)) {
            ReceiveSyncValue(letter);
        } else if (client) {
            HandleGameCommand(letter, client, command);
        }

        client = clientId == -1 ? nullptr : GetClient(clientId);
        if (client) {
            client->m_lastMessageReceived = now;
            // An acknowledgement past the history would push the window
            // past it.
            if (ack >= m_sequenceId) ack = m_sequenceId - 1;
            if (ack > client->m_lastAckedSequenceId) client->m_lastAckedSequenceId = ack;
        }
        delete letter;
    }

    m_droppedSinceLog += m_droppedLetters.exchange(0);
    if (m_droppedSinceLog > 0 && now - m_lastDroppedLog >= PUT_OFF_LOG_SECONDS) {
        LogWrite("Server inbox was full, %lld letters discarded\n", m_droppedSinceLog);
        m_droppedSinceLog = 0;
        m_lastDroppedLog = now;
    }
    if (m_joinRequestsPutOff > 0 && now - m_lastPutOffLog >= PUT_OFF_LOG_SECONDS) {
        LogWrite("Server left %d join requests unanswered: too many at once\n", m_joinRequestsPutOff);
        m_joinRequestsPutOff = 0;
        m_lastPutOffLog = now;
    }

    FillUpdateFromQueues();

    if (m_recordingLoaded) {
        delete m_update;
    } else {
        AddToHistory(m_update);
    }
    m_update = nullptr;
    WritePendingGoodbyes();

    {
        ProfileSection section("UpdateClients");
        UpdateClients();
    }
    {
        ProfileSection section("Authentication");
        AuthenticateClients();
    }
    NoteAdmittedSources();
    {
        ProfileSection section("Send");
        AdvanceSender();
    }
    {
        ProfileSection section("Advertise");
        Advertise();
    }
}

int Server::CountEmptyUpdates(int fromId)
{
    int count = 0;
    for (int id = fromId < 0 ? 0 : fromId; id < m_history.Size(); ++id) {
        const Directory *letter = m_history.GetData(id)->m_data;
        if (!IsCommand(letter, NET_KORVEX_UPDATE) || CountSubLetters(letter) > 0) break;
        ++count;
    }
    return count;
}

void Server::UpdateClients()
{
    const double now = Now();
    const int count = m_history.Size();
    const bool game = GameRunning();
    const int behind = game ? 10 : 4;
    const int catchUpStep = game ? 10 : 50;

    for (int slot = 0; slot < m_clients.Size(); ++slot) {
        if (!m_clients.ValidIndex(slot)) continue;
        ServerToClient *client = m_clients.GetData(slot);
        const double silence = now - client->m_lastMessageReceived;
        if (!m_recordingLoaded && silence > SILENCE_DROP_SECONDS) {
            RemoveClient(client->m_clientId, DISCONNECT_CLIENT_DROPPED);
            continue;
        }

        const int ack = client->m_lastAckedSequenceId;
        const int last = client->m_lastSentSequenceId > ack ? client->m_lastSentSequenceId : ack;
        client->m_lastSentSequenceId = last;

        int first = last + 1;
        int end = count - first > 3 ? last + 4 : count;

        if (m_recordingLoaded) {
            const int limit = count - first >= 11 ? 10 : count - first;
            client->m_caughtUp = ack >= last - limit;
            if (!client->m_caughtUp) {
                first = ack + 1;
                end = ack + 11;
            }
        } else {
            bool catchUp = false;
            if (ack < count - behind) {
                client->m_caughtUp = false;
                catchUp = true;
            } else if (ack > count - behind / 2 - 1) {
                client->m_caughtUp = true;
            } else if (!client->m_caughtUp) {
                catchUp = true;
            }
            if (catchUp) {
                if (ack < last - behind) first = ack + 1;
                end = first + catchUpStep;
            }
        }

        const int empty = CountEmptyUpdates(first);
        if (silence < EMPTY_RUN_SILENCE_SECONDS && empty > 5) {
            Directory *run = new Directory();
            run->SetName(NET_KORVEX_MESSAGE);
            run->CreateData(NET_KORVEX_COMMAND, NET_KORVEX_UPDATE);
            run->CreateData(NET_KORVEX_NUMEMPTYUPDATES, empty);
            run->CreateData(NET_KORVEX_SEQID, first);
            ServerToClientLetter *entry = new ServerToClientLetter(run, client->m_clientId, false);
            m_outboxMutex.Lock();
            m_outbox.PutDataAtEnd(entry);
            m_outboxMutex.Unlock();
            client->m_lastSentSequenceId = first + empty - 1;
            continue;
        }

        for (int j = first < 0 ? 0 : first; j < end && j < count; ++j) {
            const ServerToClientLetter *history = m_history.GetData(j);
            int older = client->m_caughtUp ? j - first + ack + 1 : j - first + ack - 8;
            if (older >= 0 && older < j) {
                // The older copy rides along only where the datagram has
                // room for it.
                const ServerToClientLetter *nested = m_history.GetData(older);
                if (history->m_byteSize + nested->m_byteSize + NESTING_OVERHEAD_BYTES > NET_MAX_DATAGRAM_SIZE) {
                    older = -1;
                }
            } else {
                older = -1;
            }
            ServerToClientLetter *entry = new ServerToClientLetter(j, older, client->m_clientId);
            m_outboxMutex.Lock();
            m_outbox.PutDataAtEnd(entry);
            m_outboxMutex.Unlock();
            client->m_lastSentSequenceId = j;
        }
    }

    ExpireDisconnectedClients(now);
}

void Server::ExpireDisconnectedClients(double now)
{
    const bool game = GameRunning();
    for (int i = 0; i < m_disconnectedClients.Size(); ++i) {
        if (!m_disconnectedClients.ValidIndex(i)) continue;
        ServerToClient *record = m_disconnectedClients.GetData(i);
        if (record->m_disconnectReason == DISCONNECT_KICKED || record->m_disconnectReason == DISCONNECT_EXPIRED) {
            continue;
        }
        if ((float)(now - record->m_lastMessageReceived) <= DISCONNECTED_EXPIRY_SECONDS) continue;
        // Its taken commands still wait for their updates.
        if (record->m_goodbyePending) continue;
        // During a game a player's record stays so that the player can come
        // back; a refused joiner's never stood for a player.
        if (game && record->m_everAdmitted) {
            record->m_disconnectReason = DISCONNECT_EXPIRED;
        } else {
            delete record;
            m_disconnectedClients.RemoveData(i);
        }
    }
}

void Server::CountSent(int bytes)
{
    m_sendWindowBytes += bytes;
    if (bytes > m_largestLetterSent) {
        m_largestLetterSent = bytes;
        LogWrite("Largest server letter sent : %d bytes\n", bytes);
    }
}

// What a receiver's version lets it read, as bits: letters for receivers
// with the same bits are written alike.
static int Capabilities(const char *version)
{
    return (VersionSupportsMods(version) ? 1 : 0) | (VersionSupportsWhiteBoard(version) ? 2 : 0) |
           (VersionSupportsTeamScores(version) ? 4 : 0);
}

static const int ALL_CAPABILITIES = 7;

char *Server::WriteHistoryLetter(int historyId, int nestedId, const char *version, int *length)
{
    Directory *letter = m_history.GetData(historyId)->m_data;
    Directory *nested = nestedId >= 0 ? m_history.GetData(nestedId)->m_data : nullptr;

    if (Capabilities(version) != ALL_CAPABILITIES) {
        // An older peer gets a filtered copy.
        Directory copy(*letter);
        if (nested) {
            Directory *previous = new Directory(*nested);
            previous->SetName(NET_KORVEX_PREVUPDATE);
            copy.AddDirectory(previous);
        }
        copy.CreateData(NET_KORVEX_LASTSEQID, m_sequenceId);
        RemoveUnsupportedCommands(version, &copy);
        return copy.WriteToBuffer(length);
    }

    // Every current client gets the history letter as it stands, plus the
    // acknowledgement item and the nested older letter. Copying both for
    // each receiver would cost more than the whole tick otherwise does, so
    // the writer is lent them for the moment: the item and the nested
    // letter are put in, written, and taken out again, and the nested
    // letter's name is restored. Only the main thread reads the history.
    DirectoryData acknowledgement;
    acknowledgement.SetName(NET_KORVEX_LASTSEQID);
    acknowledgement.SetData(m_sequenceId);
    const int itemSlot = letter->m_dataItems.PutData(&acknowledgement);
    int nestedSlot = -1;
    char *nestedName = nullptr;
    char nestingName[] = NET_KORVEX_PREVUPDATE;
    if (nested) {
        nestedName = nested->m_name;
        nested->m_name = nestingName;
        nestedSlot = letter->m_subDirectories.PutData(nested);
    }
    char *bytes = letter->WriteToBuffer(length);
    if (nested) {
        letter->m_subDirectories.RemoveData(nestedSlot);
        nested->m_name = nestedName;
    }
    letter->m_dataItems.RemoveData(itemSlot);
    return bytes;
}

void Server::AdvanceSender()
{
    ProfileSection profile("AdvanceSender");

    // Receivers in step get the same letters: each is written once per
    // send for every such group.
    struct Written
    {
        int historyId, nestedId, capabilities, length;
        char *bytes;
    };
    std::vector<Written> written;

    m_outboxMutex.Lock();
    while (m_outbox.Size() > 0) {
        ServerToClientLetter *entry = m_outbox.GetData(0);
        m_outbox.RemoveData(0);

        ServerToClient *receiver = nullptr;
        if (entry->m_clientDisconnected) {
            receiver = GetDisconnectedClient(entry->m_receiverId, nullptr);
            for (size_t i = 0; !receiver && i < m_noticeReceivers.size(); ++i) {
                if (m_noticeReceivers[i]->m_clientId == entry->m_receiverId) receiver = m_noticeReceivers[i];
            }
        } else {
            receiver = GetClient(entry->m_receiverId);
        }
        if (!receiver) {
            delete entry;
            continue;
        }

        const char *bytes = nullptr;
        int length = 0;
        char *ownBytes = nullptr;
        if (entry->m_data) {
            Directory *letter = entry->m_data;
            letter->CreateData(NET_KORVEX_LASTSEQID, m_sequenceId);
            RemoveUnsupportedCommands(receiver->m_version, letter);
            ownBytes = letter->WriteToBuffer(&length);
            bytes = ownBytes;
        } else {
            const int capabilities = Capabilities(receiver->m_version);
            for (const Written &done : written) {
                if (done.historyId == entry->m_historyId && done.nestedId == entry->m_nestedId &&
                    done.capabilities == capabilities) {
                    bytes = done.bytes;
                    length = done.length;
                    break;
                }
            }
            if (!bytes) {
                Written done = { entry->m_historyId, entry->m_nestedId, capabilities, 0, nullptr };
                done.bytes = WriteHistoryLetter(entry->m_historyId, entry->m_nestedId, receiver->m_version, &done.length);
                if (done.length > NET_MAX_DATAGRAM_SIZE && entry->m_nestedId >= 0) {
                    // The nested copy is only redundancy: the letter goes
                    // without it.
                    delete[] done.bytes;
                    done.bytes = WriteHistoryLetter(entry->m_historyId, -1, receiver->m_version, &done.length);
                }
                written.push_back(done);
                bytes = done.bytes;
                length = done.length;
            }
        }

        if (length > NET_MAX_DATAGRAM_SIZE) {
            LogWrite("SERVER letter of %d bytes is too large to send, discarded\n", length);
        } else if (m_sendHook) {
            m_sendHook(receiver->m_clientId, bytes, length);
            CountSent(length + 32);
            ++m_datagramsSent;
        } else if (receiver->m_sendSocket) {
            int sent = 0;
            int result = receiver->m_sendSocket->WriteData(bytes, length, &sent);
            if (result != 0) LogWrite("SERVER write data result %d", result);
            else ++m_datagramsSent;
            CountSent(length + 32);
        }
        delete[] ownBytes;
        delete entry;
    }
    m_outboxMutex.Unlock();
    for (Written &done : written) delete[] done.bytes;
    for (ServerToClient *receiver : m_noticeReceivers) delete receiver;
    m_noticeReceivers.clear();

    const double now = Now();
    if (now - m_sendWindowStart > 5.0) {
        m_sendRate = (float)m_sendWindowBytes / 5.0f;
        m_sendWindowBytes = 0;
        m_sendWindowStart = now;
    }
}

// --- the sync check --------------------------------------------------------------------

void Server::ReceiveSyncValue(Directory *letter)
{
    const char *ip = "";
    int port = -1;
    LetterString(letter, NET_KORVEX_FROMIP, &ip);
    LetterInt(letter, NET_KORVEX_FROMPORT, &port);
    ServerToClient *sender = GetClient(GetClientId(ip, port));
    // Only the players in the game take part: a stranger's report could
    // otherwise name a lone client out of sync.
    if (!sender || sender->m_authState != AUTH_ADMITTED) return;

    // A report holds the values of a run of consecutive ids; beyond the
    // length an honest client sends, the rest is not read.
    unsigned char values[NET_KORVEX_SYNC_VALUES_PER_LETTER];
    int firstId = -1;
    const int count = ReadSyncReport(letter, &firstId, values, NET_KORVEX_SYNC_VALUES_PER_LETTER);
    if (count == 0 || firstId < 0 || firstId >= m_history.Size()) {
        LogAboutClient(sender, "Server discarded a sync report for sequence id %d\n", firstId);
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (firstId >= m_history.Size() - i) {
            LogAboutClient(sender, "Server discarded a sync report for sequence id %d\n", m_history.Size());
            return;
        }
        CheckSyncValue(sender, firstId + i, (char)values[i]);
    }
}

void Server::CheckSyncValue(ServerToClient *sender, int sequenceId, char value)
{
    sender->m_syncValues.PutData(value, sequenceId);

    int connected = 0, reported = 0;
    bool agree = true;
    for (int i = 0; i < m_clients.Size(); ++i) {
        if (!m_clients.ValidIndex(i)) continue;
        ServerToClient *client = m_clients.GetData(i);
        ++connected;
        if (!client->m_syncValues.ValidIndex(sequenceId)) continue;
        ++reported;
        if (client->m_syncValues.GetData(sequenceId) != value) agree = false;
    }
    if (connected == 0 || reported != connected) return;

    const double now = Now();
    if (!agree) {
        for (int i = 0; i < m_clients.Size(); ++i) {
            if (!m_clients.ValidIndex(i)) continue;
            ServerToClient *client = m_clients.GetData(i);
            const char mine = client->m_syncValues.GetData(sequenceId);
            int matches = 0;
            for (int k = 0; k < m_clients.Size(); ++k) {
                if (k == i || !m_clients.ValidIndex(k)) continue;
                ServerToClient *other = m_clients.GetData(k);
                if (other->m_syncErrorSequenceId != -1 && other->m_syncErrorSequenceId <= sequenceId) continue;
                if (other->m_syncValues.GetData(sequenceId) == mine) ++matches;
            }
            if (matches > 0) continue;
            if (client->m_syncErrorSequenceId != -1) {
                // Named already: its run of agreement starts again.
                client->m_syncAgreeRun = 0;
                continue;
            }
            if (now - client->m_lastSyncNotice < SYNC_NOTICE_SECONDS) continue;
            client->m_syncErrorSequenceId = sequenceId;
            client->m_syncAgreeRun = 0;
            client->m_syncAgreeLastId = sequenceId;
            client->m_lastSyncNotice = now;
            NotifyOutOfSync(client->m_clientId);
        }
    } else {
        for (int i = 0; i < m_clients.Size(); ++i) {
            if (!m_clients.ValidIndex(i)) continue;
            ServerToClient *client = m_clients.GetData(i);
            if (client->m_syncErrorSequenceId == -1 || client->m_syncErrorSequenceId > sequenceId) continue;
            // Each id counts once, however often its check runs again.
            if (sequenceId <= client->m_syncAgreeLastId) continue;
            client->m_syncAgreeLastId = sequenceId;
            if (++client->m_syncAgreeRun < SYNC_AGREEING_RUN) continue;
            client->m_syncErrorSequenceId = -1;
            client->m_syncAgreeRun = 0;
            NotifyBackInSync(client->m_clientId);
        }
    }
}

bool Server::SyncReportsCurrent()
{
    if (m_sequenceId < 2) return true;
    int lacking = 0;
    for (int id = m_sequenceId - 7; id <= m_sequenceId - 4; ++id) {
        bool missing = id < 0;
        for (int i = 0; i < m_clients.Size() && !missing; ++i) {
            if (m_clients.ValidIndex(i) && !m_clients.GetData(i)->m_syncValues.ValidIndex(id)) missing = true;
        }
        if (missing) ++lacking;
    }
    return lacking < 3;
}
