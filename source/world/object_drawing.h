#ifndef _included_object_drawing_h
#define _included_object_drawing_h

// What the objects' drawing shares: the owner's colour, which way its icons
// face and how far ahead of the last tick a unit is drawn. Presentation
// only; nothing here changes the simulation.

#include "math/fixed.h"
#include "render/colour.h"

class World;

// The owning team's colour at full alpha; grey for a team that is gone (a
// unit outlives its team when the team is removed from the game).
Colour ObjectTeamColour(World *world, int teamId);

// Units of a team whose home territory (the first it took) is Russia,
// South Asia or Africa are drawn mirrored, facing west.
bool IsMirroredTeam(World *world, int teamId);

// Seconds of game time to draw a moving unit ahead of its last simulated
// position: the prediction time scaled by the game speed.
Fixed PredictionSeconds(World *world);

// The frame's prediction time itself, unscaled.
float PredictionTime();

#endif
