#include "world/world.h"
#include "world/world_object.h"

// Percent chance that one attack destroys the defender, [defender][attacker]
// by object type. The same table on every peer, never changed by options.
static const int s_attackOdds[NumObjectTypes][NumObjectTypes] = {
    //  -   city silo radar nuke expl sub  ship base fight bomb carr torn sauc
    {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // none
    {   0,   0,   0,   0,  99,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // city
    {   0,   0,   0,   0,  99,   0,   0,   0,   0,   0,   0,   0,   0,  50 },  // silo
    {   0,   0,   0,   0,  99,   0,   0,   0,   0,   0,   0,   0,   0,  50 },  // radar station
    {   0,   0,  25,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // nuke
    {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // explosion
    {   0,   0,   0,   0,  99,   0,  10,  30,   0,   3,  25,  30,   0,  50 },  // sub
    {   0,   0,   0,   0,  99,   0,  20,  10,   0,  10,  25,   0,   0,  50 },  // battleship
    {   0,   0,   0,   0,  99,   0,   0,   0,   0,   0,   0,   0,   0,  50 },  // air base
    {   0,   0,  10,   0,   0,   0,   0,  30,   0,  10,   0,   0,   0,  50 },  // fighter
    {   0,   0,  10,   0,   0,   0,   0,  20,   0,  30,   0,   0,   0,  50 },  // bomber
    {   0,   0,   0,   0,  99,   0,  20,  20,   0,  10,  25,   0,   0,  50 },  // carrier
    {   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0 },  // tornado
    {   0,   0,  10,   0,   0,   0,   0,  10,   0,  10,   0,   0,   0,   0 },  // saucer
};

int World::GetAttackOdds(int attackerType, int defenderType)
{
    if (attackerType < 0 || attackerType >= NumObjectTypes) return 0;
    if (defenderType < 0 || defenderType >= NumObjectTypes) return 0;
    return s_attackOdds[defenderType][attackerType];
}

int World::GetAttackOdds(int attackerType, int defenderType, int attackerObjectId)
{
    // The firing object's own answer counts when it still exists: its
    // current state decides which of its weapons fires.
    WorldObject *attacker = GetWorldObject(attackerObjectId);
    if (attacker) return attacker->GetAttackOdds(defenderType);
    return GetAttackOdds(attackerType, defenderType);
}
