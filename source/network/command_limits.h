#ifndef _included_command_limits_h
#define _included_command_limits_h

// The world's limits on what a game command may carry, read off the letter
// as it reaches the server. Every peer's world refuses a command beyond
// them by the same tests (World::IsOrderPosition, Team::CanCreateFleet);
// the server drops such a command beforehand, so that it takes no room in
// an update nor in the history. A command that passes here may still be
// refused by the world for reasons of its own.

class Directory;
class World;

// Why the world would refuse the command for what it carries, or null when
// it passes. The host's world answers for the fleets a team holds: a team
// never loses one, so one that holds as many as it may there still does
// when the command comes to be applied. Without a world only the
// coordinates are checked.
const char *CommandBeyondWorldLimits(const Directory *command, World *world);

#endif
