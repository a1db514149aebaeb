#pragma once
#include <cstdint>

#include "core/Timer.h"

// A game event that the race world posts for every station to apply.
struct TGameEvent {
  uint8_t player = 0;  // set by addEvent to the local player number
  uint8_t kind = 0;
  int32_t values[4] = {};  // a 64-bit key takes two, low word first
};

// Kinds of game events.
enum : uint8_t {
  kGameEventDead = 0,
  kGameEventModuleChange = 1,
  kGameEventModuleStart = 2,
  kGameEventBonusTaken = 3,
  kGameEventBonusUsed = 4,
  kGameEventModuleFired = 5,
  kGameEventGetFlag = 6,        // b the network number of the pod that takes the flag
  kGameEventMissileEnded = 64,  // a and b the missile's name key, c and d its target code
};

// The outgoing events wait in a ring of this many, the oldest overwritten.
constexpr int32_t kGameEventRingSize = 256;

// The network game, as far as the frame asks it. No network game exists yet: it is never
// initialised, and the frame runs as on a single machine.
class TNetworkManager {
 public:
  static int isInitialized();
  // Applies received events and sends the local ones, once per frame.
  static void update();
  // Sets the network race up at race start.
  static void gameInit();
  // Tells the other stations this one is ready and waits for theirs; nothing outside a network
  // game, which is all there is so far.
  static void readyToPlay(int32_t flag);
  // Stamps the event with the local player number and queues it in the outgoing ring; 1.
  static int addEvent(const TGameEvent& event);

  static TGameEvent outgoing[kGameEventRingSize];
  static uint8_t outgoingNext;  // the slot the next event takes
};

extern int32_t gNetLocalPlayer;  // 1 to 8
extern int32_t gNetGameType;     // 1 SOLO, 2 TEAM, 3 FLAG, 4 FOX
extern int32_t gNetHasFlag;      // 1 while the local player holds the flag
extern int32_t gNetFlagHolder;   // network number of the pod that holds the flag
// While positive the flag cannot be taken from its holder.
extern int32_t gNetFlagProtection;
extern TStopwatch gNetFlagStopwatch;  // runs while the local player holds the flag
