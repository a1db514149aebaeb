#pragma once
#include <cstdint>

#include "Network/SocketAddress.h"
#include "Utility/Buffer.h"
#include "Utility/RefCountedObject.h"
#include "Utility/RefPtr.h"
#include "Utility/Time.h"

// Byte 0 of a packet: the type in bits 0-2, the flags in bits 3-7.
// Plain byte values, so that a type and its flags combine into one byte.
constexpr std::uint8_t CONNECT = 0, DATA = 1, DISCONNECT = 2, KEEPALIVE = 3, PROBE = 4;
constexpr std::uint8_t ACK = 0x08, RELIABLE = 0x10, ACK_REQUESTED = 0x20, LOSSY = 0x80;

// One packet of one datagram: an 8-byte header {type and flags, tag, length, sequence number}, the payload,
// and a checksum byte that the length does not count.
class UDPPacket : public RefCountedObject {
 public:
  static constexpr std::uint32_t HEADER_SIZE = 8;
  static constexpr std::uint32_t MAX_PACKET_SIZE = 4095;  // header and payload, without the checksum
  static constexpr std::uint32_t MAX_PAYLOAD = MAX_PACKET_SIZE - HEADER_SIZE;
  static constexpr std::uint32_t DATAGRAM_SIZE = 4096;    // the receive buffers

  std::uint8_t GetType() const { return m_ucTypeFlags & 0x07; }
  std::uint8_t GetTypeAndFlags() const { return m_ucTypeFlags; }
  void SetType(std::uint8_t ucType) { m_ucTypeFlags = std::uint8_t((m_ucTypeFlags & 0xF8) | (ucType & 0x07)); }
  bool HasFlag(std::uint8_t ucFlag) const { return (m_ucTypeFlags & ucFlag) != 0; }
  void SetFlag(std::uint8_t ucFlag, bool bOn) {
    m_ucTypeFlags = std::uint8_t(bOn ? m_ucTypeFlags | ucFlag : m_ucTypeFlags & ~ucFlag);
  }
  std::uint8_t GetTag() const { return m_ucTag; }
  void SetTag(std::uint8_t ucTag) { m_ucTag = ucTag; }
  std::uint16_t GetLength() const { return m_usLength; }
  std::uint32_t GetSeqId() const { return m_ulSeqId; }
  void SetSeqId(std::uint32_t ulSeqId) { m_ulSeqId = ulSeqId; }
  Buffer* GetPayload() const { return m_pPayload.Get(); }
  const SocketAddress& GetAddress() const { return m_oAddress; }
  void SetAddress(const SocketAddress& oAddress) { m_oAddress = oAddress; }
  Time GetIOTime() const { return m_tIO; }
  void SetIOTime(Time tIO) { m_tIO = tIO; }
  std::uint32_t GetError() const { return m_ulError; }
  void SetError(std::uint32_t ulError) { m_ulError = ulError; }
  bool Valid() const { return m_usLength <= MAX_PACKET_SIZE; }

  // The packet's bytes, header field by field, then the payload and the checksum.
  void Serialise(Buffer& oOut) const;

 protected:
  UDPPacket() = default;
  void SetPayload(RefPtr<Buffer> pPayload);

  std::uint8_t m_ucTypeFlags = 0;
  std::uint8_t m_ucTag = 0;
  std::uint16_t m_usLength = HEADER_SIZE;
  std::uint32_t m_ulSeqId = 0;
  RefPtr<Buffer> m_pPayload;
  SocketAddress m_oAddress;
  Time m_tIO;
  std::uint32_t m_ulError = 0;
};

// A received packet with a payload buffer of its own.
class PacketIn : public UDPPacket {
 public:
  PacketIn();
  // Reads a decoded datagram (its checksum byte is taken off): false with SYSTEMERROR_NET_INVALID_PACKET
  // for an empty datagram, a bad checksum or a length that is not the datagram's, or with
  // SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND for one shorter than the header. Nothing is read beyond its end.
  bool Parse(Buffer& oDatagram);
};

class UDPEndPoint;
class UDPTimeout;

// A packet to send, shared by the window, the timer queue and the socket's queue.
class PacketOut : public UDPPacket {
 public:
  // CONNECT, DISCONNECT, KEEPALIVE, PROBE and acknowledgements: no flags, a random tag, no payload.
  explicit PacketOut(std::uint8_t ucType);
  // DATA over a payload (a reference of its own), RELIABLE | ACK_REQUESTED when reliable.
  PacketOut(Buffer* pPayload, bool bReliable);
  ~PacketOut() override;

  UDPTimeout* GetTimeout() const { return m_pTimeout; }
  void SetTimeout(UDPTimeout* pTimeout) { m_pTimeout = pTimeout; }
  std::uint16_t GetSendCount() const { return m_usSendCount; }
  void IncrementSendCount() { ++m_usSendCount; }
  UDPEndPoint* GetEndPoint() const { return m_pEndPoint; }
  void SetEndPoint(UDPEndPoint* pEndPoint) { m_pEndPoint = pEndPoint; }

 private:
  UDPTimeout* m_pTimeout = nullptr;  // owned
  std::uint16_t m_usSendCount = 0;
  UDPEndPoint* m_pEndPoint = nullptr;
};
