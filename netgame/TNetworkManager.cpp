#include "netgame/TNetworkManager.h"

#include "core/DebugLog.h"

TGameEvent TNetworkManager::outgoing[kGameEventRingSize];
uint8_t TNetworkManager::outgoingNext = 0;
int32_t gNetLocalPlayer = 1;
int32_t gNetGameType = 0;
int32_t gNetHasFlag = 0;
int32_t gNetFlagHolder = 0;
int32_t gNetFlagProtection = 0;
TStopwatch gNetFlagStopwatch;

int TNetworkManager::isInitialized() { return 0; }

void TNetworkManager::update() {}

void TNetworkManager::gameInit() {
  if (!isInitialized()) DebugPrintf("TNetworkManager::gameInit(): Network not initialized !");
}

void TNetworkManager::readyToPlay(int32_t) {}

int TNetworkManager::addEvent(const TGameEvent& event) {
  TGameEvent& slot = outgoing[outgoingNext++];  // the 8-bit index wraps with the ring
  slot = event;
  slot.player = static_cast<uint8_t>(gNetLocalPlayer);
  return 1;
}
