#pragma once
#include <cstddef>
#include <cstdint>

// Two stations on loopback, one sending reliable messages to the other, built on one of the transports
// being compared.
class StationPair {
 public:
  virtual ~StationPair() = default;
  // Sends n reliable messages of the given size from the first station and returns once the second has
  // received them all.
  virtual void Stream(std::size_t uiCount, std::size_t uiSize) = 0;
  // n round trips, one after the other: a reliable message, its echo from the second station, and the next
  // message sent as the echo arrives, by the thread that receives it. Returns after the last echo.
  virtual void PingPong(std::size_t uiCount, std::size_t uiSize) = 0;
};

StationPair* MakeNetDupPair();
StationPair* MakeEnetPair();
