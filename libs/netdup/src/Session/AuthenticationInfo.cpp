/*
 * Holds the versions, title checksum and user data that one station presents to another, and
 * decides whether a received set matches the local one. Write refreshes the local checksum and
 * serialises the record, Read parses a peer's record, and Compare sets the two side by side and
 * asks the user's callback last. The game title is a process-wide pointer from which Write and
 * Compare recompute the checksum, so a title set after the object was built still counts.
 */
#include "Session/AuthenticationInfo.h"

#include <atomic>

#include "Utility/Buffer.h"
#include "Utility/Message.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {
// Only the pointer is kept, so the caller's text must stay alive and unchanged while it is the
// title.
std::atomic<const char*> s_szGameTitle{nullptr};

// Returns true on a mismatch. Compare chains the calls with ||, so the first difference is traced
// and the later ones are not looked at.
bool Differ(const char* szText, std::uint32_t ulLocal, std::uint32_t ulRemote) {
  if (ulLocal == ulRemote) return false;
  Trace::GetInstance()->Output(TRACE_CREATION, szText, ulLocal, ulRemote);
  return true;
}
}  // namespace

void SetGameTitle(const char* szTitle) { s_szGameTitle = szTitle; }

// An unset or null title reads as an empty text, so callers need no null check.
const char* GetGameTitle() {
  const char* szTitle = s_szGameTitle;
  return szTitle != nullptr ? szTitle : "";
}

// Adds the characters as signed bytes, modulo 2^32, whatever the platform's char is: bytes 0x41
// and 0xFF give 65 - 1 = 64. Order does not matter, so "AB" and "BA" both give 131. Null and empty
// titles give 0.
std::uint32_t ComputeTitleChecksum(const char* szTitle) {
  std::uint32_t ulSum = 0;
  for (const char* p = szTitle; p != nullptr && *p != 0; ++p) ulSum += std::uint32_t(std::int32_t(std::int8_t(*p)));
  return ulSum;
}

void AuthenticationInfo::SetUserData(std::uint32_t ulType, const void* pData, std::uint32_t ulSize) {
  m_oUserData.ulType = ulType;
  const auto* pBytes = static_cast<const std::uint8_t*>(pData);
  // A null pointer means no data whatever the size says; the type is still kept.
  if (pBytes == nullptr) ulSize = 0;
  m_oUserData.vecBytes.assign(pBytes, pBytes + ulSize);
}

void AuthenticationInfo::SetUserCheck(void* pContext, AuthenticationCheck pfCheck) {
  m_pCheckContext = pContext;
  m_pfCheck = pfCheck;
}

// The order of the fields is the wire format and must stay the mirror of Read. The size always
// goes out, even when it is 0 and no bytes follow.
void AuthenticationInfo::Write(Message& oMessage) {
  m_ulTitleChecksum = ComputeTitleChecksum(GetGameTitle());
  oMessage.AddUChar(m_ucStructureVersion).AddUChar(m_ucProtocolVersion).AddUChar(m_ucThirdByte);
  oMessage.AddULong(m_ulKitVersion).AddULong(m_ulKitBuild).AddULong(m_ulTitleChecksum);
  oMessage.AddULong(m_oUserData.ulType).AddULong(std::uint32_t(m_oUserData.vecBytes.size()));
  if (!m_oUserData.vecBytes.empty()) oMessage.AddData(m_oUserData.vecBytes.data(), std::uint32_t(m_oUserData.vecBytes.size()));
}

// Parses into a temporary, so a short or refused message leaves this object as it was.
bool AuthenticationInfo::Read(Message& oMessage) {
  AuthenticationInfo oRead;
  std::uint32_t ulSize = 0;
  bool bRead = oMessage.ExtractUChar(oRead.m_ucStructureVersion) && oMessage.ExtractUChar(oRead.m_ucProtocolVersion) &&
               oMessage.ExtractUChar(oRead.m_ucThirdByte) && oMessage.ExtractULong(oRead.m_ulKitVersion) &&
               oMessage.ExtractULong(oRead.m_ulKitBuild) && oMessage.ExtractULong(oRead.m_ulTitleChecksum) &&
               oMessage.ExtractULong(oRead.m_oUserData.ulType) && oMessage.ExtractULong(ulSize);
  // The size is the peer's claim: check it against the bytes that are there before allocating anything.
  const std::uint32_t ulContent = oMessage.GetBuffer() != nullptr ? oMessage.GetBuffer()->GetContentSize() : 0;
  // The position is compared first because the unsigned subtraction would wrap if it lay past the
  // content. With 40 bytes of content and position 30, a size of 10 passes and 11 is refused.
  bRead = bRead && ulSize <= MAX_USER_DATA && oMessage.GetReadPosition() <= ulContent &&
          ulSize <= ulContent - oMessage.GetReadPosition();
  if (bRead && ulSize > 0) {
    oRead.m_oUserData.vecBytes.resize(ulSize);
    bRead = oMessage.ExtractData(oRead.m_oUserData.vecBytes.data(), ulSize);
  }
  if (!bRead) {
    SystemError::SetLast(SYSTEMERROR_NET_INVALID_PACKET);
    return false;
  }
  // These three are local settings that do not travel; without the copies the assignment below
  // would reset them.
  oRead.m_pCheckContext = m_pCheckContext;
  oRead.m_pfCheck = m_pfCheck;
  oRead.m_bCheckVersions = m_bCheckVersions;
  *this = std::move(oRead);
  return true;
}

// The title is compared even when the version checks are off. The callback receives the local data
// first and the remote data second; without a callback, matching versions and title are enough.
bool AuthenticationInfo::Compare(const AuthenticationInfo& oRemote) {
  ::Trace* pTrace = ::Trace::GetInstance();
  m_ulTitleChecksum = ComputeTitleChecksum(GetGameTitle());
  if (m_bCheckVersions &&
      (Differ("Authentication structure versions do not match (%d!=%d)", m_ucStructureVersion, oRemote.m_ucStructureVersion) ||
       Differ("Library protocol versions do not match (%d!=%d)", m_ucProtocolVersion, oRemote.m_ucProtocolVersion) ||
       Differ("NetDup versions do not match (%d!=%d)", m_ulKitVersion, oRemote.m_ulKitVersion) ||
       Differ("NetDup build numbers do not match (%d!=%d)", m_ulKitBuild, oRemote.m_ulKitBuild)))
    return false;
  if (m_ulTitleChecksum != oRemote.m_ulTitleChecksum) {
    pTrace->Output(TRACE_CREATION, "Game titles do not match");
    return false;
  }
  if (m_pfCheck != nullptr) {
    pTrace->Output(TRACE_CREATION, "Calling user defined authentication");
    if (!m_pfCheck(m_pCheckContext, m_oUserData, oRemote.m_oUserData)) {
      pTrace->Output(TRACE_CREATION, "User defined authentication returned false");
      return false;
    }
  }
  pTrace->Output(TRACE_CREATION, "Authentication succeeded");
  return true;
}

void AuthenticationInfo::Trace(std::uint32_t ulLevel) const {
  ::Trace::GetInstance()->Output(ulLevel, "Authentication info: <%x,%x,%x,%x,%x>", unsigned(m_ucStructureVersion),
                                 unsigned(m_ucProtocolVersion), m_ulKitVersion, m_ulKitBuild, unsigned(m_ucThirdByte));
}
