#ifndef _included_client_to_server_h
#define _included_client_to_server_h

// The client half of the lock-step protocol. It owns the client's UDP
// listener and receive thread, the session to the server, the inbox of
// server letters in sequence order, the outbox, the chat messages and game
// commands still waiting to come back in an update, and the client's view of
// the server's clock. The main loop steps it once per pass and takes at most
// one letter per pass from its inbox; the receive thread fills the inbox.
//
// All sequence state lives in the object, so one process can run several
// clients (the tests do).

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "math/fixed.h"
#include "netlib/net_bad_datagrams.h"
#include "netlib/net_lock.h"
#include "world_seams/client_seam.h"
#include "zorbin/llist.h"

class Directory;
class RejoinTokenStore;
class NetSocketListener;
class NetSocketSession;
class NetThread;
struct NetPacket;

#define CLIENT_PASSWORD_SIZE 128
#define CLIENT_VERSION_SIZE 128
#define CLIENT_TOKEN_SIZE 64
#define CLIENT_JOIN_KEY_SIZE 17

// A chat line sent reliably: sent again until the server's update brings it
// back.
class PendingChatMessage
{
public:
    PendingChatMessage(int teamId, int channel, const char *text, bool spectator, int messageId);
    ~PendingChatMessage();
    PendingChatMessage(const PendingChatMessage &) = delete;
    PendingChatMessage &operator=(const PendingChatMessage &) = delete;

    int m_teamId;
    int m_channel;
    char *m_text;
    bool m_spectator;
    int m_messageId;
};

// A game command that has not come back in an update yet.
class PendingCommand
{
public:
    PendingCommand(int commandId, Directory *letter, double firstSent);
    ~PendingCommand();
    PendingCommand(const PendingCommand &) = delete;
    PendingCommand &operator=(const PendingCommand &) = delete;

    int m_commandId;
    Directory *m_letter;       // owned: a copy of what was sent
    double m_firstSent;
    double m_resendTime;
};

class ClientToServer : public ClientSeam
{
public:
    ClientToServer();
    ~ClientToServer() override;

    ClientToServer(const ClientToServer &) = delete;
    ClientToServer &operator=(const ClientToServer &) = delete;

    // --- set-up and connection ------------------------------------------------
    // (Re)creates the listener on the preference "NetworkClientPort",
    // falling back to a port the system chooses.
    void OpenConnections();
    // Starts connecting; false, with nothing changed, when the listener is
    // not open or the address cannot be resolved.
    bool ClientJoin(const char *ip, int port);
    // Where the tokens for a return to a server's game are kept across
    // restarts of the program (not owned); null keeps them for this run only.
    void SetRejoinTokenStore(RejoinTokenStore *store) { m_tokenStore = store; }
    void ClientLeave(bool notifyServer);
    bool IsConnected() const;
    // Forgets every sequence id and asks the server for everything again.
    void Resynchronise();
    // The joined server as given to ClientJoin; false when not joined.
    bool GetServerDetails(char *ip, int ipSize, int *port) const;
    // The listener's public address as learnt by the matchmaker; false,
    // with the outputs untouched, until learnt.
    bool GetIdentity(char *ip, int ipSize, int *port) const;
    // The matchmaker's identity requests from the listener (nothing without
    // a matchmaker host).
    void StartIdentifying();
    void StopIdentifying();
    int GetLocalPort() const;

    // The key that the hosting program's server made: the local client
    // shows it in its join request, so that the server knows which client
    // hosts. Null or empty for none.
    void SetHostKey(const char *key);

    // --- once per pass of the main loop ------------------------------------------
    void Advance();
    // The next letter to apply (owned by the caller), or null.
    Directory *GetNextLetter();
    void AdvanceSender();
    // Executes one update ("sh") on the world, command by command. The
    // caller keeps the letter.
    void ProcessServerUpdates(Directory *update);

    // The rest of a run of empty updates goes back to the head of the inbox,
    // to be taken as the next update.
    void PutLetterAtHead(Directory *letter);

    // --- sending ------------------------------------------------------------
    // Takes ownership; the letter must carry a string command.
    void SendLetter(Directory *letter);

    void RequestTeam(int teamType);
    void RequestSpectate();
    // attractTimer: the attract game's request, which also draws the
    // computer team's attack timer on every peer.
    void RequestToggleReady(int teamId, unsigned char seedByte, bool attractTimer = false);
    void RequestAlliance(int teamId, int allianceId);
    void RequestTerritory(int teamId, int territoryId, int mode);
    void RequestNewFleet(int teamId);
    void RequestStateChange(int objectId, int state);
    void RequestActionOnObject(int objectId, int targetObjectId, Fixed longitude, Fixed latitude);
    void RequestPlacement(int teamId, int unitType, Fixed longitude, Fixed latitude, int fleetId);
    void RequestLanding(int objectId, int targetObjectId, int action);
    void RequestSetWaypoint(int objectId, Fixed longitude, Fixed latitude);
    void RequestClearActionQueue(int objectId);
    void RequestFleetMovement(int teamId, int fleetId, Fixed longitude, Fixed latitude);
    void RequestOptionChange(int optionIndex, int value);
    void RequestOptionChange(int optionIndex, const char *value);
    void RequestGameSpeed(int teamId, int speed) override;
    void RequestTeamName(int id, const char *name, bool spectator);
    void RequestAggressionChange(int teamId, int aggression);
    void SendChatMessage(int teamId, int channel, const char *text, int messageId, bool spectator);
    void SendChatMessageReliably(int teamId, int channel, const char *text, bool spectator);
    void ReceiveChatMessage(int teamId, int messageId);
    void RequestStartVote(int teamId, int voteType, int voteData);
    void RequestCastVote(int teamId, int voteId, int choice);
    void RequestCeaseFire(int teamId, int otherTeamId);
    void RequestShareRadar(int teamId, int otherTeamId);
    void RequestRemoveTeam(int teamId);
    void RequestClearLastAction(int objectId);
    void RequestWhiteBoard(int teamId, int action, int pointId, Fixed longitude1, Fixed latitude1,
                           Fixed longitude2, Fixed latitude2) override;
    void SendTeamScore(int teamId, int score) override;
    // Reports the sync value of an applied update. The values of
    // consecutive updates are held and go as one report once no further
    // update waits to be applied, once a report is full or after a
    // twentieth of a second.
    void SendSyncValue(int sequenceId, unsigned char syncValue);

    // --- receiving (receive thread) -------------------------------------------
    static void ListenerThread(NetThread *thread);
    void ReceivePacket(NetPacket *packet);
    // One datagram's bytes from an IPv4 address and port (network order).
    void ReceiveDatagram(const char *data, int length, bool truncated, uint32_t fromAddress,
                         uint16_t fromPort);
    // Files one letter from that sender (takes ownership).
    void ReceiveLetter(Directory *letter, uint32_t fromAddress, uint16_t fromPort);

    // --- queries ---------------------------------------------------------------
    int GetEstimatedServerSeqId();
    float GetEstimatedLatency();
    bool IsSequenceIdInQueue(int sequenceId);
    int CountSequenceGaps();
    int PeekNextSequenceId();
    void SetSyncState(int clientId, bool inSync);
    bool IsSynchronised(int clientId);
    int GetClientId() override { return m_clientId; }
    // The client the server named as the host's, -1 until known.
    int GetHostClientId() const { return m_hostClientId; }
    int CountPendingCommands() const { return m_pendingCommands.Size(); }
    // Ships of that type and team whose placement into a fleet ("cj") this
    // client sent and no update has brought back yet: neither applied nor
    // refused, the world's counts and credits still hold them.
    int CountPendingFleetPlacements(int teamId, int unitType) const;
    int CountPendingChatMessages() const { return m_chatSendQueue.Size(); }
    int GetLastValidSequenceId() const { return m_lastValidSequenceIdFromServer.load(std::memory_order_relaxed); }
    int GetServerSequenceId() const { return m_serverSequenceId.load(std::memory_order_relaxed); }
    // Bytes per second; the listener thread writes them.
    float GetSendRate() const { return m_sendRate.load(std::memory_order_relaxed); }
    float GetReceiveRate() const { return m_receiveRate.load(std::memory_order_relaxed); }
    int CountInbox();
    // Join requests sent since the last ClientJoin.
    int GetJoinAttempts() const { return m_joinAttempts; }
    // The server keeps join requests from this address out for seconds
    // more: the client goes on asking, and the joining window says why.
    void NoteKeptOut(int seconds);
    // Whole seconds of that wait still left; 0 when none.
    int KeptOutSecondsLeft() const;

    // --- the client's clock --------------------------------------------------
    // The last executed sequence id: -2 idle, -1 once the client id is known.
    int GetLastProcessedSeqId() const { return m_lastProcessedSeqId; }
    void SetLastProcessedSeqId(int sequenceId) { m_lastProcessedSeqId = sequenceId; }
    // The real time at which sequence id 0 is estimated to have been issued;
    // the largest float when no game is known.
    double GetGameStartTime() const { return m_gameStartTime.load(std::memory_order_relaxed); }
    void SetGameStartTime(double time) { m_gameStartTime.store(time, std::memory_order_relaxed); }

    // --- for tests and tools --------------------------------------------------
    // The clock of every timer here (HighResTime by default).
    void SetClock(double (*clock)()) { m_clock = clock ? clock : m_defaultClock; }
    // Datagrams go to the hook instead of the socket; joining then needs no
    // listener.
    void SetSendHook(std::function<void(const char *data, int length)> hook) { m_sendHook = hook; }
    // Datagrams written to the server and taken in by the receive thread
    // (the latter once filed): see Server's counts of the same.
    std::atomic<long long> m_datagramsSent{0};
    std::atomic<long long> m_datagramsReceived{0};

    // --- state read and written by the application's letter handling ----------
    std::atomic<int> m_connectionState;      // 0 none, 1 connecting, 2 id received, 3 connected
    int m_clientId;
    char m_password[CLIENT_PASSWORD_SIZE];
    char m_serverVersion[CLIENT_VERSION_SIZE];
    bool m_connectingWindowOpen;
    float m_resyncTime;

private:
    double Now() const { return m_clock(); }
    float TickLength() const;
    // False when the letter was refused (and deleted).
    bool QueueLetter(Directory *letter);
    // Keeps a copy of a game command to send again until it comes back.
    void SendGameCommand(Directory *letter);
    void ResendDueCommands(double now);
    void NoteCommandsComeBack(const Directory *update);
    // Whether an update was made after this connection was admitted. A
    // returning player gets its old client id back and numbers its commands
    // and chat lines from 0 again; the updates before its admission carry
    // the old connection's numbers, which are not this one's.
    bool IsOfThisConnection(const Directory *update) const;
    void FileLetter(Directory *letter, int depth);
    // Whether GetNextLetter would give a letter to apply now.
    bool IsNextLetterReady();
    void SendHeldSyncValues();
    void RepeatReportWhileWaiting(double now);
    void CheckShownName();
    void CountReceived(int bytes);
    void EmptyInbox();

    char *m_serverIp;
    int m_serverPort;
    std::atomic<uint32_t> m_serverAddress;   // network order, as a datagram shows it
    std::atomic<uint16_t> m_serverPortNetwork;
    NetSocketListener *m_listener;
    NetThread *m_listenerThread;
    NetSocketSession *m_sendSocket;
    NetBadDatagramLog m_badDatagrams;
    NetLock m_inboxMutex;
    NetLock m_outboxMutex;
    LList<Directory *> m_inbox;
    LList<Directory *> m_outbox;
    LList<PendingChatMessage *> m_chatSendQueue;
    LList<PendingCommand *> m_pendingCommands;
    int m_nextChatMessageId;
    float m_chatResendTime;
    int m_nextCommandId;
    int m_admittedAt;   // from "sd"; -1: a server that does not say
    std::atomic<int> m_lastValidSequenceIdFromServer;
    std::atomic<int> m_serverSequenceId;
    std::atomic<float> m_sendRate;
    std::atomic<float> m_receiveRate;
    LList<int> m_outOfSyncClients;
    float m_retryTime;
    int m_joinAttempts;
    double m_keptOutUntil = 0.0;
    int m_hostClientId;
    char m_hostKey[CLIENT_TOKEN_SIZE];
    // Issued by the server this client last joined, for a return to it.
    char m_rejoinToken[CLIENT_TOKEN_SIZE];
    char m_rejoinTokenServer[64];
    int m_rejoinTokenPort;
    RejoinTokenStore *m_tokenStore = nullptr;
    // Drawn by every ClientJoin and shown in each of its join requests.
    char m_joinKey[CLIENT_JOIN_KEY_SIZE];

    int m_lastProcessedSeqId;
    // Sync values not yet reported, of the ids from m_syncHeldFirstId on,
    // held since m_syncHeldSince.
    std::vector<unsigned char> m_heldSyncValues;
    int m_syncHeldFirstId = -1;
    double m_syncHeldSince = 0.0;
    // The last value reported (its id -1 when none since joining), and
    // when a letter last left.
    int m_lastReportedId = -1;
    unsigned char m_lastReportedValue = 0;
    double m_lastLetterSent = 0.0;
    std::atomic<double> m_gameStartTime;
    // A copy of the application's "game running" that the receive thread
    // may read.
    std::atomic<bool> m_gameRunning;

    // Bandwidth windows: the receive side is the receive thread's alone.
    double m_receiveWindowStart;
    int m_receiveWindowBytes;
    double m_sendWindowStart;
    int m_sendWindowBytes;

    double (*m_clock)();
    double (*m_defaultClock)();
    std::function<void(const char *, int)> m_sendHook;
};

#endif
