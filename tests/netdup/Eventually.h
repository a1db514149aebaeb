#pragma once
#include <chrono>
#include <thread>

namespace netduptest {

// Waits (with a generous bound) for a condition another thread makes true.
template <class F>
bool Eventually(F fCondition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!fCondition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace netduptest
