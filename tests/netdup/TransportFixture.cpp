#include "TransportFixture.h"

#include "Utility/Buffer.h"

namespace netduptest {

Bytes PlainPacket(std::uint8_t ucTypeFlags, std::uint8_t ucTag, std::uint32_t ulSeqId, const Bytes& payload) {
  const std::uint16_t usLength = std::uint16_t(8 + payload.size());
  Bytes bytes = {ucTypeFlags, ucTag, std::uint8_t(usLength), std::uint8_t(usLength >> 8), std::uint8_t(ulSeqId),
                 std::uint8_t(ulSeqId >> 8), std::uint8_t(ulSeqId >> 16), std::uint8_t(ulSeqId >> 24)};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  Buffer oBuffer(4096);
  oBuffer.Write(bytes.data(), std::uint32_t(bytes.size()));
  bytes.push_back(oBuffer.ComputeChecksum());
  return bytes;
}

}  // namespace netduptest
