#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "Utility/Time.h"

class LinkSettings;

// The simulated line's clock: each datagram leaves when the line is free and takes its size's time at the
// set bandwidth, fractions of a millisecond carried to the next.
class LinkPacer {
 public:
  explicit LinkPacer(const LinkSettings& oSettings);
  Time NextIOTime(std::uint32_t ulSize);

 private:
  const LinkSettings& m_oSettings;
  std::mutex m_mutex;  // the sockets of every transport share one line
  Time m_tNextFree;
  float m_fCarry = 0;
};

// What network emulation makes of one direction of the line: latency with jitter, bandwidth and per-datagram
// overhead; the input side also has the router's byte capacity and the loss probability. The setters may be
// called at any time from any thread; the devices read the values at each datagram. The random draws come
// from one generator of the process, seeded once.
class LinkSettings {
 public:
  static constexpr std::uint32_t UNLIMITED = 0xFFFFFFFF;

  LinkSettings() : m_oPacer(*this) {}
  LinkSettings(const LinkSettings&) = delete;
  LinkSettings& operator=(const LinkSettings&) = delete;

  void SetLatency(std::uint16_t usMs) { m_usLatency = usMs; }
  std::uint16_t GetLatency() const { return m_usLatency; }
  void SetJitter(std::uint16_t usMs) { m_usJitter = usMs; }
  std::uint16_t GetJitter() const { return m_usJitter; }
  // A datagram's part of the jitter: uniform in [0, jitter] ms.
  std::uint16_t DrawJitter() const;
  void SetOverhead(std::uint16_t usBytes) { m_usOverhead = usBytes; }
  std::uint16_t GetOverhead() const { return m_usOverhead; }
  void SetBandwidth(std::uint32_t ulBitsPerSecond) { m_ulBandwidth = ulBitsPerSecond; }
  std::uint32_t GetBandwidth() const { return m_ulBandwidth; }
  LinkPacer& GetPacer() { return m_oPacer; }

  void SetQueueCapacity(std::uint32_t ulBytes);
  std::uint32_t GetQueueCapacity() const;
  std::uint32_t GetBytesQueued() const;
  // Room for n more bytes in the router: false, changing nothing, when there is none.
  bool Reserve(std::uint32_t ulBytes);
  void Release(std::uint32_t ulBytes);
  // Refused with SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE outside [0, 1].
  bool SetLossProbability(double dProbability);
  double GetLossProbability() const { return m_dLossProbability; }
  // One received datagram's draw x, uniform in [0, 1): lost when the loss probability is greater than x.
  // Each loss is counted.
  bool LosesDatagram();
  std::uint32_t GetNbLost() const { return m_ulNbLost; }

 private:
  std::atomic<std::uint16_t> m_usLatency{0};
  std::atomic<std::uint16_t> m_usJitter{0};
  std::atomic<std::uint16_t> m_usOverhead{0};
  std::atomic<std::uint32_t> m_ulBandwidth{UNLIMITED};
  LinkPacer m_oPacer;
  mutable std::mutex m_mutexQueue;
  std::uint32_t m_ulQueueCapacity = 4000;
  std::uint32_t m_ulBytesQueued = 0;
  std::atomic<double> m_dLossProbability{0};
  std::atomic<std::uint32_t> m_ulNbLost{0};
};
