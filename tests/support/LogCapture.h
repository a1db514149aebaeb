#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "os/DebugLogSink.h"

namespace testsupport {

// Collects the debug log's lines while it lives.
class LogCapture {
 public:
  LogCapture() {
    previous_ = os::SetDebugLogSink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogCapture() { os::SetDebugLogSink(std::move(previous_)); }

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
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  os::DebugLogSink previous_;
};

}  // namespace testsupport
