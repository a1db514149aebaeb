/*
 * Builds and reads messages kept in a reference-counted Buffer: a header with the payload size,
 * then the values one after another. Adding appends a value and, for a message built here,
 * rewrites the header. The first failed addition is kept in m_ulError, and AddData then does
 * nothing until Rewind clears it. Extracting moves m_ulReadPosition forward, so values must be
 * read in the order and widths in which they were added.
 */
#include "Utility/Message.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "Utility/Buffer.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

// Values are copied in machine order: every station runs little-endian.
static_assert(std::endian::native == std::endian::little);
// A Time travels as its 8-byte millisecond value.
static_assert(sizeof(Time) == 8 && std::is_trivially_copyable_v<Time>);
static_assert(sizeof(bool) == 1);

Message::Message() : m_pBuffer(new Buffer(INITIAL_SIZE)), m_bReceived(false) {
  const std::uint32_t ulHeader = 0;
  // Reserves the header's place, so that the first value lands behind it; UpdateHeader fills in
  // the real size later.
  m_pBuffer->Write(&ulHeader, HEADER_SIZE);
}

// Shares the caller's buffer and takes a reference of its own, which the destructor gives back.
// m_bReceived keeps AddData from rewriting the header that came with it.
Message::Message(Buffer* pBuffer) : m_pBuffer(pBuffer), m_bReceived(true) {
  if (m_pBuffer != nullptr) m_pBuffer->AddRef();
}

Message::~Message() {
  if (m_pBuffer != nullptr) m_pBuffer->Release();
}

Message& Message::AddData(const void* pData, std::uint32_t ulSize) {
  if (m_ulError != 0 || !SYSTEMCHECK(m_pBuffer != nullptr, "m_pBuffer != NULL")) return *this;
  if (!m_pBuffer->Write(pData, ulSize)) {
    m_ulError = SystemError::GetLast();
    return *this;
  }
  if (!m_bReceived) UpdateHeader();
  return *this;
}

Message& Message::AddArray(const void* pValues, std::size_t uiWidth, std::uint32_t ulCount) {
  // Multiplied in 64 bits, since a width of 8 and a count of 0x20000000 make 0x100000000, which
  // would wrap to 0 in 32 bits.
  const std::uint64_t ui64Size = std::uint64_t(uiWidth) * ulCount;
  if (ui64Size > 0xFFFFFFFFu) {
    if (m_ulError == 0) m_ulError = SYSTEMERROR_GEN_INSUFFICIENT_MEMORY;
    return *this;
  }
  return AddData(pValues, std::uint32_t(ui64Size));
}

Message& Message::AddBoolArray(const bool* pbValues, std::uint32_t ulCount) {
  for (std::uint32_t ul = 0; ul < ulCount; ++ul) AddUChar(pbValues[ul] ? 1 : 0);
  return *this;
}

Message& Message::AddString(const char* szText) {
  return AddString(szText, MAX_STRING_LENGTH + 1);
}

// Stores a 16-bit length that counts the terminator, then the bytes: "abc" gives 4 and four bytes,
// an empty string 1 and one byte. A null pointer is stored as length 0 alone. ulMaxLength counts
// the terminator too.
Message& Message::AddString(const char* szText, std::uint32_t ulMaxLength) {
  if (szText == nullptr) return AddUShort(0);
  const std::size_t uiLength = std::strlen(szText) + 1;
  if (uiLength > ulMaxLength || uiLength > MAX_STRING_LENGTH + 1) {
    if (m_ulError == 0) m_ulError = SYSTEMERROR_NET_STRING_TOO_LONG;
    return *this;
  }
  AddUShort(std::uint16_t(uiLength));
  return AddData(szText, std::uint32_t(uiLength));
}

bool Message::Extract(void* pData, std::uint64_t ui64Size) {
  if (!SYSTEMCHECK(m_pBuffer != nullptr, "m_pBuffer != NULL")) return false;
  const std::uint64_t ui64End = m_ulReadPosition + ui64Size;
  const bool bRead = ui64End <= m_pBuffer->GetContentSize() &&
                     m_pBuffer->Read(pData, std::uint32_t(ui64Size), m_ulReadPosition);
  if (!bRead) SystemError::SetLast(SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND);
  // Moves on even when the read fails, held at the largest 32-bit value rather than wrapping, so a
  // later read can't start again inside the content.
  m_ulReadPosition = ui64End > 0xFFFFFFFFu ? 0xFFFFFFFFu : std::uint32_t(ui64End);
  return bRead;
}

bool Message::ExtractData(void* pData, std::uint32_t ulSize) { return Extract(pData, ulSize); }

bool Message::ExtractArray(void* pValues, std::size_t uiWidth, std::uint32_t ulCount) {
  return Extract(pValues, std::uint64_t(uiWidth) * ulCount);
}

bool Message::ExtractBoolArray(bool* pbValues, std::uint32_t ulCount) {
  // Read as bytes and normalised: a byte other than 0 or 1 is no valid bool.
  auto* pBytes = reinterpret_cast<unsigned char*>(pbValues);
  if (!Extract(pBytes, ulCount)) return false;
  for (std::uint32_t ul = 0; ul < ulCount; ++ul) {
    const unsigned char ucByte = pBytes[ul];
    pbValues[ul] = ucByte != 0;
  }
  return true;
}

bool Message::ExtractString(char* szDestination, std::size_t uiSize) {
  std::uint16_t usLength;
  if (!ExtractUShort(usLength)) return false;
  // Length 0 stands for a null string: the call succeeds and leaves szDestination as it was.
  if (usLength == 0) return true;
  if (!SYSTEMCHECK(m_pBuffer != nullptr, "m_pBuffer != NULL")) return false;
  const std::uint32_t ulStart = m_ulReadPosition;
  // Only a string that lies wholly in the content is skipped. One that runs past the end goes on
  // to Extract, which reports index out of bound.
  if (std::uint64_t(ulStart) + usLength <= m_pBuffer->GetContentSize() && usLength > uiSize) {
    // Too long for the destination: skipped, so that the values after it stay in step.
    m_ulReadPosition += usLength;
    SystemError::SetLast(SYSTEMERROR_NET_STRING_TOO_LONG);
    return false;
  }
  if (!Extract(szDestination, usLength)) return false;
  // The last byte comes from the message and might not be a terminator, so it is forced to one.
  szDestination[usLength - 1] = '\0';
  return true;
}

void Message::Rewind() {
  m_ulReadPosition = HEADER_SIZE;
  m_ulError = 0;
}

std::uint32_t Message::GetHeaderLength() const {
  std::uint32_t ulHeader = 0;
  if (m_pBuffer != nullptr && m_pBuffer->GetContentSize() >= HEADER_SIZE) std::memcpy(&ulHeader, m_pBuffer->GetData(), HEADER_SIZE);
  return ulHeader;
}

// Content shorter than a header counts as an empty payload, which keeps the subtraction from
// wrapping.
std::uint32_t Message::GetPayloadSize() const {
  const std::uint32_t ulContent = m_pBuffer != nullptr ? m_pBuffer->GetContentSize() : 0;
  return ulContent >= HEADER_SIZE ? ulContent - HEADER_SIZE : 0;
}

void Message::UpdateHeader() {
  const std::uint32_t ulPayload = GetPayloadSize();
  m_pBuffer->Write(&ulPayload, HEADER_SIZE, 0);
}
