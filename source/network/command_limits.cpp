/*
 * Checks a game command's letter against the world's limits and returns why the world would refuse
 * it, or null. For each command in the table, every position is read as two fixed-point values and
 * tested with World::IsOrderPosition. For a fleet request, the team named under "db" is asked
 * whether it may create another fleet.
 */
#include "network/command_limits.h"

#include <cstring>

#include "math/fixed.h"
#include "network/letters.h"
#include "world/team.h"
#include "world/world.h"
#include "zorbin/directory.h"

namespace {

// The points each command carries: longitude and latitude keys, as the
// update dispatcher reads them.
struct CommandPoints
{
    const char *code;
    const char *keys[2][2];
    // How many rows of keys hold a position; rows past it are null and never read.
    int numPoints;
};

const CommandPoints POINT_COMMANDS[] = {
    { NET_KORVEX_ACTION, { { "dj", "dk" }, { nullptr, nullptr } }, 1 },
    { NET_KORVEX_PLACEMENT, { { "dj", "dk" }, { nullptr, nullptr } }, 1 },
    { NET_KORVEX_SET_WAYPOINT, { { "dj", "dk" }, { nullptr, nullptr } }, 1 },
    { NET_KORVEX_FLEET_MOVE, { { "dj", "dk" }, { nullptr, nullptr } }, 1 },
    { NET_KORVEX_WHITEBOARD, { { "dj", "dk" }, { "dx", "dy" } }, 2 },
};

bool ReadFixed(const Directory *command, const char *key, Fixed *value)
{
    // The type test comes first, so a key that is present with another type counts as missing.
    return command->HasData(key, DIRECTORY_TYPE_FIXED) && command->GetDataFixed(key, value);
}

}  // namespace

const char *CommandBeyondWorldLimits(const Directory *command, World *world)
{
    const char *code = LetterCommand(command);
    if (!code) return nullptr;

    for (const CommandPoints &points : POINT_COMMANDS) {
        if (strcmp(code, points.code) != 0) continue;
        for (int i = 0; i < points.numPoints; ++i) {
            Fixed longitude, latitude;
            // The world's dispatcher skips a command without them as well.
            if (!ReadFixed(command, points.keys[i][0], &longitude) ||
                !ReadFixed(command, points.keys[i][1], &latitude)) {
                return "its position is missing";
            }
            if (!World::IsOrderPosition(longitude, latitude)) return "its position lies off the map";
        }
        return nullptr;
    }

    // Reached only for codes not in the table; without a world or a char "db" value the fleet
    // limit goes unchecked.
    if (strcmp(code, NET_KORVEX_REQUEST_FLEET) == 0 && world &&
        command->HasData("db", DIRECTORY_TYPE_CHAR)) {
        Team *team = world->GetTeam((unsigned char)command->GetDataChar("db"));
        if (team && !team->CanCreateFleet()) return "the team holds all the fleets it may";
    }
    return nullptr;
}
