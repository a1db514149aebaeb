/*
 * Blocks the calling thread for at least the given number of milliseconds and returns 0.
 */
#include "Utility/Platform.h"

#include <chrono>
#include <thread>

int Platform::Sleep(std::uint32_t ulMilliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ulMilliseconds));
  return 0;
}
