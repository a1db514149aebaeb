#include "netgame/TNetworkManager.h"

#include "app/DebugLog.h"

int TNetworkManager::isInitialized() { return 0; }

void TNetworkManager::update() {}

void TNetworkManager::gameInit() {
  if (!isInitialized()) DebugPrintf("TNetworkManager::gameInit(): Network not initialized !");
}

void TNetworkManager::readyToPlay(int32_t) {}
