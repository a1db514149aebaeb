#pragma once
#include <cstdint>
#include <map>

#include "Utility/CriticalSection.h"

class PacketOut;
class PacketIn;
class SampledCounter;

// The outgoing reliable packets of an endpoint: numbered 1, 2, 3 ... as they are added; at most `size` of
// them sent and not yet acknowledged. The left edge moves only when its own packet is acknowledged, so one
// lost packet holds the window until it gets through.
class UDPWindow {
 public:
  explicit UDPWindow(std::uint16_t usSize);
  ~UDPWindow();
  UDPWindow(const UDPWindow&) = delete;
  UDPWindow& operator=(const UDPWindow&) = delete;

  // Takes a reference and gives the packet the next number.
  void Add(PacketOut* pPacket);
  // The next packet to send for the first time, when the window has room; null otherwise.
  PacketOut* NextToSend();
  PacketOut* Find(std::uint32_t ulSeqId);
  void Acknowledge(std::uint32_t ulSeqId);
  bool AllAcknowledged();
  bool HasData();
  void Purge();
  // One line per packet held, "{type-and-flags, sequence number}", in sequence order.
  void TracePackets() const;
  // Calls f on every packet still held, under the window's lock.
  template <class F>
  void ForEach(F f) {
    ScopedCS lock(m_cs);
    for (auto& [ulSeqId, pPacket] : m_mapPackets) f(pPacket);
  }
  std::uint32_t GetLeftEdge() const { return m_ulLeftEdge; }
  std::uint32_t GetRightEdge() const { return m_ulRightEdge; }
  std::uint32_t GetNextSeqId() const { return m_ulNextSeqId; }
  // From any thread.
  std::size_t GetNbPackets() const {
    ScopedCS lock(m_cs);
    return m_mapPackets.size();
  }

 private:
  void CheckEdges() const;

  std::uint16_t m_usSize;
  std::uint32_t m_ulNextSeqId = 1;
  std::uint32_t m_ulRightEdge = 1;
  std::uint32_t m_ulLeftEdge = 1;
  std::uint32_t m_ulNbData = 0;
  std::map<std::uint32_t, PacketOut*> m_mapPackets;
  mutable CriticalSection m_cs;
};

// The received reliable DATA packets not yet released, released strictly in sequence order from 2 on
// (1 is always the CONNECT). Packets too far ahead of the expected number are refused, so that a peer
// cannot make the queue grow without end.
class UDPDispatchQueue {
 public:
  explicit UDPDispatchQueue(std::uint32_t ulMaxAhead);
  ~UDPDispatchQueue();
  UDPDispatchQueue(const UDPDispatchQueue&) = delete;
  UDPDispatchQueue& operator=(const UDPDispatchQueue&) = delete;

  // False (and "Packets Discarded" + 1) for a duplicate, an already released number or one too far ahead.
  bool Insert(PacketIn* pPacket);
  // The next packet in order (it stays queued until Remove), or null.
  PacketIn* Pop();
  void Remove(PacketIn* pPacket);
  void Purge();
  std::uint32_t GetExpected() const { return m_ulExpected; }
  std::size_t GetSize() const { return m_mapPackets.size(); }
  std::uint32_t GetDiscarded() const;

 private:
  std::uint32_t m_ulExpected = 2;
  std::uint32_t m_ulMaxAhead;
  std::map<std::uint32_t, PacketIn*> m_mapPackets;
  SampledCounter* m_pDiscarded;  // registered with the counter manager
  mutable CriticalSection m_cs;
};
