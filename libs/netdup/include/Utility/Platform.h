#pragma once
#include <cstdint>

// The middleware's view of the operating system.
class Platform {
 public:
  static int Sleep(std::uint32_t ulMilliseconds);
};
