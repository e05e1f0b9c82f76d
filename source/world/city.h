#ifndef _included_city_h
#define _included_city_h

// A population centre. Cities come from the earth data, which owns them;
// the world lists the ones in play and gives each the id 100000 + its index
// in that list.

#include "world/world_object.h"

class World;

class City : public WorldObject
{
public:
    explicit City(const char *name);
    ~City() override;

    // A city has no timers, orders or sightings of its own to advance and is
    // never removed.
    bool Update() override;

    // The structures' form (a blast hitting a stock) does nothing for a city.
    using WorldObject::NukeStrike;
    // One blast reaching the city: the dead, the teams' counters and the map
    // messages. The world passes directHitAllowed until one city of the blast
    // has reported the direct hit; true when this strike is that hit.
    bool NukeStrike(int attackerTeamId, Fixed intensity, Fixed distance, bool directHitAllowed);

    // The people the nuke target search expects to find once numNukes more
    // have landed; -1 for an index outside the world's city list.
    static int GetEstimatedPopulation(int cityIndex, int numNukes);
    // The same estimate for a city whose population is at hand.
    static int EstimatePopulation(int population, int numNukes);

private:
    // Marks a landmark hit by the local player's strike on a non-friend.
    void RecordLandmark(World *world, int attackerTeamId);

public:
    char *m_name;          // owned; as in the earth data
    char *m_country;       // owned; upper case, null until the loader sets it
    int m_population;      // -1 until set
    bool m_capital;
    int m_numStrikes;
    int m_dead;
};

#endif
