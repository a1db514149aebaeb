#include "netgame/NetMembership.h"

#include <algorithm>
#include <mutex>

#include "netgame/NetPlayers.h"

TNetMembership gNetMembership;

void TNetMembership::Reset() {
  std::lock_guard lock(gNetTablesLock);
  host = 0;
  ended = TNetGameEnd::kNone;
  cause = 0;
  left.clear();
}

void TNetMembership::SetHost(uint32_t station) {
  uint32_t none = 0;
  host.compare_exchange_strong(none, station);
}

bool TNetMembership::Leave(uint32_t station) {
  std::lock_guard lock(gNetTablesLock);
  if (std::find(left.begin(), left.end(), station) != left.end()) return false;
  left.push_back(station);
  return true;
}

bool TNetMembership::HasLeft(uint32_t station) const {
  std::lock_guard lock(gNetTablesLock);
  return std::find(left.begin(), left.end(), station) != left.end();
}

void TNetMembership::End(TNetGameEnd end, uint8_t why) {
  std::lock_guard lock(gNetTablesLock);
  const TNetGameEnd now = ended;
  if (now == TNetGameEnd::kDropped || now == TNetGameEnd::kHostLeft) return;
  if (now == TNetGameEnd::kConnectionLost && end == TNetGameEnd::kConnectionLost) return;
  cause = why;
  ended = end;
}

int32_t TNetMembership::EndCode() const {
  switch (ended.load()) {
    case TNetGameEnd::kNone:
      return kNetEndNone;
    case TNetGameEnd::kConnectionLost:
      return kNetEndConnectionLost;
    case TNetGameEnd::kDropped:
      return cause == kNetDropLoading ? kNetEndSlowLoad : cause == kNetDropSilent ? kNetEndSilent : kNetEndNoAnswer;
    case TNetGameEnd::kHostLeft:
      return kNetEndHostLeft;
  }
  return kNetEndNone;
}
