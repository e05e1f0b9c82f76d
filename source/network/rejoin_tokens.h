#ifndef _included_rejoin_tokens_h
#define _included_rejoin_tokens_h

// The tokens that servers issued for a return to their running games, kept
// across restarts of the program: a player whose program ended (the
// commonest way to be dropped) shows the token again and gets its team back
// from the computer. One "address:port,token" line per server, newest first,
// at most REJOIN_TOKENS_MAX, in "rejoin-tokens.txt" in the user's data
// folder. A token hands its team to whoever shows it, so the file is the
// user's alone to read, and it is replaced whole or not at all.

#include <string>
#include <vector>

#define REJOIN_TOKENS_FILE "rejoin-tokens.txt"
#define REJOIN_TOKENS_MAX 10
// Longest address and token kept; longer ones are not kept at all.
#define REJOIN_TOKEN_ADDRESS_LENGTH 63
#define REJOIN_TOKEN_LENGTH 63
// The file is read this far and no further.
#define REJOIN_TOKENS_FILE_LIMIT 4096

struct RejoinTokenEntry
{
    std::string m_address;
    int m_port;
    std::string m_token;
};

class RejoinTokenStore
{
public:
    // An empty path keeps the file in the user's data folder, as it is when
    // asked (the folder follows HOME).
    explicit RejoinTokenStore(const std::string &path = "");

    // The token kept for the server; false when none is.
    bool Find(const char *address, int port, char *token, size_t size) const;
    // Keeps the token for the server in front of the others, in place of
    // the one it had. False when the file could not be written, or the
    // address or token is not one a line can hold.
    bool Keep(const char *address, int port, const char *token);

    std::string Path() const;

    // The lines of a file's text that hold a usable entry, in order; any
    // other line is skipped, and so is a server named a second time.
    static std::vector<RejoinTokenEntry> Parse(const std::string &text);
    static bool IsUsableAddress(const char *address);
    static bool IsUsableToken(const char *token);

private:
    std::vector<RejoinTokenEntry> Read() const;

    std::string m_path;
};

// The program's store, in the user's data folder.
RejoinTokenStore &UserRejoinTokens();

#endif
