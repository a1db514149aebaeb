#pragma once
#include <mutex>
#include <system_error>
#include <thread>

#include "net/WakeSignal.h"

namespace orvo_ipd {

// What a lobby handle (game server or client) and its thread share. The lock guards the stop
// flag and every callback, and the thread holds it except while it waits, so that once a
// stop has returned no callback can come.
struct LobbyThreadShared {
  std::recursive_mutex lock;
  bool stopped = false;  // set by the handle's stop or by the thread's end; never cleared
  net::WakeSignal wake;  // wakes the thread's wait
};

// Starts body.Run() on a new thread; false when the system gives no thread.
template <class Body>
bool StartLobbyThread(std::thread& thread, Body body) {
  try {
    thread = std::thread([body = std::move(body)]() mutable { body.Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

// Sets the stop flag and wakes the thread, which then ends by itself.
void StopLobbyThread(LobbyThreadShared& shared);

// Waits for the thread's end; from the thread itself (a handle deleted in its own callback)
// lets it end by itself instead.
void EndLobbyThread(std::thread& thread);

}  // namespace orvo_ipd
