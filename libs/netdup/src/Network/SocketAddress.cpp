/*
 * Stores an IPv4 address and port in network byte order, while callers pass and receive host
 * order. SetAddress fills the address from text, either numeric or a name to resolve, and leaves
 * the port alone.
 */
#include "Network/SocketAddress.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"
#include "net/Host.h"
#include "net/SocketError.h"


void SocketAddress::SetIP(std::uint32_t ulAddress) { m_ulStoredIP = htonl(ulAddress); }
std::uint32_t SocketAddress::GetIP() const { return ntohl(m_ulStoredIP); }
void SocketAddress::SetPort(std::uint16_t usPort) { m_usStoredPort = htons(usPort); }
std::uint16_t SocketAddress::GetPort() const { return ntohs(m_usStoredPort); }

bool SocketAddress::SetAddress(const char* szAddress) {
  ::Trace* pTrace = ::Trace::GetInstance();
  // A name of exactly MAX_NAME characters is still accepted.
  if (szAddress == nullptr || std::strlen(szAddress) > MAX_NAME) {
    SystemError::SetLast(SYSTEMERROR_NET_CONNECT);
    return false;
  }
  std::uint32_t ulAddress = 0;
  // Numeric text is tried first, so a name lookup happens only when parsing fails. If that fails
  // too, the stored address is unchanged.
  if (net::ParseIpv4(szAddress, &ulAddress)) {
    pTrace->Output(TRACE_SOCKETS, "Address IP %s", szAddress);
  } else {
    pTrace->Output(TRACE_SOCKETS, "Address Name %s", szAddress);
    if (!net::ResolveIpv4(szAddress, &ulAddress)) {
      pTrace->Output(TRACE_SOCKETS, "Could not connect to %s", szAddress);
      SystemError::SetLast(SYSTEMERROR_NET_CONNECT, std::uint32_t(net::LastError()));
      return false;
    }
  }
  SetIP(ulAddress);
  return true;
}

// The caller's buffer must hold at least TEXT_SIZE bytes; longer text is cut and still ends in a
// zero.
void SocketAddress::ToText(char* szBuffer) const {
  std::snprintf(szBuffer, TEXT_SIZE, "%s:%d", net::FormatIpv4(GetIP()).c_str(), int(GetPort()));
}

void SocketAddress::Trace(std::uint32_t ulLevel) const {
  char szText[TEXT_SIZE];
  ToText(szText);
  ::Trace::GetInstance()->Output(ulLevel, "%s", szText);
}
