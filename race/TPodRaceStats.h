#pragma once
#include <cstdint>

#include "core/Timer.h"

// Lap times before the first lap: 14 days in milliseconds.
constexpr uint32_t kNoLapTime = 1209600000u;

// A pod's race statistics and the state of its bonus-point feats (kill and overtaking series,
// loopings, airborne spins, shield hits). Times are milliseconds unless said otherwise; the
// module and rank times become percentages once the race is over.
struct TPodRaceStats {
  uint32_t kills = 0;
  uint32_t bestLapTime = kNoLapTime;
  uint32_t lastLapTime = kNoLapTime;
  int32_t bestLapSet = 0;
  int32_t lastLapSet = 0;
  float topSpeed = 0;      // km/h
  float averageSpeed = 0;  // km/h: speedSum / frameCount
  float speedSum = 0;
  float frameCount = 0;
  uint32_t timeInAttack = 0;
  uint32_t timeInSpeed = 0;
  uint32_t timeInDefence = 0;
  uint32_t negativeBonusesUsed = 0;
  uint32_t timeOnRank[8] = {};  // entry i for rank i + 1
  int32_t rating = 0;           // 0 to 100, computed at the end
  uint32_t negativeBonusCounters[6] = {};
  uint32_t loopingPoints = 0;
  uint32_t spinPoints = 0;
  uint32_t overtakingPoints = 0;
  uint32_t killPoints = 0;
  uint32_t shieldHits = 0;
  int32_t previousTrackShape = -2;    // track-shape code of the last frame
  int32_t loopingEntryProgress = -1;  // path progress at the last looping entry; -1 none
  int32_t wasAirborne = 0;
  float lifeAtLoopingEntry = -1.0f;   // -1 none
  float lifeAtTakeOff = -1.0f;        // -1 none
  int32_t shieldHitCounter = -1;      // -1 while the defence module is not running
  int8_t overtakingMark = -1;         // rank an overtaking series started from; -1 none
  TGameStopwatch overtakingWindowClock;
  int32_t killMark = -1;              // kill count when a kill series started; -1 none
  TGameStopwatch killWindowClock;
  int32_t quarters[4] = {};           // quarters of a turn passed during the current jump
  float takeOffAt[3] = {};            // the pod's at axis at take-off
  float takeOffRight[3] = {};         // its right axis at take-off
  uint32_t raceTime = 1;              // set at the end, never 0
  uint32_t longestLife = 0;           // longest reading of the life clock
  TGameStopwatch moduleTimeClock;         // since the active module was chosen
  TGameStopwatch rankClock;               // since the rank last changed
  TGameStopwatch lifeClock;               // since the pod last started or came back to life
};
