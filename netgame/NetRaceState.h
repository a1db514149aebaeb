#pragma once
#include <cstdint>

// What a network race keeps between its start and its result screens.

// The local player's results: of the last race, and summed over the game's races.
struct TNetLocalResults {
  int32_t raceTime = 0, flagTime = 0, frags = 0;
  int32_t totalRaceTime = 0, totalFlagTime = 0, totalFrags = 0;
};

// One ranked row, as the result screens read it.
struct TNetResult {
  int32_t raceTime = 0, flagTime = 0, frags = 0;
  int32_t totalRaceTime = 0, totalFlagTime = 0, totalFrags = 0;
  int32_t team = 0;
  char name[32] = {};
};

extern TNetLocalResults gNetLocalResults;
extern TNetResult gNetResult;
extern uint32_t gNetResultCount;   // the rows: the stations at the race start
extern int32_t gNetRaceCompleted;  // the local player finished the race
extern int32_t gNetTotalRanked;    // the game's ranking of this race is done

// Race times beyond this many ms (ten billion cut to 32 bits) never count as a finish.
constexpr int32_t kNetNoRaceTime = 1410065408;

// What init clears: the results, the ranks and the race's buffers.
void ResetNetRaceState();
void ResetNetResults();

// Polls every 10 ms until done() holds or ms have passed; the stations' answers arrive on the
// middleware's threads meanwhile. True when done() held.
bool NetWaitFor(bool (*done)(), int32_t ms);
