#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "net/Ipv4.h"
#include "netgame/orvo_ipd/LobbyDecode.h"

namespace orvo_ipd {

class ListRetr;

// Hears a game-list retrieval. Every call comes on the retrieval's thread, inside a protected
// region: a kill waits for it to return.
class ListRetrListener {
 public:
  virtual ~ListRetrListener() = default;
  // The retrieval failed and ends.
  virtual void onFailed(ListRetr& retrieval, const std::string& message) = 0;
  // One game-list frame's games, in the frame's order; they are the listener's to keep.
  virtual void onGamesReceived(ListRetr& retrieval, std::vector<GameEntry> games) = 0;
  // The meta server sent the end of its list; the retrieval ends.
  virtual void onDone(ListRetr& retrieval) = 0;
};

// Fetches the list of announced games from the meta server: connects, then reads a greeting,
// game-list frames and the end of the list. Run it on a KThread (KThread::create(ListRetr::run,
// &retrieval)); kill that thread before the retrieval goes.
class ListRetr {
 public:
  // The meta server answers promptly or not at all: no wait of the retrieval lasts longer.
  static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

  ListRetr(net::Ipv4Endpoint metaServer, ListRetrListener* listener) : metaServer_(metaServer), listener_(listener) {}

  // How long the connect, and then each wait for data, may last before the retrieval fails.
  void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

  // The thread routine; the parameter is the ListRetr. Returns 0.
  static int run(void* retrieval);

 private:
  void Retrieve();

  net::Ipv4Endpoint metaServer_;
  ListRetrListener* listener_;
  std::chrono::milliseconds timeout_ = kDefaultTimeout;
};

}  // namespace orvo_ipd
