/*
 * Keeps one shared record of who hosts the game, who has left and how it ended here. The list of
 * leavers is used under gNetTablesLock, while the host and the end are atomics that the getters
 * read without it. Reset must come between games: SetHost fills only an empty host, and End takes
 * nothing more once the host's word is in.
 */
#include "netgame/NetMembership.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "core/PlayerNotices.h"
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
  // With station 5 known, a later SetHost(7) changes nothing.
  host.compare_exchange_strong(none, station);
}

bool TNetMembership::Leave(uint32_t station) {
  // NetLeaveStation calls this with the lock already held, which works because the mutex is
  // recursive.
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
  // A repeated loss is not said twice, but a drop or the host's leave still passes and replaces
  // it.
  if (now == TNetGameEnd::kConnectionLost && end == TNetGameEnd::kConnectionLost) return;
  // Written before the end, because EndCode reads both without the lock: whoever sees kDropped
  // finds its cause in place.
  cause = why;
  ended = end;
  switch (end) {
    case TNetGameEnd::kConnectionLost:
      SayOnStandardError("the network game ended: connection lost, the host does not answer");
      break;
    case TNetGameEnd::kDropped:
      SayOnStandardError(std::string("the network game ended: the host dropped this station: ") + NetDropWhy(why));
      break;
    case TNetGameEnd::kHostLeft:
      SayOnStandardError("the network game ended: the host has left the game");
      break;
    case TNetGameEnd::kNone:
      break;
  }
}

const char* NetDropWhy(uint8_t cause) {
  switch (cause) {
    case kNetDropLoading:
      return "its track was still not loaded 90 s after the race began";
    case kNetDropSilent:
      return "no answer from it for 15 s in the race";
    default:
      return "the network got no answer from it";
  }
}

int32_t TNetMembership::EndCode() const {
  switch (ended.load()) {
    case TNetGameEnd::kNone:
      return kNetEndNone;
    case TNetGameEnd::kConnectionLost:
      return kNetEndConnectionLost;
    case TNetGameEnd::kDropped:
      // Cause 2 gives kNetEndSlowLoad and 3 gives kNetEndSilent; any other value counts as no
      // answer, as in NetDropWhy.
      return cause == kNetDropLoading ? kNetEndSlowLoad : cause == kNetDropSilent ? kNetEndSilent : kNetEndNoAnswer;
    case TNetGameEnd::kHostLeft:
      return kNetEndHostLeft;
  }
  return kNetEndNone;
}
