#pragma once
#include <atomic>
#include <cstdint>
#include <map>

#include "Utility/Time.h"

class UDPEndPoint;

// A retransmission timeout (the sequence number of its packet) or an endpoint's keep-alive timer
// (sequence number 0), armed in its transport's timer queue.
class UDPTimeout {
 public:
  using Queue = std::multimap<Time, UDPTimeout*>;

  UDPTimeout(UDPEndPoint* pEndPoint, std::uint32_t ulSeqId) : m_pEndPoint(pEndPoint), m_ulSeqId(ulSeqId) {}

  // Milliseconds from arming to expiry, checked to lie in [0, 100000).
  void SetDelay(std::int32_t lDelay);
  std::int32_t GetDelay() const { return m_lDelay; }
  UDPEndPoint* GetEndPoint() const { return m_pEndPoint; }
  std::uint32_t GetSeqId() const { return m_ulSeqId; }
  Time GetExpiry() const { return m_tExpiry; }

 private:
  friend class UDPTimerQueue;
  UDPEndPoint* m_pEndPoint;
  std::uint32_t m_ulSeqId;
  std::int32_t m_lDelay = 0;
  Time m_tExpiry;
  bool m_bQueued = false;
  Queue::iterator m_itQueue;
};

// A transport's armed timeouts by expiry; among equal expiries the newest comes first.
class UDPTimerQueue {
 public:
  // Arms (expiry = now + delay) and queues; a timeout already queued moves.
  void Schedule(UDPTimeout* pTimeout);
  void Cancel(UDPTimeout* pTimeout);
  // The first timeout that has expired, taken off the queue; null when none has.
  UDPTimeout* PopExpired(Time tNow);
  std::size_t Size() const { return m_oQueue.size(); }
  void Clear();

 private:
  UDPTimeout::Queue m_oQueue;
};

// Round-trip estimate with the smoothed average kept x 8 and the deviation x 4. Updated on the transport's
// thread, read by the connection's quality from others.
class RTTEstimate {
 public:
  RTTEstimate();
  void Update(std::int32_t lSample);
  // Average + 4 x deviation.
  std::int32_t GetRTO() const { return std::int32_t(m_ulAverage8 / 8 + 4 * (m_ulDeviation4 / 4)); }
  std::int32_t GetAverage() const { return std::int32_t(m_ulAverage8 / 8); }
  std::int32_t GetLastSample() const { return m_lLastSample; }

 private:
  std::atomic<std::uint32_t> m_ulAverage8;
  std::atomic<std::uint32_t> m_ulDeviation4;
  std::atomic<std::int32_t> m_lLastSample;
};
