#include "app/mod_system.h"

// The fuzzed client runs without a mod system (the letter handling checks
// for it), so the mods folder, the window and the sound engine that a
// commit reloads stay out of the target. These are never reached.

ModSystem *g_modSystem = nullptr;

void ModSystem::ActivateMod(const char *, const char *) {}
void ModSystem::ActivateModPath(const char *) {}
void ModSystem::Commit() {}
bool ModSystem::CommitRequired() { return false; }
void ModSystem::DeActivateAllCriticalMods() {}
void ModSystem::DeActivateAllMods() {}
bool ModSystem::IsInstalled(const char *, const char *) { return false; }
bool ModSystem::IsModPathActive(const char *) { return false; }
bool ModSystem::IsModPathInstalled(const char *) { return false; }
