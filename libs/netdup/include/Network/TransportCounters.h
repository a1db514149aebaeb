#pragma once
#include <cstdint>

#include "Utility/RateCounter.h"

// The process's per-second figures of all sockets, sampled by the counter manager.
class TransportCounters {
 public:
  enum Index : std::uint32_t { BPS_SENT = 0, BPS_RECV = 1, PACKET_SENT = 2, PACKET_RECV = 3, PACKET_LOST = 4 };
  static constexpr std::uint32_t NB_COUNTERS = 5;

  // Registers the counters with the counter manager; the destructor unregisters them.
  TransportCounters();
  ~TransportCounters();
  TransportCounters(const TransportCounters&) = delete;
  TransportCounters& operator=(const TransportCounters&) = delete;

  // Null with SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE beyond the last counter.
  RateCounter* Get(std::uint32_t ulIndex);
  // 0 for an index or a kind out of range.
  std::uint32_t GetValue(std::uint32_t ulIndex, std::uint32_t ulKind);
  void TraceAll();
  void Reset();
  // Lost / received of the last period, 0 while nothing was received.
  double GetLossRatio() const;

 private:
  RateCounter m_aCounters[NB_COUNTERS];
};
