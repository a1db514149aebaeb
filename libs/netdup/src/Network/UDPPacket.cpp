/*
 * Turns packets into datagram bytes and back. The layout is a byte of type and flags, a tag byte,
 * a 16-bit length, a 32-bit sequence number, the payload and a checksum, with integers stored low
 * byte first on any host. Parse checks the checksum and length before it takes over any field.
 */
#include "Network/UDPPacket.h"

#include <algorithm>
#include <cstdlib>

#include "Network/UDPTimeout.h"
#include "Utility/SystemError.h"

namespace {

void WriteU16(Buffer& oOut, std::uint16_t us) {
  const std::uint8_t auc[2] = {std::uint8_t(us), std::uint8_t(us >> 8)};
  oOut.Write(auc, 2);
}

void WriteU32(Buffer& oOut, std::uint32_t ul) {
  const std::uint8_t auc[4] = {std::uint8_t(ul), std::uint8_t(ul >> 8), std::uint8_t(ul >> 16), std::uint8_t(ul >> 24)};
  oOut.Write(auc, 4);
}

}  // namespace

void UDPPacket::SetPayload(RefPtr<Buffer> pPayload) {
  m_pPayload = std::move(pPayload);
  // The length covers header and payload but not the checksum that Serialise appends.
  m_usLength = std::uint16_t(HEADER_SIZE + (m_pPayload ? m_pPayload->GetContentSize() : 0));
}

void UDPPacket::Serialise(Buffer& oOut) const {
  oOut.Clear();
  oOut.Write(&m_ucTypeFlags, 1);
  oOut.Write(&m_ucTag, 1);
  WriteU16(oOut, m_usLength);
  WriteU32(oOut, m_ulSeqId);
  if (m_pPayload && m_pPayload->GetContentSize() > 0) oOut.Write(m_pPayload->GetData(), m_pPayload->GetContentSize());
  oOut.AppendChecksum();
}

PacketIn::PacketIn() = default;

bool PacketIn::Parse(Buffer& oDatagram) {
  if (oDatagram.GetContentSize() == 0 || !oDatagram.VerifyChecksum()) {
    SystemError::SetLast(SYSTEMERROR_NET_INVALID_PACKET);
    return false;
  }
  const std::uint32_t ulSize = oDatagram.GetContentSize();
  if (ulSize < HEADER_SIZE) {
    SystemError::SetLast(SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND);
    return false;
  }
  const std::uint8_t* p = oDatagram.GetData();
  // Bytes 0x2C 0x01 give 300. The comparison with the content size relies on VerifyChecksum having
  // taken the checksum off.
  const std::uint16_t usLength = std::uint16_t(p[2] | p[3] << 8);
  if (usLength != ulSize || usLength > MAX_PACKET_SIZE) {
    SystemError::SetLast(SYSTEMERROR_NET_INVALID_PACKET);
    return false;
  }
  m_ucTypeFlags = p[0];
  m_ucTag = p[1];
  m_ulSeqId = std::uint32_t(p[4]) | std::uint32_t(p[5]) << 8 | std::uint32_t(p[6]) << 16 | std::uint32_t(p[7]) << 24;
  // The payload gets a block of its own size: most packets are small.
  m_pPayload = RefPtr<Buffer>::Adopt(new Buffer(std::max<std::uint32_t>(usLength - HEADER_SIZE, 1)));
  if (usLength > HEADER_SIZE) m_pPayload->Write(p + HEADER_SIZE, usLength - HEADER_SIZE);
  m_usLength = usLength;
  return true;
}

PacketOut::PacketOut(std::uint8_t ucType) {
  m_ucTypeFlags = ucType;
  m_ucTag = std::uint8_t(std::rand());
}

PacketOut::PacketOut(Buffer* pPayload, bool bReliable) {
  // Reliable data also asks for an ACK, without which the sender's window would keep repeating it.
  m_ucTypeFlags = std::uint8_t(DATA | (bReliable ? RELIABLE | ACK_REQUESTED : 0));
  SetPayload(RefPtr<Buffer>(pPayload));
}

// The packet owns its timeout, so a scheduled one must be cancelled with the transport before this
// runs.
PacketOut::~PacketOut() { delete m_pTimeout; }
