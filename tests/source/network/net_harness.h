#ifndef _included_net_harness_h
#define _included_net_harness_h

// Small helpers for the lock-step tests: a clock the test moves by hand,
// letters built the way the peers build them, and datagrams read back.

#include <arpa/inet.h>

#include <memory>
#include <string>
#include <vector>

#include "network/letters.h"
#include "source/fake_clock.h"
#include "zorbin/directory.h"


inline Directory *Letter(const char *command)
{
    Directory *letter = new Directory();
    letter->SetName(NET_KORVEX_MESSAGE);
    letter->CreateData(NET_KORVEX_COMMAND, command);
    return letter;
}

// A server update as it arrives: with its sequence id and the server's next
// id.
inline Directory *Update(int sequenceId, int serverNext = 1000000)
{
    Directory *letter = Letter(NET_KORVEX_UPDATE);
    letter->CreateData(NET_KORVEX_SEQID, sequenceId);
    letter->CreateData(NET_KORVEX_LASTSEQID, serverNext);
    return letter;
}

inline std::unique_ptr<Directory> Parse(const std::string &bytes)
{
    std::unique_ptr<Directory> letter(new Directory());
    if (!letter->ReadFromBuffer(bytes.data(), (int)bytes.size())) return nullptr;
    return letter;
}

inline std::string Command(const Directory *letter)
{
    const char *command = LetterCommand(letter);
    return command ? command : "";
}

inline int IntOf(const Directory *letter, const char *key)
{
    int value = -12345;
    LetterInt(letter, key, &value);
    return value;
}

// The commands of an update, each as "code:sender".
inline std::vector<std::string> CommandsOf(const Directory *update)
{
    std::vector<std::string> commands;
    for (int i = 0; i < update->m_subDirectories.Size(); ++i) {
        if (!update->m_subDirectories.ValidIndex(i)) continue;
        const Directory *sub = update->m_subDirectories.GetData(i);
        if (sub->m_name && std::string(sub->m_name) == NET_KORVEX_PREVUPDATE) continue;
        commands.push_back(Command(sub) + ":" + std::to_string(IntOf(sub, NET_KORVEX_SENDERID)));
    }
    return commands;
}

inline uint32_t Address(const char *dotted)
{
    struct in_addr address;
    inet_pton(AF_INET, dotted, &address);
    return address.s_addr;
}

#endif
