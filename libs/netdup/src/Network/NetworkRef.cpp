/*
 * Holds a peer's address, its host address and one port per channel, and carries them through
 * messages. Writing and reading use the same field order: address, port count, ports, host
 * address. A change to one side has to be made to the other.
 */
#include "Network/NetworkRef.h"

#include "Utility/Message.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"

void NetworkRef::Clear() { *this = NetworkRef(); }

// The name is resolved into a local first, so a null or unresolved name leaves both addresses as
// they were. Success sets both to the same value.
bool NetworkRef::SetAddress(const char* szName) {
  SocketAddress oResolved;
  if (szName == nullptr || !oResolved.SetAddress(szName)) return false;
  m_ulAddress = m_ulHostAddress = oResolved.GetIP();
  return true;
}

void NetworkRef::SetPort(std::uint16_t usChannel, std::uint16_t usPort) {
  if (!SYSTEMCHECK(usChannel < MAX_CHANNELS, "Channel number out of bound")) return;
  m_ausPorts[usChannel] = usPort;
  // The count is the highest channel set plus one, not the number of calls. Setting only channel 2
  // on an empty reference gives 3, and channels 0 and 1 are sent along with it.
  if (usChannel + 1 > m_usNbPorts) m_usNbPorts = std::uint16_t(usChannel + 1);
}

std::uint16_t NetworkRef::GetPort(std::uint16_t usChannel) const {
  if (!SYSTEMCHECK(usChannel < MAX_CHANNELS, "Channel number out of bound")) return 0;
  return m_ausPorts[usChannel];
}

void NetworkRef::AddToMessage(Message& oMessage) const {
  SYSTEMCHECK(m_usNbPorts != 0, "m_usNbPorts != 0");
  oMessage.AddULong(m_ulAddress).AddUShort(m_usNbPorts).AddUShortArray(m_ausPorts, m_usNbPorts).AddULong(m_ulHostAddress);
}

bool NetworkRef::ExtractFromMessage(Message& oMessage) {
  // Reading goes into a local copy, so a failure leaves this reference cleared, not half filled.
  Clear();
  NetworkRef oRead;
  bool bRead = oMessage.ExtractULong(oRead.m_ulAddress) && oMessage.ExtractUShort(oRead.m_usNbPorts);
  // The count comes from the message, so it is checked before it decides how many ports are
  // written into the fixed array.
  bRead = bRead && oRead.m_usNbPorts <= MAX_CHANNELS && oMessage.ExtractUShortArray(oRead.m_ausPorts, oRead.m_usNbPorts) &&
          oMessage.ExtractULong(oRead.m_ulHostAddress);
  if (!bRead) {
    SystemError::SetLast(SYSTEMERROR_NET_INVALID_PACKET);
    return false;
  }
  *this = oRead;
  return true;
}

// The leading :: is needed because inside this class the plain name Trace means this method.
void NetworkRef::Trace(std::uint32_t ulLevel) const {
  ::Trace::GetInstance()->Output(ulLevel, "NetworkRef <%u.%u.%u.%u> host <%u.%u.%u.%u>, %u ports, channel 0 on %u",
                                 m_ulAddress >> 24, m_ulAddress >> 16 & 0xFF, m_ulAddress >> 8 & 0xFF,
                                 m_ulAddress & 0xFF, m_ulHostAddress >> 24, m_ulHostAddress >> 16 & 0xFF,
                                 m_ulHostAddress >> 8 & 0xFF, m_ulHostAddress & 0xFF, unsigned(m_usNbPorts),
                                 unsigned(m_ausPorts[0]));
}
