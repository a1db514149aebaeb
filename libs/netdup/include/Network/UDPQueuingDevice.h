#pragma once
#include <cstdint>
#include <memory>

#include "Network/VirtualQueuingDevice.h"

class PacketOut;

// The two chains of queues between a UDP socket and the wire. Without emulation they pass everything
// through (one datagram in flight, the rest waiting at the send end); with emulation the send side adds
// the line's bandwidth and latency, the receive side latency, a router of limited capacity and bandwidth.
// Both ends are bounded: beyond MAX_ITEMS a datagram is dropped.
class UDPQueuingDevice {
 public:
  static constexpr std::size_t MAX_ITEMS = 4096;
  static constexpr std::int64_t BACKLOG_AGE = 51;

  UDPQueuingDevice();
  ~UDPQueuingDevice();
  UDPQueuingDevice(const UDPQueuingDevice&) = delete;
  UDPQueuingDevice& operator=(const UDPQueuingDevice&) = delete;

  // Sets or clears LOSSY from the transport counters, stamps the send time, serialises and encodes the
  // packet and queues it (LOSSY ones first). False when it was dropped: its coded form does not fit a
  // datagram, or the send end is full.
  bool Send(PacketOut& oPacket);
  // Whether a DATA packet over the payload leaves as one datagram once encoded, compression lengthening
  // some. The trial packet's sequence number and LOSSY flag are set only when it goes out, and the bytes
  // they become may code a little longer than the trial's: the trial leaves CODING_SLACK bytes for them.
  static bool FitsDatagram(Buffer* pPayload, bool bReliable);
  static constexpr std::uint32_t CODING_SLACK = 32;
  // The next datagram that may leave now.
  bool NextToSend(RefPtr<Buffer>& pBuffer, SocketAddress& oAddress);
  // A datagram from the wire; false when the receive side is full and it was dropped.
  bool Received(Buffer* pBuffer, const SocketAddress& oAddress, std::uint32_t ulError = 0);
  VirtualQueuingDevice& GetReceiveEnd() { return *m_pReceiveEnd; }

  // The front datagram of the send end was queued BACKLOG_AGE ms ago or more.
  bool Backlog() const;
  std::size_t OutputBacklog() const { return m_pSendEnd->Size(); }

 private:
  std::unique_ptr<VirtualQueuingDevice> m_pSendEnd;
  std::unique_ptr<VirtualQueuingDevice> m_pReceiveEnd;
  std::unique_ptr<VirtualSocket> m_pOutputSocket;
  std::unique_ptr<VirtualSocket> m_pInputSocket;
  std::unique_ptr<VirtualLatency> m_pOutputLatency;
  std::unique_ptr<VirtualLatency> m_pInputLatency;
  std::unique_ptr<VirtualRouter> m_pInputRouter;
  VirtualQueuingDevice* m_pSendTail;     // what NextToSend reads
  VirtualQueuingDevice* m_pReceiveHead;  // what Received feeds
};
