#ifndef _included_server_to_client_h
#define _included_server_to_client_h

// The server's records: one per client that joined, one per team slot, and
// the letters of its history and outbox.

#include <cstdint>
#include <deque>

#include "zorbin/darray.h"

class Directory;
class NetSocketListener;
class NetSocketSession;

#define SERVER_CLIENT_IP_SIZE 16
#define SERVER_CLIENT_VERSION_SIZE 256
#define SERVER_CLIENT_PASSWORD_SIZE 128
#define SERVER_TOKEN_SIZE 33
#define SERVER_JOIN_KEY_SIZE 33

// Admission states.
#define AUTH_UNCHECKED 0
#define AUTH_ADMITTED 1
#define AUTH_WRONG_PASSWORD -4
#define AUTH_NO_ROOM -5

// A letter of the history, or one waiting in the outbox: either a letter of
// its own, or history letter m_historyId (with history letter m_nestedId
// inside it, when that is not -1), which is written for its receiver as it
// leaves rather than copied for every receiver.
class ServerToClientLetter
{
public:
    ServerToClientLetter(Directory *data, int receiverId, bool clientDisconnected);
    ServerToClientLetter(int historyId, int nestedId, int receiverId);
    ~ServerToClientLetter();
    ServerToClientLetter(const ServerToClientLetter &) = delete;
    ServerToClientLetter &operator=(const ServerToClientLetter &) = delete;

    int m_receiverId;            // -1 in the history
    bool m_clientDisconnected;   // look the receiver up among the disconnected records
    Directory *m_data;           // owned; null for a history reference
    int m_byteSize;              // of its byte form with the trailing NUL; history letters only
    int m_historyId;
    int m_nestedId;
};

class ServerTeam
{
public:
    ServerTeam(int clientId, int teamType) : m_clientId(clientId), m_teamType(teamType) {}
    int m_clientId;
    int m_teamType;   // 1 human, 3 computer
};

// Which ids of a client's chat lines or commands the server has taken,
// kept in a fixed space whatever ids arrive: every id below m_base has been
// taken, and the bits stand for the next SEEN_ID_WINDOW ids. A client
// numbers its lines from 0 and sends each until it comes back, so its
// unanswered ids stay within the window; an id beyond it is refused and
// arrives again later.
#define SEEN_ID_WINDOW 256

class SeenIdWindow
{
public:
    enum Result { Fresh, Repeat, OutOfWindow };

    SeenIdWindow();
    Result Check(int id) const;
    // Marks an id that Check found Fresh.
    void Mark(int id);
    int Base() const { return m_base; }

private:
    int m_base;
    uint64_t m_bits[SEEN_ID_WINDOW / 64];
};

class ServerToClient
{
public:
    // The session is made on the listener's socket; without a listener the
    // record has none (the server's tests send through a hook).
    ServerToClient(const char *ip, int port, NetSocketListener *listener);
    ~ServerToClient();
    ServerToClient(const ServerToClient &) = delete;
    ServerToClient &operator=(const ServerToClient &) = delete;

    char m_ip[SERVER_CLIENT_IP_SIZE];
    int m_port;
    int m_clientId;
    char m_version[SERVER_CLIENT_VERSION_SIZE];
    char m_platform[SERVER_CLIENT_VERSION_SIZE];
    char m_password[SERVER_CLIENT_PASSWORD_SIZE];
    int m_authState;
    int m_disconnectReason;      // -1 while connected
    bool m_spectator;
    int m_lastAckedSequenceId;
    int m_lastSentSequenceId;
    double m_lastMessageReceived;
    bool m_caughtUp;
    int m_syncErrorSequenceId;
    SeenIdWindow m_chatMessageIds;
    SeenIdWindow m_commandIds;
    DArray<char> m_syncValues;   // by sequence id; a free slot: not reported
    NetSocketSession *m_sendSocket;

    // The client's join request showed the server's host key.
    bool m_host;
    // Admitted at some time: only such a record stands for a player who may
    // come back to a running game.
    bool m_everAdmitted;
    // Issued with the client id; a returning player shows it again.
    char m_token[SERVER_TOKEN_SIZE];
    // The key of the join that made this connection, as its requests show
    // it (cut to the field); empty when they show none.
    char m_joinKey[SERVER_JOIN_KEY_SIZE];
    // The sequence id of the "sb" that admitted this connection: commands
    // of an earlier connection with the same client id lie before it.
    int m_admittedAt;

    // Commands taken from this client that wait for their turn in an
    // update, oldest first (owned). Each client waits in a queue of its
    // own, so one client's backlog never holds up another's commands.
    struct QueuedCommand
    {
        Directory *letter;
        int bytes;   // of its byte form
        bool chat;
    };
    std::deque<QueuedCommand> m_commandQueue;
    int m_queuedBytes;
    // The client has left, but the letter that says so waits until its
    // queue is empty: every command it was told the server took reaches an
    // update, and every peer applies them before it learns the client left.
    bool m_goodbyePending;
    // Commands refused since the last log line about them, and its time.
    int m_droppedCommands;
    double m_lastDropLog;
    // Other refusals of its letters: the last log line and those left out.
    double m_lastRefusalLog;
    int m_hiddenRefusals;

    // When the sync check last named this client, and how many checked ids
    // in a row it has agreed on since it was named.
    double m_lastSyncNotice;
    int m_syncAgreeRun;
    int m_syncAgreeLastId;
};

#endif
