#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace lobbytest {

// The callbacks a listener heard, one line each, in order; the test waits for a line to come.
class EventLog {
 public:
  void Add(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    changed_.notify_all();
  }
  std::vector<std::string> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // True once `count` lines starting with `prefix` are there (within a few seconds).
  bool WaitFor(const std::string& prefix, int count = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return CountLocked(prefix) >= count; });
  }
  // How many lines start with `prefix`.
  int Count(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    return CountLocked(prefix);
  }

 private:
  int CountLocked(const std::string& prefix) const {
    int count = 0;
    for (const std::string& event : events_) count += event.rfind(prefix, 0) == 0;
    return count;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

}  // namespace lobbytest
