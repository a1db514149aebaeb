#pragma once
#include <cstdint>

#include "core/Timer.h"
#include "gfx/Matrix.h"
#include "race/TEntity.h"

namespace gfx {
class Texture;
}

// Bonus types, as the placement file gives them (its subtype less 1).
enum : int8_t {
  kBonusLife = 1,
  kBonusEnergy = 2,
  kBonusThrowJump = 3,
  kBonusNoTurn = 4,
  kBonusMotorUp = 5,
  kBonusInvisibility = 6,
  kBonusMines = 7,
  kBonusSteal = 8,
  kBonusCancel = 9,
  kBonusSmoke = 10,
  kBonusTopSpeed = 11,
  kBonusRepulsion = 12,
  kBonusInverseCommand = 13,
  kBonusBlockModule = 14,
  kBonusBlind = 15,
};

// Respawn rules of a bonus taken off the track; any other mode leaves it off for good.
enum : int32_t {
  kRespawnFixedDelay = 1,   // value 0 ms
  kRespawnRandomDelay = 2,  // value 0 to value 1 ms, drawn anew for each wait
  kRespawnByTakenCount = 3, // value n - 1 ms after the n-th pick-up, value 3 from the fourth on
  kRespawnLaps = 4,         // once the leading lap has grown by value 0
};

// A pick-up placed on the track (kind 5). The first pod whose last move passes through it runs
// its script's Take; the script takes it off the track, and it comes back under its respawn rule.
class TEntityBonus : public TEntity {
 public:
  // Visible, static, its respawn clock running from now.
  TEntityBonus(uint8_t kind, const char* name, const char* modelFile, const char* scriptName, uint16_t flags);
  // Drops its reference of the icon and its volumes.
  ~TEntityBonus() override;

  // Places the bonus at ltm, builds its bounding volumes and inverse matrices and fetches its
  // icon, which the in-game display also keeps for the negative types that have a slot. 1, or 0
  // at the first error (logged), with the fields set so far kept.
  int32_t InitBonus(int8_t type, int32_t mode, const uint32_t* values, int32_t value, const gfx::Matrix* ltm,
                    int32_t negativeFlag);
  // Hides a visible bonus and starts its respawn wait; the new taken count, or 0 when it was
  // already hidden.
  uint32_t OffTheBonus();
  // On a hidden bonus: shows it again (with its script's ReInit) once its respawn rule is met.
  void CheckRespawn();
  // On a visible bonus: the first living local pod whose last move passes through the bonus
  // takes it (its script's Take with that pod selected). The selection is emptied either way.
  void CheckPodIn();

  void UpdateInvLtm() override;
  bool GetInvLtm(int32_t index, gfx::Matrix* out) override;

  int8_t type = 0;
  int32_t negative = 0;             // a pod that uses it counts a negative bonus
  gfx::Matrix inverseMatrix;        // inverse of the world matrix
  gfx::Matrix previousInverseMatrix;  // the inverse before the last update
  int32_t respawnMode = 0;
  uint32_t respawnValues[4] = {};
  int32_t bonusValue = 0;           // the placement record's value, kept for the scripts
  TGameStopwatch respawnClock;
  uint32_t randomDelay = 0;         // the wait drawn for the random-delay rule
  uint32_t takenCount = 0;
  uint32_t lapStamp = 0;            // the leading lap when it was last taken off
  gfx::Texture* icon = nullptr;     // shown by the in-game display while a pod stocks it; one reference held

 private:
  bool RespawnDue() const;
  void DrawRandomDelay();
  void LoadIcon();
};
