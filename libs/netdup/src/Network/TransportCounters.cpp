/*
 * Keeps the transport's rate counters for traffic and loss in one array and has CounterManager
 * know them for as long as this object lives. Callers reach a counter by its index, and the
 * sending side reads the loss ratio to decide whether to flag its packets.
 */
#include "Network/TransportCounters.h"

#include "Utility/CounterManager.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

namespace {

constexpr std::uint32_t TRANSPORT_TRACE_MASK = 2;

}  // namespace

// The order here is the index order: Get and GetLossRatio pick counters by position.
TransportCounters::TransportCounters()
    : m_aCounters{RateCounter("bps Sent", TRANSPORT_TRACE_MASK), RateCounter("bps Recv", TRANSPORT_TRACE_MASK),
                  RateCounter("Packet Sent", TRANSPORT_TRACE_MASK), RateCounter("Packet Recv", TRANSPORT_TRACE_MASK),
                  RateCounter("Packet Lost", TRANSPORT_TRACE_MASK)} {
  if (CounterManager* pManager = CounterManager::GetInstance())
    for (RateCounter& oCounter : m_aCounters) pManager->Register(&oCounter);
}

TransportCounters::~TransportCounters() {
  // The manager was given addresses inside this object, so they are withdrawn before the array
  // goes.
  if (CounterManager* pManager = CounterManager::GetInstance())
    for (RateCounter& oCounter : m_aCounters) pManager->Unregister(&oCounter);
}

RateCounter* TransportCounters::Get(std::uint32_t ulIndex) {
  if (ulIndex >= NB_COUNTERS) {
    SystemError::SetLast(SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE);
    return nullptr;
  }
  return &m_aCounters[ulIndex];
}

std::uint32_t TransportCounters::GetValue(std::uint32_t ulIndex, std::uint32_t ulKind) {
  if (ulIndex >= NB_COUNTERS || ulKind > RateCounter::TOTAL) return 0;
  if (!SYSTEMCHECK(ulKind != 0, "ulKind!=0")) return 0;
  return m_aCounters[ulIndex].GetValue(RateCounter::ValueKind(ulKind));
}

void TransportCounters::TraceAll() {
  for (RateCounter& oCounter : m_aCounters) oCounter.Trace(0xFFFFFFFF);
}

void TransportCounters::Reset() {
  for (RateCounter& oCounter : m_aCounters) oCounter.Reset();
}

double TransportCounters::GetLossRatio() const {
  // Loss is set against packets received: 5 lost and 100 received give 0.05, and nothing received
  // gives 0.
  const std::uint32_t ulRecv = m_aCounters[PACKET_RECV].GetCurrent();
  return ulRecv == 0 ? 0 : double(m_aCounters[PACKET_LOST].GetCurrent()) / double(ulRecv);
}
