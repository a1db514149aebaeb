/*
 * Builds the packets that the transport tests send and expect, byte by byte, and runs them through
 * the network's own encoders where a test leaves these on.
 */
#include "TransportFixture.h"

#include <algorithm>
#include <iterator>

#include "Network/PacketCompression.h"
#include "Network/PacketEncryption.h"
#include "Utility/Buffer.h"

namespace netduptest {

// Length and sequence number go low byte first. The length covers header and payload but not the
// checksum: "hi" gives 10, in a packet of 11 bytes.
Bytes PlainPacket(std::uint8_t ucTypeFlags, std::uint8_t ucTag, std::uint32_t ulSeqId, const Bytes& payload) {
  const std::uint16_t usLength = std::uint16_t(8 + payload.size());
  const std::uint8_t aucHeader[8] = {ucTypeFlags, ucTag, std::uint8_t(usLength), std::uint8_t(usLength >> 8),
                                     std::uint8_t(ulSeqId), std::uint8_t(ulSeqId >> 8), std::uint8_t(ulSeqId >> 16),
                                     std::uint8_t(ulSeqId >> 24)};
  // Sized once and filled: GCC 12 warns of a bound it imagines when an 8-byte vector grows by insert.
  Bytes bytes(sizeof aucHeader + payload.size());
  std::copy(std::begin(aucHeader), std::end(aucHeader), bytes.begin());
  std::copy(payload.begin(), payload.end(), bytes.begin() + sizeof aucHeader);
  Buffer oBuffer(4096);
  oBuffer.Write(bytes.data(), std::uint32_t(bytes.size()));
  // Appended last, as it is computed over everything before it.
  bytes.push_back(oBuffer.ComputeChecksum());
  return bytes;
}

Bytes Encoded(const Bytes& plain) {
  Buffer o(4096);
  o.Write(plain.data(), std::uint32_t(plain.size()));
  // Needs a started network, whose encoders it borrows; swapping the two steps would give
  // different bytes.
  if (NetworkSubsystem::IsCompressionEnabled()) NetworkSubsystem::GetCompression()->CompressBuffer(o);
  if (NetworkSubsystem::IsEncryptionEnabled()) NetworkSubsystem::GetEncryption()->EncryptBuffer(o);
  return Bytes(o.GetData(), o.GetData() + o.GetContentSize());
}

}  // namespace netduptest
