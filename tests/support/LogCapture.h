#pragma once
#include <cstddef>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "os/DebugLogSink.h"

namespace testsupport {

// Collects the debug log's lines while it lives, those that `keep` accepts when it is given, at most
// `limit` of them; a sink installed before it still gets every line.
class LogCapture {
 public:
  explicit LogCapture(std::function<bool(std::string_view)> keep = {},
                      size_t limit = std::numeric_limits<size_t>::max())
      : keep_(std::move(keep)), limit_(limit) {
    os::DebugLogSink previous = os::SetDebugLogSink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      if ((!keep_ || keep_(line)) && lines_.size() < limit_) lines_.emplace_back(line);
      if (previous_) previous_(line);
    });
    std::lock_guard lock(mutex_);
    previous_ = std::move(previous);
  }
  ~LogCapture() {
    // Taken under the lock, put back outside it: the log calls this capture's sink under its own.
    os::DebugLogSink previous;
    {
      std::lock_guard lock(mutex_);
      previous = previous_;
    }
    os::SetDebugLogSink(std::move(previous));
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }
  bool Contains(const std::string& text) const {
    for (const auto& line : Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  std::function<bool(std::string_view)> keep_;
  size_t limit_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  os::DebugLogSink previous_;
};

}  // namespace testsupport
