#pragma once
#include <cstdint>

struct TGameEvent;

// What the game world does for the network game, installed by the game at start-up, which logs an
// error for each one left unset; a null hook does nothing (the network manager's own tests
// install none or their own).
struct TNetRaceHooks {
  // The race's entity manager exists.
  bool (*raceLoaded)() = nullptr;
  // One received event, on the race's entities.
  void (*applyEvent)(const TGameEvent& event) = nullptr;
  // The local pod's motion state, physics order; false without a local pod.
  bool (*localPodState)(float state[10]) = nullptr;
  // Calls send for each local missile in flight that is not exploding.
  void (*forEachMissileState)(void (*send)(uint64_t key, const float state[10])) = nullptr;
  // A kept state for player's pod or, with a key, for the missile of that key player fired, and
  // how long ago on the game's clock its sender had it (NetApplyMotion).
  void (*applyMotion)(uint8_t player, uint64_t missileKey, const float state[10], float delay, float age) = nullptr;
  // Player's station left or failed during the race: its pod leaves the race.
  void (*playerLost)(uint8_t player) = nullptr;
  // Every station still in the race has stopped racing.
  void (*raceStopped)() = nullptr;
  // The host left during the race: this station's race ends.
  void (*serverDropped)() = nullptr;
  // This station's race start said no start of its race (its wait for the deal ran out before the
  // deal gave it its number): it races nothing the others know of, and its race ends as lost.
  void (*raceNotStarted)() = nullptr;
  // The game mode's state counter, which the host sends with "!".
  int32_t (*modeState)() = nullptr;
  // The input's text entry, ended at the race start; its chat, which the game's room keeps through
  // its races, ended with the game.
  void (*stopTextGrab)() = nullptr;
  void (*resetChat)() = nullptr;
};
extern TNetRaceHooks gNetRaceHooks;
