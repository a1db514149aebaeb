#pragma once
// The emulated line of the node programs started with --emulate, made bad on command.
#include <cstdlib>
#include <string>

#include "Network/LinkSettings.h"
#include "Network/NetworkSubsystem.h"

namespace netduptest {

// 100 ms latency out and a tenth of the packets lost in, with room in the queue for what backs up;
// false when the emulation device is not in use.
inline bool MakeLineLossy() {
  LinkSettings* pIn = NetworkSubsystem::GetInputLinkSettings();
  LinkSettings* pOut = NetworkSubsystem::GetOutputLinkSettings();
  if (pIn == nullptr || pOut == nullptr) return false;
  pIn->SetQueueCapacity(1 << 20);
  pOut->SetLatency(100);
  pIn->SetLossProbability(0.10);
  return true;
}

// The datagrams the emulated line has lost so far; 0 without the emulation device.
inline std::uint32_t LostSoFar() {
  const LinkSettings* pIn = NetworkSubsystem::GetInputLinkSettings();
  return pIn != nullptr ? pIn->GetNbLost() : 0;
}

// The count of a node's "LOST <n>" answer; -1 for any other answer, as when none came in time.
inline long LostCount(const std::string& strAnswer) {
  if (strAnswer.rfind("LOST ", 0) != 0) return -1;
  const char* szCount = strAnswer.c_str() + 5;
  char* szEnd = nullptr;
  const long lCount = std::strtol(szCount, &szEnd, 10);
  return szEnd != szCount && *szEnd == 0 ? lCount : -1;
}

}  // namespace netduptest
