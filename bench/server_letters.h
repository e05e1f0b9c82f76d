// Letters to a server, as the benchmarks that feed one build them.
#pragma once

#include <string>

#include "network/letters.h"
#include "zorbin/directory.h"

// A command letter of the given code, to be filled in.
inline Directory *NewLetter(const char *command)
{
    Directory *letter = new Directory();
    letter->CreateData(NET_KORVEX_COMMAND, command);
    return letter;
}

// The letter as the datagram a client sends; the letter is freed.
inline std::string Datagram(Directory *letter)
{
    letter->SetName(NET_KORVEX_MESSAGE);
    int length = 0;
    char *bytes = letter->WriteToBuffer(&length);
    std::string datagram(bytes, (size_t)length);
    delete[] bytes;
    delete letter;
    return datagram;
}
