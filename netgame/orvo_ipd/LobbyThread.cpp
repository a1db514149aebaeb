/*
 * Lets a handle end its lobby thread in two steps: raise the stop flag and wake the waiter under
 * the shared lock, then join the thread.
 */
#include "netgame/orvo_ipd/LobbyThread.h"

namespace orvo_ipd {

void StopLobbyThread(LobbyThreadShared& shared) {
  std::lock_guard lock(shared.lock);
  if (shared.stopped) return;
  shared.stopped = true;
  shared.wake.Signal();
}

void EndLobbyThread(std::thread& thread) {
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id())
    thread.detach();
  else
    thread.join();
}

}  // namespace orvo_ipd
