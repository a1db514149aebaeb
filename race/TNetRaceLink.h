#pragma once
#include <cstdint>
#include <map>

struct TGameEvent;

// The network key of a missile: its name hash continued over "P", the shooter's number as a
// digit, and a zero. The shooter and every other station work out the same key for one missile.
uint64_t NetMissileKey(uint64_t missileKey, int32_t shooter);

// The key the next missile a script starts is known under on the network, 0 for none; each
// started missile is registered under it, which is then cleared.
extern uint64_t gNetMissileKey;
// Network keys to this station's copies of the other stations' missiles.
extern std::map<uint64_t, uint64_t> gNetMissileKeys;
// Called by every missile launch of a script with the launched missile's key.
void RegisterNetMissile(uint64_t localKey);

// One event received from another station, applied to this station's race; every number that
// came from the network is checked before it picks a pod, a bonus or a missile.
void ApplyNetEvent(const TGameEvent& event);

// Installs the race's answers to the network game (once; later calls change nothing).
void InstallNetRaceLink();

// This station's network race ends: the others see its player dead when it did not finish and get
// its results, its attributes take it back to the room, and the menus have their own player again
// for their next race.
void EndNetworkRace();
