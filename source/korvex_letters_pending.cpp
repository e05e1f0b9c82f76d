#include "korvex.h"
#include "network/client_to_server.h"

// Placeholders until the client applies what the server sends.

bool ProcessServerLetters(Directory *) { return true; }
unsigned char GenerateSyncValue() { return 0; }
void DumpSyncLog(const char *) {}
void UpdateLobbyCountdown() {}
void RestartTestBed(int, const char *) {}
void ActivateRandomMod() {}
void ClientToServer::ProcessServerUpdates(Directory *) {}
