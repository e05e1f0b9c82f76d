// What the end-to-end drivers share: a steady clock, reading what a peer
// wrote, and starting a peer as a process of its own.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Seconds of a steady clock.
double Now();

// The whole file, or an empty text when it cannot be read.
std::string ReadFile(const std::string &path);

// The last lines of a file on the standard error (nothing when it cannot be
// read): what a peer saw, shown by a failing driver.
void PrintTail(const std::string &path, size_t lines);

// A UDP port that no socket holds on any address now, below the range the
// system hands out to sockets that ask for any port: none of those takes
// it while a peer that was bound to it starts again. -1 when none is free.
int FreeFixedUdpPort();

// Starts args[0] with args in a new process whose HOME and working folder
// are home (the XDG folders follow HOME), its output going to
// home/peer.log. Returns the process id, or -1 when fork fails.
pid_t StartPeer(std::vector<std::string> args, const std::string &home);
