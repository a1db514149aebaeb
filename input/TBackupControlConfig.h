#pragma once
#include <cstdint>

// Player 1's control configuration as the player game keeps it: the identities of its device
// and the codes of its eighteen actions. The save object holds it; the input manager fills it
// and takes it back from wherever its caller keeps it.
struct TBackupControlConfig {
  uint8_t productGuid[16];
  uint8_t instanceGuid[16];
  int32_t actions[18];
};
