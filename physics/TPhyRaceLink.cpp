/*
 * Holds the race's answers for the physics, null until installed.
 */
#include "physics/TPhyRaceLink.h"

TPhyRaceLink* gTPhyRaceLink = nullptr;
