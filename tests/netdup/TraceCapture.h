#pragma once
#include <fstream>
#include <string>
#include <vector>

#include "Utility/Trace.h"
#include "support/TempDir.h"

namespace netduptest {

// Sends the middleware's trace to a file while it lives, with the given levels, and reads the lines back.
// Restores the default settings (standard output, mask 1, thread shown) afterwards.
class TraceCapture {
 public:
  explicit TraceCapture(std::uint32_t ulLevels = 1) : m_path(m_dir.Path() / "trace.txt") {
    Trace* pTrace = Trace::GetInstance();
    pTrace->OpenFile(m_path.c_str());
    pTrace->EnableLevels(ulLevels);
  }
  ~TraceCapture() { Trace::Release(); }

  std::vector<std::string> Lines() const {
    std::vector<std::string> vLines;
    std::ifstream in(m_path);
    for (std::string line; std::getline(in, line);) vLines.push_back(line);
    return vLines;
  }
  bool Contains(const std::string& text) const {
    for (const auto& line : Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::size_t Count(const std::string& text) const {
    std::size_t n = 0;
    for (const auto& line : Lines())
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }

 private:
  testsupport::TempDir m_dir;
  std::filesystem::path m_path;
};

}  // namespace netduptest
