#pragma once
#include <cstddef>
#include <cstdint>

#include "Utility/Time.h"

class Buffer;

// A message between stations: a 4-byte little-endian payload length, then values back to back in their
// raw little-endian form, with no tags. Strings carry a 16-bit length that counts their NUL (0 for a
// null string). Reading past the end fails with SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND and moves the read
// position past the end, so every later extract of the message fails too.
class Message {
 public:
  static constexpr std::uint32_t INITIAL_SIZE = 4096;
  static constexpr std::uint32_t HEADER_SIZE = 4;
  static constexpr std::uint32_t MAX_STRING_LENGTH = 65534;

  Message();
  // Wraps a received buffer, taking a reference on it; its header stays as it arrived.
  explicit Message(Buffer* pBuffer);
  ~Message();
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  Message& AddData(const void* pData, std::uint32_t ulSize);
  bool ExtractData(void* pData, std::uint32_t ulSize);

#define MESSAGE_TYPED_OPERATIONS(Word, Type)                                                           \
  Message& Add##Word(Type value) { return Add##Word##Array(&value, 1); }                               \
  Message& Add##Word##Array(const Type* pValues, std::uint32_t ulCount) {                              \
    return AddArray(pValues, sizeof(Type), ulCount);                                                   \
  }                                                                                                    \
  bool Extract##Word(Type& value) { return Extract##Word##Array(&value, 1); }                          \
  bool Extract##Word##Array(Type* pValues, std::uint32_t ulCount) {                                    \
    return ExtractArray(pValues, sizeof(Type), ulCount);                                               \
  }
  // long is 4 bytes on the wire, as on the stations that defined the layout.
  MESSAGE_TYPED_OPERATIONS(Char, char)
  MESSAGE_TYPED_OPERATIONS(UChar, unsigned char)
  MESSAGE_TYPED_OPERATIONS(Short, std::int16_t)
  MESSAGE_TYPED_OPERATIONS(UShort, std::uint16_t)
  MESSAGE_TYPED_OPERATIONS(Int, std::int32_t)
  MESSAGE_TYPED_OPERATIONS(UInt, std::uint32_t)
  MESSAGE_TYPED_OPERATIONS(Long, std::int32_t)
  MESSAGE_TYPED_OPERATIONS(ULong, std::uint32_t)
  MESSAGE_TYPED_OPERATIONS(Float, float)
  MESSAGE_TYPED_OPERATIONS(Int64, std::int64_t)
  MESSAGE_TYPED_OPERATIONS(UInt64, std::uint64_t)
  MESSAGE_TYPED_OPERATIONS(Double, double)
  MESSAGE_TYPED_OPERATIONS(Time, Time)
#undef MESSAGE_TYPED_OPERATIONS

  // A bool travels as one byte, 0 or 1; any other byte reads as true.
  Message& AddBool(bool bValue) { return AddBoolArray(&bValue, 1); }
  Message& AddBoolArray(const bool* pbValues, std::uint32_t ulCount);
  bool ExtractBool(bool& bValue) { return ExtractBoolArray(&bValue, 1); }
  bool ExtractBoolArray(bool* pbValues, std::uint32_t ulCount);

  // A null text is written as length 0. A text longer than the maximum (or than MAX_STRING_LENGTH)
  // sets the message's error SYSTEMERROR_NET_STRING_TOO_LONG and adds nothing.
  Message& AddString(const char* szText);
  Message& AddString(const char* szText, std::uint32_t ulMaxLength);
  // Reads a string into a destination of uiSize bytes; length 0 leaves it unchanged. A string that
  // does not fit is skipped and refused with SYSTEMERROR_NET_STRING_TOO_LONG; what is read always
  // ends with a NUL.
  bool ExtractString(char* szDestination, std::size_t uiSize);
  template <std::size_t N>
  bool ExtractString(char (&szDestination)[N]) {
    return ExtractString(szDestination, N);
  }

  // Back to the first value, with the error cleared: a reassembled message is read from its start.
  void Rewind();

  Buffer* GetBuffer() const { return m_pBuffer; }
  std::uint32_t GetHeaderLength() const;
  std::uint32_t GetPayloadSize() const;
  void UpdateHeader();
  std::uint32_t GetError() const { return m_ulError; }
  std::uint32_t GetReadPosition() const { return m_ulReadPosition; }
  bool IsReceived() const { return m_bReceived; }
  void SetReceptionTime(Time tTime) { m_tReceptionTime = tTime; }
  Time GetReceptionTime() const { return m_tReceptionTime; }

 private:
  Message& AddArray(const void* pValues, std::size_t uiWidth, std::uint32_t ulCount);
  bool ExtractArray(void* pValues, std::size_t uiWidth, std::uint32_t ulCount);
  // Moves the read position on by a requested size, staying past the end once there.
  bool Extract(void* pData, std::uint64_t ui64Size);

  Buffer* m_pBuffer;
  std::uint32_t m_ulReadPosition = HEADER_SIZE;
  Time m_tReceptionTime;
  std::uint32_t m_ulError = 0;
  bool m_bReceived;
};
