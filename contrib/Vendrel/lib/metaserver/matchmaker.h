#ifndef _included_matchmaker_h
#define _included_matchmaker_h

// The matchmaker client: every listening socket of the game (the client's,
// and the server's while hosting) asks the matchmaker service every 10 s,
// from that very socket, which public address and port the service sees;
// the requests also keep a router's mapping open. A joining client asks the
// service to tell the server its public address, and the server then sends
// one datagram to it, which opens the server's router for the client.
//
// Trust: identity replies and relayed connection requests count only when
// they come from the service's own address and port; the answers to relayed
// requests are rate-limited, so the service cannot turn a server into a
// datagram cannon. Identity threads are stopped and joined before their
// socket may close.

#include <netinet/in.h>

class Directory;
class NetSocketListener;

#define NET_MATCHMAKER_MESSAGE          "match"
#define NET_MATCHMAKER_REQUEST_IDENTITY "aa"
#define NET_MATCHMAKER_IDENTIFY         "ab"
#define NET_MATCHMAKER_REQUEST_CONNECT  "ac"
#define NET_MATCHMAKER_RECEIVED_CONNECT "ad"
#define NET_MATCHMAKER_UNIQUEID         "ae"
#define NET_MATCHMAKER_YOURIP           "af"
#define NET_MATCHMAKER_YOURPORT         "ag"
#define NET_MATCHMAKER_TARGETIP         "ah"
#define NET_MATCHMAKER_TARGETPORT       "ai"

// Relayed connection requests answered, at most.
#define MATCHMAKER_MAX_RELAYS_PER_SECOND 4
#define MATCHMAKER_IDENTITY_PERIOD_MS    10000

void MatchMaker_SetMatchMakerAddress(const char *host, int port);
// A service host is set.
bool MatchMaker_HasAddress();

void MatchMaker_StartRequestingIdentity(NetSocketListener *listener);
// Ends the listener's identity thread and waits for it: the socket may
// close as soon as this returns.
void MatchMaker_StopRequestingIdentity(NetSocketListener *listener);
bool MatchMaker_IsRequestingIdentity(NetSocketListener *listener);
bool MatchMaker_IsIdentityKnown(NetSocketListener *listener);
// Copies the public address (at most ipSize - 1 characters) and port; false,
// with the outputs untouched, until known.
bool MatchMaker_GetIdentity(NetSocketListener *listener, char *ip, int ipSize, int *port);

void MatchMaker_RequestConnection(const char *serverIp, int serverPort, const Directory *clientRecord);

// Whether a datagram from this address and port comes from the service.
bool MatchMaker_IsFromService(const struct sockaddr_in &from);

// On the listener's receive thread; always true. from is the datagram's
// sender: "ab" and "ac" count only from the service.
bool MatchMaker_ReceiveMessage(NetSocketListener *listener, Directory *message, const struct sockaddr_in &from);

// For tests: the clock of the relay limit (HighResTime when null), and the
// period of the identity requests.
void MatchMaker_SetClock(double (*clock)());
void MatchMaker_SetIdentityPeriod(int milliseconds);
// Answers to relayed requests go to the hook instead of the socket (null
// restores the socket).
typedef void (*MatchMakerSendHook)(const struct sockaddr_in &to, const char *data, int length);
void MatchMaker_SetSendHook(MatchMakerSendHook hook);

#endif
