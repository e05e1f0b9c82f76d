#ifndef _included_world_digest_h
#define _included_world_digest_h

// A digest of the whole simulated state of a world: every object, every
// team's tallies, units, fleets and computer-player state, and every city's
// population. Two peers whose worlds differ anywhere give different digests,
// whatever their hosts. Used by the headless runner and the test peers.

#include <cstdint>

class World;

uint64_t WorldDigest(World &world);

#endif
