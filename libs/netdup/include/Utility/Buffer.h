#pragma once
#include <cstdint>
#include <memory>

#include "Utility/CriticalSection.h"
#include "Utility/RefCountedObject.h"

// A growable block of bytes with a content size, shared by reference count between the transport's
// queues and the messages that wrap it. Its lock is for its users; its own operations do not take it.
class Buffer : public RefCountedObject {
 public:
  static constexpr std::uint32_t END = 0xFFFFFFFF;  // Write's position: after the content

  explicit Buffer(std::uint32_t ulBufSize);
  Buffer(const Buffer& oOther);

  // Copies bytes at a position (END: after the content), growing the block by doubling. Fails only when
  // the content would not fit in 32 bits.
  bool Write(const void* pSource, std::uint32_t ulLength, std::uint32_t ulPosition = END);
  // Fails with SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND, copying nothing, when the bytes lie beyond the content.
  bool Read(void* pDestination, std::uint32_t ulLength, std::uint32_t ulPosition) const;
  void Clear() { m_ulContentSize = 0; }
  void CopyFrom(const Buffer& oOther);
  void Append(const Buffer& oOther);
  bool operator==(const Buffer& oOther) const;

  std::uint8_t* GetData() { return m_pData.get(); }
  const std::uint8_t* GetData() const { return m_pData.get(); }
  std::uint32_t GetContentSize() const { return m_ulContentSize; }
  // Never beyond the capacity; bytes that join the content read as 0.
  void SetContentSize(std::uint32_t ulSize);
  std::uint32_t GetBufferSize() const { return m_ulBufSize; }
  // The byte at an index below the capacity, taking the content up to it; null beyond the capacity.
  std::uint8_t* ElementAt(std::uint32_t ulIndex);
  CriticalSection& GetLock() { return m_cs; }

  // The packets' 1-byte checksum over the content.
  std::uint8_t ComputeChecksum() const;
  void AppendChecksum();
  std::uint8_t ExtractLastByte();
  bool VerifyChecksum();

 private:
  bool Reserve(std::uint64_t ui64Needed);
  void ClearFrom(std::uint32_t ulFrom, std::uint32_t ulTo);

  std::unique_ptr<std::uint8_t[]> m_pData;
  std::uint32_t m_ulContentSize = 0;
  std::uint32_t m_ulBufSize;
  CriticalSection m_cs;
};
