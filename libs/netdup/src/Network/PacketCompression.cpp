/*
 * Compresses and expands packets. PacketCodec wraps the actual algorithms with a lock and running
 * totals, and PacketCompression moves data between Buffer objects and a codec. The derived classes
 * differ only in the codec they hand to the base. The copying and in-place calls all go through
 * Code.
 */
#include "Network/PacketCompression.h"

#include "Network/PacketCodecs.h"

#include <memory>

std::uint32_t PacketCodec::Compress(const std::uint8_t* pSource, std::uint32_t ulLength, std::uint8_t* pDestination,
                                    std::uint32_t ulCapacity) {
  ScopedCS lock(m_cs);
  const std::uint32_t ulResult = DoCompress(pSource, ulLength, pDestination, ulCapacity);
  // Failed attempts count on neither side, so the ratio describes only packets that were really
  // compressed.
  if (ulResult != FAILED) {
    m_ui64Given += ulLength;
    m_ui64Produced += ulResult;
  }
  return ulResult;
}

std::uint32_t PacketCodec::Decompress(const std::uint8_t* pSource, std::uint32_t ulLength,
                                      std::uint8_t* pDestination, std::uint32_t ulCapacity) {
  // Both directions share the lock because a codec may keep working state in its members, as
  // SplayCodec does with its tree.
  ScopedCS lock(m_cs);
  return DoDecompress(pSource, ulLength, pDestination, ulCapacity);
}

double PacketCodec::GetRatio() const {
  ScopedCS lock(m_cs);
  // Output over input: 1000 bytes compressed to 400 give 0.4, and a value above 1 means growth.
  // Before any input the result is 0, which avoids a division by zero.
  return m_ui64Given == 0 ? 0 : double(m_ui64Produced) / double(m_ui64Given);
}

bool PacketCompression::Code(const Buffer& oSource, Buffer& oDestination, bool bCompress) {
  // Without a codec the data passes through unchanged.
  if (m_pCodec == nullptr) {
    oDestination.CopyFrom(oSource);
    return true;
  }
  // Source and destination may be the same buffer, so the codec writes to this scratch array and
  // the destination is cleared only afterwards. On failure the destination keeps its content.
  std::uint8_t aucOut[PACKET_BUFFER_SIZE];
  const std::uint32_t ulSize =
      bCompress ? m_pCodec->Compress(oSource.GetData(), oSource.GetContentSize(), aucOut, PACKET_BUFFER_SIZE)
                : m_pCodec->Decompress(oSource.GetData(), oSource.GetContentSize(), aucOut, PACKET_BUFFER_SIZE);
  if (ulSize == PacketCodec::FAILED) return false;
  oDestination.Clear();
  oDestination.Write(aucOut, ulSize);
  return true;
}

bool PacketCompression::CompressCopy(const Buffer& oSource, Buffer& oDestination) {
  return Code(oSource, oDestination, true);
}

bool PacketCompression::DecompressCopy(const Buffer& oSource, Buffer& oDestination) {
  return Code(oSource, oDestination, false);
}

bool PacketCompression::CompressBuffer(Buffer& oBuffer) { return Code(oBuffer, oBuffer, true); }

bool PacketCompression::DecompressBuffer(Buffer& oBuffer) { return Code(oBuffer, oBuffer, false); }

PacketCompression::~PacketCompression() = default;
LZSSCompression::LZSSCompression() : PacketCompression(std::make_unique<LZSSCodec>()) {}
LZSSCompression::~LZSSCompression() = default;
LZRWCompression::LZRWCompression() : PacketCompression(std::make_unique<LZRWCodec>()) {}
LZRWCompression::~LZRWCompression() = default;
SplayCompression::SplayCompression() : PacketCompression(std::make_unique<SplayCodec>()) {}
SplayCompression::~SplayCompression() = default;
