#pragma once
// The answer lines of the node programs that the tests over several processes drive.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace netduptest {

// One line on standard output, whole even when callbacks report from other threads.
inline void Report(const std::string& strLine) {
  static std::mutex s_mutexOut;
  std::lock_guard lock(s_mutexOut);
  std::fprintf(stdout, "%s\n", strLine.c_str());
  std::fflush(stdout);
}

inline std::string Hex(std::uint32_t ul) {
  char sz[16];
  std::snprintf(sz, sizeof sz, "%x", ul);
  return sz;
}

}  // namespace netduptest
