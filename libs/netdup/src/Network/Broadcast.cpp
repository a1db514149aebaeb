#include "Network/Broadcast.h"

#include <arpa/inet.h>

#include "Network/NetworkSubsystem.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"
#include "net/Host.h"
#include "net/Socket.h"
#include "net/SocketError.h"


namespace Broadcast {

bool GetInterfaceList(InterfaceInfo* pList, std::uint32_t& ulCount) {
  if (ulCount == 0) {
    Trace::GetInstance()->Output(TRACE_SOCKETS, "Error, list size is 0");
    SystemError::SetLast(SYSTEMERROR_NET_SOCKET_CREATION);
    return false;
  }
  std::vector<net::Interface> vecInterfaces;
  if (!net::ListInterfaces(&vecInterfaces)) {
    ulCount = 0;
    Trace::GetInstance()->Output(TRACE_SOCKETS, "GET_INTERFACE_LIST failed with error %d", net::LastError());
    SystemError::SetLast(SYSTEMERROR_NET_SOCKET_CREATION, std::uint32_t(net::LastError()));
    return false;
  }
  if (vecInterfaces.size() > ulCount) {
    SystemError::SetLast(SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND);
    return false;
  }
  ulCount = std::uint32_t(vecInterfaces.size());
  for (std::uint32_t ul = 0; ul < ulCount; ++ul) {
    const net::Interface& o = vecInterfaces[ul];
    InterfaceInfo& oInfo = pList[ul];
    oInfo.SetAddress(htonl(o.address));
    oInfo.SetSubnetMask(htonl(o.mask));
    oInfo.SetBroadcastAddress(htonl(o.address | ~o.mask));
    oInfo.SetFlags((o.broadcast ? InterfaceInfo::BROADCAST : 0) | (o.loopback ? InterfaceInfo::LOOPBACK : 0) |
                   (o.pointToPoint ? InterfaceInfo::POINT_TO_POINT : 0));
    oInfo.SetName(o.name.c_str());
  }
  return true;
}

std::vector<SocketAddress> Targets(const InterfaceInfo* pList, std::uint32_t ulCount, bool bGlobal,
                                   std::uint16_t usPort) {
  if (bGlobal) return {SocketAddress(0xFFFFFFFF, usPort)};
  std::vector<SocketAddress> vecTargets;
  for (std::uint32_t ul = 0; ul < ulCount; ++ul) {
    const std::uint32_t ulFlags = pList[ul].GetFlags();
    if ((ulFlags & InterfaceInfo::BROADCAST) && !(ulFlags & InterfaceInfo::POINT_TO_POINT))
      vecTargets.emplace_back(ntohl(pList[ul].GetBroadcastAddress()), usPort);
  }
  return vecTargets;
}

int Send(net::Socket& oSocket, const void* pData, std::uint32_t ulSize, std::uint16_t usPort) {
  oSocket.SetBroadcast(true);
  InterfaceInfo aInterfaces[MAX_INTERFACES];
  std::uint32_t ulCount = MAX_INTERFACES;
  const bool bGlobal = NetworkSubsystem::IsGlobalBroadcastEnabled();
  if (!bGlobal && !GetInterfaceList(aInterfaces, ulCount)) ulCount = 0;
  for (const SocketAddress& oTarget : Targets(aInterfaces, ulCount, bGlobal, usPort)) {
    if (oSocket.SendTo(pData, ulSize, oTarget.GetEndpoint()).status == net::IoStatus::kFailed) return net::LastError();
    Trace::GetInstance()->Output(TRACE_SOCKETS, "Broadcast sent !");
  }
  return 0;
}

}  // namespace Broadcast
