/*
 * Describes a session as it is announced on the network, with its title, versions, name, address,
 * port and user data, and converts that record to and from a message. One process-wide signature
 * stands for the local session between its creation and its destruction. Answers to a scan pass
 * through TakeScanAnswer, which parses them, stamps them with the sender's address and can filter
 * them by the local title. RemoveLoopbackDuplicates afterwards reduces several answers of one
 * session to one.
 */
#include "Session/NetworkSignature.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Utility/Buffer.h"
#include "Utility/Message.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"
#include "net/Ipv4.h"

namespace {
// Owns the local signature. Creating it again or destroying it invalidates pointers obtained from
// GetLocalNetworkSignature.
std::unique_ptr<NetworkSignature> s_pLocal;

// Copies a text that fits (with its NUL) into a 128-byte field; false otherwise.
bool CopyTextField(char* szField, const char* szText) {
  // Null counts as an empty text. In a 128-byte field 127 characters fit; 128 are refused and the
  // field keeps its old text.
  const std::size_t uiLength = szText == nullptr ? 0 : std::strlen(szText);
  if (uiLength >= NetworkSignature::TEXT_SIZE) return false;
  // The whole field is cleared because Write sends all TEXT_SIZE bytes, and the tail of a longer
  // earlier text would travel with it.
  std::memset(szField, 0, NetworkSignature::TEXT_SIZE);
  if (uiLength > 0) std::memcpy(szField, szText, uiLength);
  return true;
}

// Refuses a text without a NUL, since strcmp and the %s traces would run past the end of the
// field. The field is written only after both checks pass.
bool ReadText(Message& oMessage, char* szField) {
  char szRead[NetworkSignature::TEXT_SIZE];
  if (!oMessage.ExtractData(szRead, sizeof szRead) || std::memchr(szRead, 0, sizeof szRead) == nullptr) return false;
  std::memcpy(szField, szRead, sizeof szRead);
  return true;
}
}  // namespace

NetworkSignature::NetworkSignature(const char* szTitle, std::uint32_t ulKitVersion, std::uint32_t ulKitBuild)
    : m_ulKitVersion(ulKitVersion), m_ulKitBuild(ulKitBuild) {
  // A long title is cut, while a long session name is refused. After a cut strncpy writes no NUL,
  // so the field's last byte must already be zero.
  if (szTitle != nullptr) std::strncpy(m_szTitle, szTitle, TEXT_SIZE - 1);
}

bool NetworkSignature::SetSessionName(const char* szName) {
  if (CopyTextField(m_szSessionName, szName)) return true;
  SystemError::SetLast(SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE);
  return false;
}

// A size of 0 removes the user data whatever the pointer is. The old bytes stay in the array but
// are not sent, because Write goes by the size. The limit is checked before the copy and before
// the size is narrowed to 16 bits.
bool NetworkSignature::SetUserData(const void* pData, std::uint32_t ulSize) {
  if (ulSize > MAX_USER_DATA || (ulSize > 0 && pData == nullptr)) {
    SystemError::SetLast(SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE);
    return false;
  }
  if (ulSize > 0) std::memcpy(m_aucUserData, pData, ulSize);
  m_usUserDataSize = std::uint16_t(ulSize);
  return true;
}

void NetworkSignature::GetIPAddressString(char* szBuffer) const {
  std::snprintf(szBuffer, 16, "%u.%u.%u.%u", m_ulIPAddress >> 24, m_ulIPAddress >> 16 & 0xFF, m_ulIPAddress >> 8 & 0xFF,
                m_ulIPAddress & 0xFF);
}

// The order is the wire format and must match Read. The build flags come after the user data, so
// their place depends on its size.
void NetworkSignature::Write(Message& oMessage) const {
  oMessage.AddData(m_szTitle, TEXT_SIZE).AddULong(m_ulKitVersion).AddULong(m_ulKitBuild);
  oMessage.AddData(m_szSessionName, TEXT_SIZE).AddULong(m_ulGameVersion).AddULong(m_ulIPAddress).AddUShort(m_usPort);
  oMessage.AddUShort(m_usUserDataSize).AddData(m_aucUserData, m_usUserDataSize).AddUChar(m_ucBuildFlags);
}

// Fills a temporary and assigns it only when the whole record was read, so a bad packet leaves
// this signature unchanged.
bool NetworkSignature::Read(Message& oMessage) {
  NetworkSignature oRead;
  bool bRead = ReadText(oMessage, oRead.m_szTitle) && oMessage.ExtractULong(oRead.m_ulKitVersion) &&
               oMessage.ExtractULong(oRead.m_ulKitBuild) && ReadText(oMessage, oRead.m_szSessionName) &&
               oMessage.ExtractULong(oRead.m_ulGameVersion) && oMessage.ExtractULong(oRead.m_ulIPAddress) &&
               oMessage.ExtractUShort(oRead.m_usPort) && oMessage.ExtractUShort(oRead.m_usUserDataSize);
  // The size comes from the packet, so it must be checked before that many bytes are written into
  // the array.
  bRead = bRead && oRead.m_usUserDataSize <= MAX_USER_DATA &&
          oMessage.ExtractData(oRead.m_aucUserData, oRead.m_usUserDataSize) && oMessage.ExtractUChar(oRead.m_ucBuildFlags);
  if (!bRead) {
    SystemError::SetLast(SYSTEMERROR_NET_INVALID_PACKET);
    return false;
  }
  // The host flag is not part of the record; it is carried over so that the assignment does not
  // lose it.
  oRead.m_bHost = m_bHost;
  *this = oRead;
  return true;
}

void NetworkSignature::Trace(std::uint32_t ulLevel) const {
  ::Trace* pTrace = ::Trace::GetInstance();
  char szAddress[16];
  GetIPAddressString(szAddress);
  pTrace->Output(ulLevel, "Game Title         : %s", m_szTitle);
  // Versions carry the major number in the upper 16 bits: 0x00030002 prints as 3.2.
  pTrace->Output(ulLevel, "NetDup Version Number: %u.%u", m_ulKitVersion >> 16, m_ulKitVersion & 0xFFFF);
  pTrace->Output(ulLevel, "NetDup Build Number  : %u.%u", m_ulKitBuild >> 16, m_ulKitBuild & 0xFFFF);
  pTrace->Output(ulLevel, "Game Version Number: %u", m_ulGameVersion);
  pTrace->Output(ulLevel, "Game Name          : %s", m_szSessionName);
  pTrace->Output(ulLevel, "Game Host IP Addr  : %s", szAddress);
  pTrace->Output(ulLevel, "Game Host Port     : %u", unsigned(m_usPort));
  pTrace->Output(ulLevel, "Extra Info Len     : %u", unsigned(m_usUserDataSize));
  pTrace->Output(ulLevel, "NetDup Library Used  : %s,%s", m_ucBuildFlags & BUILD_UNICODE ? "Unicode" : "Ansi",
                 m_ucBuildFlags & BUILD_DEBUG ? "Debug" : "Release");
}

NetworkSignature* GetLocalNetworkSignature() { return s_pLocal.get(); }

void CreateLocalNetworkSignature(const char* szTitle, std::uint32_t ulKitVersion) {
  s_pLocal = std::make_unique<NetworkSignature>(szTitle, ulKitVersion, NetworkSignature::KIT_BUILD);
}

void DestroyLocalNetworkSignature() {
  if (SYSTEMCHECK(s_pLocal != nullptr, "false")) s_pLocal.reset();
}

// Returns true only when the answer was added to vecFound; an unreadable record or another game's
// title leaves the list alone.
bool TakeScanAnswer(Buffer& oPayload, std::uint32_t ulSenderAddress, std::uint16_t usSenderPort, bool bSameTitleOnly,
                    std::vector<NetworkSignature>& vecFound) {
  // An answer's payload is a whole message: its length field, then the signature.
  Message oMessage(&oPayload);
  NetworkSignature oFound;
  ::Trace::GetInstance()->Output(TRACE_CREATION, "Creating new network signature");
  if (!oFound.Read(oMessage)) return false;
  // The datagram's source replaces the address and port written in the record, so the entry names
  // the place the answer came from.
  oFound.SetIPAddress(ulSenderAddress);
  oFound.SetPort(usSenderPort);
  const NetworkSignature* pLocal = GetLocalNetworkSignature();
  // Without a local signature there is no title to compare with, and the filter lets the answer
  // pass.
  if (bSameTitleOnly && pLocal != nullptr && std::strcmp(oFound.GetTitle(), pLocal->GetTitle()) != 0) return false;
  ::Trace::GetInstance()->Output(TRACE_CREATION, "Adding Network signature");
  vecFound.push_back(oFound);
  return true;
}

void RemoveLoopbackDuplicates(std::vector<NetworkSignature>& vecFound, const std::vector<std::uint32_t>& vecOwnAddresses,
                              std::uint32_t ulLocalAddress) {
  auto bSameSession = [](const NetworkSignature& a, const NetworkSignature& b) {
    return std::strcmp(a.GetTitle(), b.GetTitle()) == 0 && std::strcmp(a.GetSessionName(), b.GetSessionName()) == 0;
  };
  std::vector<NetworkSignature> vecKept;
  for (const NetworkSignature& oFound : vecFound) {
    bool bCopy = false;
    if (oFound.GetIPAddress() == net::kLoopbackAddress) {
      // A real address of the same session wins; among loopback copies alone the first stays, so the
      // session is never lost.
      for (const NetworkSignature& oOther : vecFound)
        bCopy = bCopy ||
                (&oOther != &oFound && oOther.GetIPAddress() != net::kLoopbackAddress && bSameSession(oOther, oFound));
      for (const NetworkSignature& oKept : vecKept) bCopy = bCopy || bSameSession(oKept, oFound);
    }
    if (!bCopy) vecKept.push_back(oFound);
  }
  // Zero means that no address is known for this machine; the answers then keep the addresses they
  // came with.
  if (ulLocalAddress != 0) {
    // One address for this machine: a session that also answered through another of its interfaces is one.
    auto bOwn = [&](std::uint32_t ulAddress) {
      return ulAddress == net::kLoopbackAddress ||
             std::find(vecOwnAddresses.begin(), vecOwnAddresses.end(), ulAddress) != vecOwnAddresses.end();
    };
    std::vector<NetworkSignature> vecAtOneAddress;
    for (NetworkSignature& oKept : vecKept) {
      // Another machine's session stays as it is, even when its title and name equal a local
      // one's.
      if (!bOwn(oKept.GetIPAddress())) {
        vecAtOneAddress.push_back(oKept);
        continue;
      }
      oKept.SetIPAddress(ulLocalAddress);
      // Compared after the address was rewritten, so answers through different interfaces now look
      // alike. The port keeps apart two sessions of one name on this machine.
      const bool bCopy = std::any_of(vecAtOneAddress.begin(), vecAtOneAddress.end(), [&](const NetworkSignature& o) {
        return o.GetIPAddress() == ulLocalAddress && o.GetPort() == oKept.GetPort() && bSameSession(o, oKept);
      });
      if (!bCopy) vecAtOneAddress.push_back(oKept);
    }
    vecKept.swap(vecAtOneAddress);
  }
  vecFound.swap(vecKept);
}
