#ifndef _included_server_h
#define _included_server_h

// The server of the lock-step protocol. The hosting program runs one next
// to its own client. It admits clients, hands out client ids and team
// slots, turns the commands that admitted clients sent during a tick into
// one numbered update, keeps every sequenced letter in its history, sends
// each client the part of the history it lacks, and compares the clients'
// sync values.
//
// Authority: only admitted clients' commands reach an update, each stamped
// with its sender's client id; spectators send no game commands; option
// changes and the removal of computer teams come from the hosting client
// alone. A refused joiner leaves no trace in the history.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

#include "netlib/net_bad_datagrams.h"
#include "netlib/net_lock.h"
#include "network/join_limiter.h"
#include "network/server_to_client.h"
#include "zorbin/darray.h"
#include "zorbin/llist.h"

class Directory;
class NetSocketListener;
class NetThread;
struct NetPacket;

// The "name;version;" list of the active mods every player must run,
// empty when none. Main thread only: the text lives until the next call.
const char *CriticalModPath();
// The application's mod system answers CriticalModPath; out holds outSize
// characters. Null: no critical mod runs.
void SetCriticalModPathProvider(void (*provider)(char *out, int outSize));

class Server
{
public:
    Server();
    ~Server();

    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // --- life -----------------------------------------------------------------
    // Binds the listener on "NetworkServerPort" (falling back to a port the
    // system chooses) and starts its receive thread.
    bool StartServer();
    void Shutdown();
    int GetLocalPort() const;
    bool IsRunning() const { return m_listenerThread != nullptr; }
    bool GetIdentity(char *ip, int ipSize, int *port) const;
    NetSocketListener *GetListener() const { return m_listener; }
    // The secret the hosting program gives its own client, which shows it
    // in its join request: that client hosts.
    const char *GetHostKey() const { return m_hostKey; }

    // --- clients and membership --------------------------------------------------
    int GetClientId(const char *ip, int port);
    ServerToClient *GetClient(int clientId);
    int RegisterNewClient(Directory *letter, int clientId);
    void AddToHistory(Directory *letter);
    void SendClientId(int clientId);
    void RegisterNewTeam(int clientId, int teamType);
    void RegisterSpectator(int clientId);
    void RemoveClient(int clientId, int reason);
    void ResendDisconnect(Directory *letter);
    int RejoinClient(Directory *letter);
    void AuthenticateClients();
    void NotifyOutOfSync(int clientId);
    void NotifyBackInSync(int clientId);
    void SendModPath();

    void DebugPrintHistory();
    ServerToClient *GetDisconnectedClient(int clientId, int *slot);
    void RemoveDisconnectedClient(const char *ip, int port);
    bool IsDisconnectedClient(const char *ip, int port);
    void ResynchroniseClient(int clientId);
    bool IsUnreachableFleetMove(Directory *letter);
    int CountSpectators();
    int CountClientTeams(int clientId);
    int GetHistoryByteSize();
    bool SyncReportsCurrent();
    int GetHostClientId();

    // --- the tick --------------------------------------------------------------
    void Advance();
    void UpdateClients();
    int CountEmptyUpdates(int fromId);
    void AdvanceSender();
    Directory *GetNextLetter();
    void ReceiveSyncValue(Directory *letter);
    // Rebuilds the game's advertisement and starts or stops the internet
    // and LAN registrations as the options ask; every tick.
    void Advertise();
    // The record Advertise hands to the metaserver; the caller deletes it.
    Directory *BuildAdvertisement();
    // A running game of one team that takes no spectators is never shown.
    bool IsSolitaryGame();

    // --- replaying a recording (recording.cpp) ------------------------------------
    // Fills the history from a recording; false when the file cannot be
    // opened or has no marker.
    bool LoadRecording(const char *path, bool print);
    // Every client has acknowledged the last recorded id and reported its
    // sync value.
    bool AllClientsCaughtUp();
    // Compares the clients' sync values with the recorded ones in id order;
    // false at the first difference, whose id goes to *mismatchAt. *compared
    // counts the ids every client reported.
    bool CompareSyncBytes(int *compared, int *mismatchAt);

    // --- receiving (receive thread) ---------------------------------------------
    static void ListenerThread(NetThread *thread);
    void ReceivePacket(NetPacket *packet);
    void ReceiveDatagram(const char *data, int length, bool truncated, const char *ip, int port);
    // bytes: the datagram's length, counted against the sender's share of
    // the inbox.
    void ReceiveLetter(Directory *letter, const char *ip, int port, int bytes = 0);

    // --- for tests and tools ----------------------------------------------------
    void SetClock(double (*clock)());
    // Datagrams go to the hook, with the receiver's client id, instead of
    // the receiver's socket.
    void SetSendHook(std::function<void(int clientId, const char *data, int length)> hook) { m_sendHook = hook; }
    // Datagrams written to clients and taken in by the receive thread (the
    // latter once filed), so that a test peer can wait until both ends of
    // the loopback have everything the other sent.
    std::atomic<long long> m_datagramsSent{0};
    std::atomic<long long> m_datagramsReceived{0};

    LList<ServerToClientLetter *> m_history;
    int m_sequenceId;
    int m_nextClientId;
    DArray<ServerToClient *> m_clients;
    DArray<ServerToClient *> m_disconnectedClients;
    DArray<ServerTeam *> m_teams;
    std::atomic<float> m_sendRate;
    std::atomic<float> m_receiveRate;
    bool m_fastReplay;
    bool m_recordingLoaded;
    // Admits only the client that carries this server's host key and is
    // never advertised: a tutorial changes its world outside the command
    // stream, which only its own client may see.
    bool m_privateGame;
    DArray<char> m_recordedSyncValues;
    int m_lastRecordedSequenceId;

private:
    double Now() const { return m_clock.load()(); }
    bool GameRunning() const;
    void QueueOutOfBand(Directory *letter, int receiverId, bool clientDisconnected);
    // Whether a joiner may come in: 0 as a player, -1 as a spectator,
    // otherwise the disconnect reason that refuses it.
    int CheckAdmission(const char *password, const char *version, bool ownsTeam);
    void HandleJoinRequest(Directory *letter, const char *ip, int port);
    // The slot in m_disconnectedClients of the record of a player of the
    // running game who comes back with its token; -1 when none.
    int FindReturningRecord(const Directory *letter);
    // Drops the silent connection of an admitted player whose token now
    // asks from another address or port: its program ended and started
    // again.
    void DropReplacedConnection(const Directory *letter);
    // Whether a join request comes from a program that joined afresh from
    // the address of an earlier connection, rather than from that
    // connection's program asking again (its "sd" was lost): every join
    // shows a key of its own, the same in all its requests. A request
    // without one is a repeat, as it always was. The old program has ended,
    // and the new one needs the history from its start.
    static bool IsAnotherJoin(const Directory *letter, const ServerToClient *earlier);
    // The same for the address of departed players' records.
    bool IsAnotherJoinFromDepartedAddress(const Directory *letter, const char *ip, int port);
    // Lets the connection go as dropped, telling nobody at its address.
    void RetireConnectionOfItsAddress(ServerToClient *client);
    // Deals the tick's join requests, and apart from them its returns of
    // players through the rejoin pass, out between the addresses whose
    // requests wait in the inbox, one to each in turn.
    void PlanJoinTurns(double now);
    // Whether a returning player's request goes through the rejoin pass
    // now: neither its address nor the player is kept out for coming back
    // too often, and its address has a return left in this tick. The
    // return then counts against both.
    bool MayRejoin(const char *ip, int port, uint32_t address, int clientId);
    // Tells a joiner kept out by the limiter (key: its address or client
    // id) why, and how long it waits.
    void AnswerKeptOut(const char *ip, int port, JoinLimiter &limiter, uint32_t key);
    int NextRefusedId();
    void RefuseJoiner(Directory *letter, const char *ip, int port, int reason);
    void HandleGameCommand(Directory *letter, ServerToClient *client, const char *command);
    // Stores one reported sync value and runs the check for its id.
    void CheckSyncValue(ServerToClient *sender, int sequenceId, char value);
    // Puts a command into its sender's queue; false when the queue has no
    // room for it and it was not kept.
    bool QueueCommand(ServerToClient *client, Directory *copy, bool chat);
    void NoteDroppedCommand(ServerToClient *client);
    void LogAboutClient(ServerToClient *client, const char *format, ...) __attribute__((format(printf, 3, 4)));
    // Takes the clients' waiting commands into the update, in turn.
    void FillUpdateFromQueues();
    void ExpireDisconnectedClients(double now);
    // Files a departed client's record, within the bound per address.
    void KeepDepartedRecord(ServerToClient *record);
    // Writes the letter that says a departed client left, and frees its
    // team slots in the lobby.
    void WriteGoodbye(ServerToClient *record);
    // The goodbyes of departed clients whose queues the last update
    // emptied.
    void WritePendingGoodbyes();
    void CountSent(int bytes);
    // The byte form of a history letter as a receiver of that version gets
    // it, with an older one nested unless nestedId is -1.
    char *WriteHistoryLetter(int historyId, int nestedId, const char *version, int *length);
    void CountReceived(int bytes);

    NetSocketListener *m_listener;
    NetThread *m_listenerThread;
    NetLock m_inboxMutex;
    NetLock m_outboxMutex;
    struct InboxEntry
    {
        Directory *letter;
        uint64_t source;
        int bytes;
        bool admitted;   // from an admitted client's source when it came
    };
    std::deque<InboxEntry> m_inbox;
    long long m_inboxBytes = 0;
    // Letters and bytes waiting in the inbox per source (address and port),
    // and those of strangers (sources that are no admitted client) per
    // address and all together.
    struct InboxShare
    {
        int letters = 0;
        long long bytes = 0;
    };
    std::unordered_map<uint64_t, InboxShare> m_inboxPerSource;
    std::unordered_map<uint32_t, InboxShare> m_inboxPerStrangerAddress;
    InboxShare m_inboxOfStrangers;
    // The sources of the admitted clients, sorted, as the last tick left
    // them; the receive thread reads them under m_inboxMutex.
    std::vector<uint64_t> m_admittedSources;
    std::vector<uint64_t> m_admittedSourcesNext;
    // Whether a letter of that many bytes from that source finds room, and
    // whether the source is an admitted client's. Under m_inboxMutex.
    bool InboxHasRoom(uint64_t source, int bytes, bool *admitted);
    // Hands the receive thread the sources of the clients admitted now.
    void NoteAdmittedSources();
    LList<ServerToClientLetter *> m_outbox;
    std::atomic<int> m_droppedLetters;   // refused by the full inbox, logged by the tick
    NetBadDatagramLog m_badDatagrams;

    // The update of the tick being built.
    Directory *m_update;
    int m_updateBytes;
    // Which client's queue goes first, turning every tick, and the clients
    // with waiting commands in the tick being built (kept to spare an
    // allocation per tick).
    unsigned m_queueTurn;
    struct WaitingClient
    {
        ServerToClient *client;
        int commands, bytes, chatLines;
        bool done;
    };
    std::vector<WaitingClient> m_waitingClients;

    JoinLimiter m_joinLimiter{ JoinLimiter::JOINS, JoinLimiter::ADDRESSES, "Join requests" };
    // Returns through the rejoin pass are counted apart from joins: what a
    // neighbour or a stranger did never holds a returning player back,
    // while a player or an address that comes back over and over is kept
    // out like any churn.
    JoinLimiter m_rejoinsByAddress{ JoinLimiter::REJOINS_BY_ADDRESS, JoinLimiter::ADDRESSES, "Rejoin requests" };
    JoinLimiter m_rejoinsByPlayer{ JoinLimiter::REJOINS_BY_PLAYER, JoinLimiter::CLIENT_IDS, "Rejoin requests" };
    JoinTurns m_joinTurns;
    JoinTurns m_rejoinTurns;
    // The tokens the server issued, for PlanJoinTurns (kept to spare an
    // allocation per tick).
    std::vector<const char *> m_issuedTokens;
    // Receivers of kept-out answers, which have no record of their own:
    // deleted once the answers are sent.
    std::vector<ServerToClient *> m_noticeReceivers;
    int m_joinRequestsPutOff;
    double m_lastPutOffLog;
    long long m_droppedSinceLog;
    double m_lastDroppedLog;

    char m_hostKey[SERVER_TOKEN_SIZE];
    int m_largestLetterSent;
    int m_nextRefusedId;

    double m_receiveWindowStart;
    int m_receiveWindowBytes;
    double m_sendWindowStart;
    int m_sendWindowBytes;

    std::atomic<double (*)()> m_clock;
    std::function<void(int, const char *, int)> m_sendHook;
};

#endif
