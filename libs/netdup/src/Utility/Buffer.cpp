/*
 * Keeps a growable block of bytes in which the first m_ulContentSize bytes are content and the
 * rest is spare room. Write grows the block through Reserve, whereas SetContentSize and ElementAt
 * only extend the content within the present block. The checksum methods add one byte after the
 * content and later take it off again to compare it.
 */
#include "Utility/Buffer.h"

#include <cstring>

#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

// Blocks are not cleared: bytes past the content are cleared when the content is taken over them.
Buffer::Buffer(std::uint32_t ulBufSize) : m_pData(new std::uint8_t[ulBufSize]), m_ulBufSize(ulBufSize) {}

Buffer::Buffer(const Buffer& oOther)
    : RefCountedObject(),
      m_pData(new std::uint8_t[oOther.m_ulBufSize]),
      m_ulContentSize(oOther.m_ulContentSize),
      m_ulBufSize(oOther.m_ulBufSize) {
  // Only the content is copied; the spare room of the new block stays uninitialised.
  if (m_ulContentSize != 0) std::memcpy(m_pData.get(), oOther.m_pData.get(), m_ulContentSize);
}

// Doubles the block until the request fits: 100 bytes with 250 needed become 200, then 400. An
// empty block takes the requested size, since doubling 0 would never end. Pointers into the old
// block are invalid after growth.
bool Buffer::Reserve(std::uint64_t ui64Needed) {
  if (ui64Needed <= m_ulBufSize) return true;
  if (ui64Needed > 0xFFFFFFFFu) {
    SystemError::SetLast(SYSTEMERROR_GEN_INSUFFICIENT_MEMORY);
    return false;
  }
  std::uint64_t ui64NewSize = m_ulBufSize == 0 ? ui64Needed : m_ulBufSize;
  while (ui64NewSize < ui64Needed) ui64NewSize *= 2;
  // Doubling can overshoot 32 bits even when the request fits: 0x80000000 would become
  // 0x100000000.
  if (ui64NewSize > 0xFFFFFFFFu) ui64NewSize = 0xFFFFFFFFu;
  std::unique_ptr<std::uint8_t[]> pNewData(new std::uint8_t[ui64NewSize]);
  if (m_ulContentSize != 0) std::memcpy(pNewData.get(), m_pData.get(), m_ulContentSize);
  m_pData = std::move(pNewData);
  m_ulBufSize = std::uint32_t(ui64NewSize);
  return true;
}

bool Buffer::Write(const void* pSource, std::uint32_t ulLength, std::uint32_t ulPosition) {
  if (ulPosition == END) ulPosition = m_ulContentSize;
  // Added in 64 bits, so that a position near the 32-bit limit cannot wrap round to a small end.
  const std::uint64_t ui64End = std::uint64_t(ulPosition) + ulLength;
  const std::uint64_t ui64NewContent = ui64End > m_ulContentSize ? ui64End : m_ulContentSize;
  // The source may lie inside this block, which growing would free: copy it first.
  std::unique_ptr<std::uint8_t[]> pSaved;
  const auto* pBytes = static_cast<const std::uint8_t*>(pSource);
  if (ui64NewContent > m_ulBufSize && pBytes >= m_pData.get() && pBytes < m_pData.get() + m_ulBufSize) {
    pSaved.reset(new std::uint8_t[ulLength]);
    std::memcpy(pSaved.get(), pBytes, ulLength);
    pBytes = pSaved.get();
  }
  if (!Reserve(ui64NewContent)) return false;
  // Writing 3 bytes at position 10 over a content of 4 clears bytes 4 to 9 and leaves a content of
  // 13.
  if (ulPosition > m_ulContentSize) ClearFrom(m_ulContentSize, ulPosition);
  // The source may overlap the target when the block did not have to grow, hence memmove.
  if (ulLength != 0) std::memmove(m_pData.get() + ulPosition, pBytes, ulLength);
  m_ulContentSize = std::uint32_t(ui64NewContent);
  return true;
}

bool Buffer::Read(void* pDestination, std::uint32_t ulLength, std::uint32_t ulPosition) const {
  if (std::uint64_t(ulPosition) + ulLength > m_ulContentSize) {
    SystemError::SetLast(SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND);
    return false;
  }
  if (ulLength != 0) std::memcpy(pDestination, m_pData.get() + ulPosition, ulLength);
  return true;
}

void Buffer::CopyFrom(const Buffer& oOther) {
  if (&oOther == this) return;
  // Dropping the old content first spares Reserve from copying it, and lets the new content be
  // shorter.
  m_ulContentSize = 0;
  Write(oOther.m_pData.get(), oOther.m_ulContentSize, 0);
}

void Buffer::Append(const Buffer& oOther) { Write(oOther.m_pData.get(), oOther.m_ulContentSize); }

bool Buffer::operator==(const Buffer& oOther) const {
  return m_ulContentSize == oOther.m_ulContentSize &&
         (m_ulContentSize == 0 || std::memcmp(m_pData.get(), oOther.m_pData.get(), m_ulContentSize) == 0);
}

void Buffer::ClearFrom(std::uint32_t ulFrom, std::uint32_t ulTo) {
  if (ulTo > ulFrom) std::memset(m_pData.get() + ulFrom, 0, ulTo - ulFrom);
}

void Buffer::SetContentSize(std::uint32_t ulSize) {
  if (!SYSTEMCHECK(ulSize <= m_ulBufSize, "ulSize<=m_ulBufSize")) return;
  ClearFrom(m_ulContentSize, ulSize);
  m_ulContentSize = ulSize;
}

// Extends the content to include the index: with a content of 4, index 9 clears bytes 4 to 9 and
// makes it 10. An index beyond the block gives null, as the block does not grow here.
std::uint8_t* Buffer::ElementAt(std::uint32_t ulIndex) {
  if (!SYSTEMCHECK(ulIndex < m_ulBufSize, "ulIndex < m_ulBufSize")) return nullptr;
  if (ulIndex >= m_ulContentSize) SetContentSize(ulIndex + 1);
  return m_pData.get() + ulIndex;
}

// Adds little-endian words modulo 2^32, then sums the four bytes of that result and the leftover
// bytes modulo 256. Carries between bytes count: FF 00 00 00 01 00 00 00 gives the word sum 0x100
// and the checksum 1, where a plain byte sum would give 0.
std::uint8_t Buffer::ComputeChecksum() const {
  const std::uint32_t ulNbWords = m_ulContentSize / 4;
  std::uint32_t ulWordSum = 0;
  for (std::uint32_t ul = 0; ul < ulNbWords; ++ul) {
    const std::uint8_t* p = m_pData.get() + ul * 4;
    ulWordSum += std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
  }
  std::uint8_t ucSum = 0;
  for (std::uint32_t ul = ulNbWords * 4; ul < m_ulContentSize; ++ul) ucSum += m_pData[ul];
  for (int iShift = 0; iShift < 32; iShift += 8) ucSum += std::uint8_t(ulWordSum >> iShift);
  return ucSum;
}

void Buffer::AppendChecksum() {
  const std::uint8_t ucChecksum = ComputeChecksum();
  Write(&ucChecksum, 1);
}

std::uint8_t Buffer::ExtractLastByte() {
  if (!SYSTEMCHECK(GetContentSize() > 0, "GetContentSize()>0")) return 0;
  return m_pData[--m_ulContentSize];
}

bool Buffer::VerifyChecksum() {
  if (m_ulContentSize == 0) return false;
  // The checksum byte must leave the content before the sum is computed, and it stays removed even
  // on a mismatch.
  const std::uint8_t ucChecksum = ExtractLastByte();
  return ucChecksum == ComputeChecksum();
}
