/*
 * Holds the description of one network interface and turns it into text for callers' buffers and
 * the trace. Addresses are stored in network byte order and converted just before formatting. The
 * text getters share CopyToBuffer, so they write a whole text or nothing.
 */
#include "Network/InterfaceInfo.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "net/Ipv4.h"

namespace {

bool CopyToBuffer(const std::string& sText, char* szBuffer, std::uint32_t ulLength) {
  // The terminating zero needs room too: a text of 9 characters takes a buffer of 10.
  if (szBuffer == nullptr || sText.size() + 1 > ulLength) {
    SystemError::SetLast(SYSTEMERROR_GEN_ILLEGAL_MEMORY_ACCESS);
    return false;
  }
  std::memcpy(szBuffer, sText.c_str(), sText.size() + 1);
  return true;
}

bool DottedText(std::uint32_t ulNetworkOrder, char* szBuffer, std::uint32_t ulLength) {
  return CopyToBuffer(net::FormatIpv4(ntohl(ulNetworkOrder)), szBuffer, ulLength);
}

}  // namespace

void InterfaceInfo::SetName(const char* szName) {
  if (!SYSTEMCHECK(szName != nullptr, "szName != NULL")) return;
  m_sName = szName;
  m_bHasName = true;
}

// Without a name it returns false and sets no error, unlike a buffer that is too short.
bool InterfaceInfo::GetName(char* szBuffer, std::uint32_t ulLength) const {
  return m_bHasName && CopyToBuffer(m_sName, szBuffer, ulLength);
}

bool InterfaceInfo::GetAddressText(char* szBuffer, std::uint32_t ulLength) const {
  return DottedText(m_ulAddress, szBuffer, ulLength);
}

bool InterfaceInfo::GetBroadcastText(char* szBuffer, std::uint32_t ulLength) const {
  return DottedText(m_ulBroadcast, szBuffer, ulLength);
}

bool InterfaceInfo::GetMaskText(char* szBuffer, std::uint32_t ulLength) const {
  return DottedText(m_ulMask, szBuffer, ulLength);
}

// Gives no sign of failure: a short buffer stays as it was. All three flags make 24 characters
// with the trailing space, so 25 bytes are enough; no flag gives an empty text.
void InterfaceInfo::GetFlagsText(char* szBuffer, std::uint32_t ulLength) const {
  std::string sText;
  if (m_ulFlags & POINT_TO_POINT) sText += "T2PT ";
  if (m_ulFlags & LOOPBACK) sText += "LOOPBACK ";
  if (m_ulFlags & BROADCAST) sText += "BROADCAST ";
  CopyToBuffer(sText, szBuffer, ulLength);
}

void InterfaceInfo::Trace(std::uint32_t ulLevel) const {
  ::Trace* pTrace = ::Trace::GetInstance();
  char sz[256];
  pTrace->Output(ulLevel, "Interface Info:");
  // The buffer is reused for each line, and a name of more than 255 characters loses its line.
  if (GetName(sz, sizeof sz)) pTrace->Output(ulLevel, "\tName            : %s", sz);
  if (GetAddressText(sz, sizeof sz)) pTrace->Output(ulLevel, "\tAddress         : %s", sz);
  if (GetBroadcastText(sz, sizeof sz)) pTrace->Output(ulLevel, "\tBroadcastAddress: %s", sz);
  if (GetMaskText(sz, sizeof sz)) pTrace->Output(ulLevel, "\tSubnet Mask     : %s", sz);
  GetFlagsText(sz, sizeof sz);
  pTrace->Output(ulLevel, "\tFlags           : %s", sz);
}
