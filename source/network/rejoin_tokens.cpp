/*
 * Stores one rejoin token per server address and port in a small text file, newest first. Nothing
 * is cached: every Find and Keep reads the file afresh, and Read caps how much is read before
 * handing the text to Parse. Parse keeps only whole, valid, first-seen lines. Keep puts the new
 * line in front of the old ones, writes them to a temporary file and renames it over the old one.
 */
#include "network/rejoin_tokens.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "misc/debug_utils.h"
#include "misc/user_paths.h"

namespace {

bool IsAddressChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
           c == '_';
}

bool IsTokenChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A port written as 1 to 5 digits, 1 to 65535.
bool ParsePort(const std::string &text, int *port)
{
    // Leading zeros are accepted within five digits, so "00080" gives 80. "000080" is refused for
    // its length, and "65536" is refused for its range.
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    *port = value;
    return true;
}

bool WriteAll(int handle, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        // A short write advances done and loops. EINTR retries; any other error, or a zero-byte
        // write, gives false.
        const ssize_t wrote = write(handle, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += (size_t)wrote;
    }
    return true;
}

}  // namespace

RejoinTokenStore::RejoinTokenStore(const std::string &path) : m_path(path) {}

std::string RejoinTokenStore::Path() const
{
    // An empty m_path is resolved on every call, so the file follows the data directory as it is
    // at that moment.
    return m_path.empty() ? UserDataDirectory() + "/" + REJOIN_TOKENS_FILE : m_path;
}

bool RejoinTokenStore::IsUsableAddress(const char *address)
{
    if (!address || !address[0] || strlen(address) > REJOIN_TOKEN_ADDRESS_LENGTH) return false;
    for (const char *c = address; *c; ++c) {
        if (!IsAddressChar(*c)) return false;
    }
    return true;
}

bool RejoinTokenStore::IsUsableToken(const char *token)
{
    if (!token || !token[0] || strlen(token) > REJOIN_TOKEN_LENGTH) return false;
    for (const char *c = token; *c; ++c) {
        if (!IsTokenChar(*c)) return false;
    }
    return true;
}

std::vector<RejoinTokenEntry> RejoinTokenStore::Parse(const std::string &text)
{
    std::vector<RejoinTokenEntry> entries;
    size_t at = 0;
    // Lines after the REJOIN_TOKENS_MAX-th kept entry are never looked at.
    while (at < text.size() && entries.size() < REJOIN_TOKENS_MAX) {
        size_t end = text.find('\n', at);
        // Only whole lines: a file cut short leaves its last line out.
        if (end == std::string::npos) break;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        const size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        // The address may not contain ':', so this finds the separator before the comma. For
        // "host:5000,ab12" it gives address "host", port text "5000" and token "ab12". A token
        // with a second comma fails IsUsableToken.
        const size_t colon = line.rfind(':', comma);
        if (colon == std::string::npos) continue;
        RejoinTokenEntry entry;
        entry.m_address = line.substr(0, colon);
        entry.m_token = line.substr(comma + 1);
        if (!ParsePort(line.substr(colon + 1, comma - colon - 1), &entry.m_port)) continue;
        if (!IsUsableAddress(entry.m_address.c_str()) || !IsUsableToken(entry.m_token.c_str())) continue;
        // The first line for a server wins. Keep writes the newest first, so a repeat is an older
        // token.
        bool named = false;
        for (const RejoinTokenEntry &earlier : entries) {
            named = named || (earlier.m_address == entry.m_address && earlier.m_port == entry.m_port);
        }
        if (!named) entries.push_back(entry);
    }
    return entries;
}

std::vector<RejoinTokenEntry> RejoinTokenStore::Read() const
{
    const int handle = open(Path().c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) return {};
    std::string text;
    char buffer[1024];
    // A missing file gives an empty list. Bytes past REJOIN_TOKENS_FILE_LIMIT are never read, and
    // Parse then drops the partial line at the cut.
    while (text.size() < REJOIN_TOKENS_FILE_LIMIT) {
        const size_t wanted = std::min(sizeof(buffer), (size_t)REJOIN_TOKENS_FILE_LIMIT - text.size());
        const ssize_t got = read(handle, buffer, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, (size_t)got);
    }
    close(handle);
    return Parse(text);
}

bool RejoinTokenStore::Find(const char *address, int port, char *token, size_t size) const
{
    if (!token || size == 0 || !address) return false;
    for (const RejoinTokenEntry &entry : Read()) {
        if (entry.m_address == address && entry.m_port == port) {
            // The token and its terminator must fit: size 64 holds a 63-character token. A token
            // that does not fit gives false, not a truncated copy.
            if (entry.m_token.size() >= size) return false;
            snprintf(token, size, "%s", entry.m_token.c_str());
            return true;
        }
    }
    return false;
}

bool RejoinTokenStore::Keep(const char *address, int port, const char *token)
{
    // Everything is checked before the file is touched, so a line written here always parses back.
    if (!IsUsableAddress(address) || !IsUsableToken(token) || port < 1 || port > 65535) return false;
    std::vector<RejoinTokenEntry> entries = Read();
    std::string text = std::string(address) + ":" + std::to_string(port) + "," + token + "\n";
    // The new line counts as the first one kept. With ten entries stored, the new line and the
    // first nine old ones are written, and the oldest drops off.
    int kept = 1;
    for (const RejoinTokenEntry &entry : entries) {
        if (kept >= REJOIN_TOKENS_MAX) break;
        if (entry.m_address == address && entry.m_port == port) continue;
        text += entry.m_address + ":" + std::to_string(entry.m_port) + "," + entry.m_token + "\n";
        ++kept;
    }

    const std::string path = Path();
    const size_t slash = path.rfind('/');
    // A path with no slash, or only a leading slash, needs no directory created.
    if (slash != std::string::npos && slash > 0 && !CreateDirectoryPath(path.substr(0, slash))) return false;
    const std::string temporary = path + ".tmp";
    // A stale temporary file would make the O_EXCL open fail.
    unlink(temporary.c_str());
    const int handle = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool written = handle >= 0;
    // Whatever the umask says, nobody else reads it.
    if (written) written = fchmod(handle, 0600) == 0 && WriteAll(handle, text);
    if (handle >= 0 && close(handle) != 0) written = false;
    // The rename replaces the whole file at once. On any failure the old file is left as it was
    // and the temporary file is removed.
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        LogWrite("Failed to write %s\n", path.c_str());
        if (handle >= 0) unlink(temporary.c_str());
        return false;
    }
    return true;
}

RejoinTokenStore &UserRejoinTokens()
{
    // Built on first use with an empty path, so it uses the user's data folder.
    static RejoinTokenStore s_store;
    return s_store;
}
