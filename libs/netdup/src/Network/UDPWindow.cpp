/*
 * Two packet queues keyed by sequence number. The sending window numbers packets as they are
 * added, lets only a fixed span of them be under way and drops each one when it is acknowledged;
 * the dispatch queue holds received packets until their turn. Both keep one reference per stored
 * packet and guard their state with a lock of their own.
 */
#include "Network/UDPWindow.h"

#include <iterator>

#include "Network/UDPPacket.h"
#include "Utility/CounterManager.h"
#include "Utility/SampledCounter.h"
#include "Utility/SystemCheck.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"


UDPWindow::UDPWindow(std::uint16_t usSize) : m_usSize(usSize) {}

UDPWindow::~UDPWindow() {
  Purge();
  Trace::GetInstance()->Output(TRACE_DELETION, "Deleting UDPWindow %p", static_cast<void*>(this));
}

void UDPWindow::CheckEdges() const { SYSTEMCHECK(m_ulLeftEdge <= m_ulRightEdge, "m_ulLeftEdge <= m_ulRightEdge"); }

void UDPWindow::Add(PacketOut* pPacket) {
  ScopedCS lock(m_cs);
  CheckEdges();
  pPacket->AddRef();
  if (pPacket->GetType() == DATA) ++m_ulNbData;
  m_mapPackets[m_ulNextSeqId] = pPacket;
  pPacket->SetSeqId(m_ulNextSeqId++);
}

// Ids from the left edge up to the right edge have been sent; those from the right edge on still
// wait. With size 4, left 10 and right 14 nothing goes out; once 10 is acknowledged the left edge
// moves and 14 may go. No reference is added for the caller.
PacketOut* UDPWindow::NextToSend() {
  ScopedCS lock(m_cs);
  CheckEdges();
  if (m_ulRightEdge - m_ulLeftEdge >= m_usSize) return nullptr;
  auto it = m_mapPackets.find(m_ulRightEdge);
  if (it == m_mapPackets.end()) return nullptr;
  ++m_ulRightEdge;
  SYSTEMCHECK(it->second->Valid(), "(*it).second->Valid()==true");
  return it->second;
}

PacketOut* UDPWindow::Find(std::uint32_t ulSeqId) {
  ScopedCS lock(m_cs);
  CheckEdges();
  auto it = m_mapPackets.find(ulSeqId);
  if (it == m_mapPackets.end()) return nullptr;
  SYSTEMCHECK(ulSeqId == it->second->GetSeqId(), "ulSeqId == (*it).second->GetSeqId()");
  return it->second;
}

void UDPWindow::Acknowledge(std::uint32_t ulSeqId) {
  PacketOut* pPacket;
  {
    ScopedCS lock(m_cs);
    CheckEdges();
    auto it = m_mapPackets.find(ulSeqId);
    // Only a packet that was sent can be acknowledged: a forged acknowledgement of one still waiting to go
    // out changes nothing.
    if (it == m_mapPackets.end() || ulSeqId >= m_ulRightEdge) return;
    // Only the oldest id moves the left edge, which jumps over ids acknowledged earlier: if 11 is
    // already gone, acknowledging 10 sets it to 12.
    if (ulSeqId == m_ulLeftEdge) {
      auto itNext = std::next(it);
      m_ulLeftEdge = itNext != m_mapPackets.end() ? itNext->first : m_ulNextSeqId;
      if (itNext == m_mapPackets.end())
        SYSTEMCHECK(m_ulLeftEdge == m_ulRightEdge && m_ulRightEdge == m_ulNextSeqId,
                    "(m_ulLeftEdge == m_ulRightEdge) && (m_ulRightEdge == m_ulNextSeqId)");
    }
    pPacket = it->second;
    m_mapPackets.erase(it);
    if (pPacket->GetType() == DATA) --m_ulNbData;
  }
  // Released outside the lock, so that a last release does not delete the packet while the lock is
  // held.
  pPacket->Release();
}

bool UDPWindow::AllAcknowledged() {
  ScopedCS lock(m_cs);
  return m_ulLeftEdge == m_ulNextSeqId;
}

bool UDPWindow::HasData() {
  ScopedCS lock(m_cs);
  return m_ulNbData > 0;
}

void UDPWindow::Purge() {
  ScopedCS lock(m_cs);
  for (auto& [ulSeqId, pPacket] : m_mapPackets) {
    Trace::GetInstance()->Output(TRACE_QUEUES, "Purging PacketOut %u from UDPWindow", ulSeqId);
    pPacket->Release();
  }
  m_mapPackets.clear();
  // Numbering goes on after a purge, so a late acknowledgement of a purged id finds nothing.
  m_ulLeftEdge = m_ulRightEdge = m_ulNextSeqId;
  m_ulNbData = 0;
}

void UDPWindow::TracePackets() const {
  ScopedCS lock(m_cs);
  for (const auto& [ulSeqId, pPacket] : m_mapPackets)
    Trace::GetInstance()->Output(TRACE_QUEUES, "{%x, %u}", unsigned(pPacket->GetTypeAndFlags()), ulSeqId);
}

UDPDispatchQueue::UDPDispatchQueue(std::uint32_t ulMaxAhead)
    : m_ulMaxAhead(ulMaxAhead), m_pDiscarded(new SampledCounter("Packets Discarded", TRACE_QUEUES)) {
  if (CounterManager* pManager = CounterManager::Find()) pManager->Register(m_pDiscarded);
}

UDPDispatchQueue::~UDPDispatchQueue() {
  Trace::GetInstance()->Output(TRACE_DELETION, "Deleting UDPDispatchQueue %p", static_cast<void*>(this));
  Purge();
  if (CounterManager* pManager = CounterManager::Find()) pManager->Unregister(m_pDiscarded);
  delete m_pDiscarded;
}

std::uint32_t UDPDispatchQueue::GetDiscarded() const {
  ScopedCS lock(m_cs);
  return m_pDiscarded->GetCurrent();
}

bool UDPDispatchQueue::Insert(PacketIn* pPacket) {
  ScopedCS lock(m_cs);
  const std::uint32_t ulSeqId = pPacket->GetSeqId();
  // Id 0 marks an unreliable packet and has no order. With 5 expected and 3 allowed ahead, 5 to 7
  // are in range while 4 and 8 are discarded. Testing the lower bound first keeps the subtraction
  // from wrapping.
  const bool bInRange = ulSeqId == 0 || (ulSeqId >= m_ulExpected && ulSeqId - m_ulExpected < m_ulMaxAhead);
  if (!bInRange || m_mapPackets.count(ulSeqId) != 0) {
    m_pDiscarded->Increment();
    Trace::GetInstance()->Output(TRACE_QUEUES, "Discarding Id %u", ulSeqId);
    return false;
  }
  Trace::GetInstance()->Output(TRACE_QUEUES, "Queuing Id %u %p", ulSeqId, static_cast<void*>(pPacket));
  pPacket->AddRef();
  m_mapPackets[ulSeqId] = pPacket;
  return true;
}

// A popped packet stays in the map until Remove. Until then a second packet with id 0 is discarded
// and Pop keeps returning the first. A reliable id moves the expected number on, so it is popped
// once.
PacketIn* UDPDispatchQueue::Pop() {
  ScopedCS lock(m_cs);
  auto it = m_mapPackets.find(0);
  if (it != m_mapPackets.end()) {
    Trace::GetInstance()->Output(TRACE_QUEUES, "Poping an unreliable packet");
    return it->second;
  }
  Trace::GetInstance()->Output(TRACE_QUEUES, "Trying to pop Id %u", m_ulExpected);
  it = m_mapPackets.find(m_ulExpected);
  if (it == m_mapPackets.end()) return nullptr;
  ++m_ulExpected;
  return it->second;
}

void UDPDispatchQueue::Remove(PacketIn* pPacket) {
  {
    ScopedCS lock(m_cs);
    m_mapPackets.erase(pPacket->GetSeqId());
  }
  pPacket->Release();
}

void UDPDispatchQueue::Purge() {
  ScopedCS lock(m_cs);
  for (auto& [ulSeqId, pPacket] : m_mapPackets) {
    Trace::GetInstance()->Output(TRACE_QUEUES, "Purging Packet %u from DispatchQueue", ulSeqId);
    pPacket->Release();
  }
  m_mapPackets.clear();
}
