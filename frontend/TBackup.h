#pragma once
#include <cstdint>

// Player 1's control configuration as the player game keeps it: the identities of its device
// and the codes of its eighteen actions.
struct TBackupControlConfig {
  uint8_t productGuid[16];
  uint8_t instanceGuid[16];
  int32_t actions[18];
};

// The saved data in memory: what the game keeps from one run to the next. Storage lies behind
// virtual operations that each kind of storage implements; each gives 1 on success, -1 on failure.
class TBackup {
 public:
  TBackup() = default;
  virtual ~TBackup() = default;
  TBackup(const TBackup&) = delete;
  TBackup& operator=(const TBackup&) = delete;

  // Prepares the storage, once at start-up; -1 makes start-up go on without saves.
  virtual int Init() = 0;

  float clippingRatio = 0.5f;  // detail option, 0 to 1
  TBackupControlConfig controlConfig{};
};

// The one save object; null when saves could not start.
extern TBackup* gTBackup;
