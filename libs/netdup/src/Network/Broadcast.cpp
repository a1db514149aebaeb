/*
 * Sends a datagram to the broadcast addresses of the host's interfaces, or to 0xFFFFFFFF when
 * global broadcast is on. Describe turns what net reports into InterfaceInfo records, Targets
 * picks the destinations from them, and SendTo serves these one by one. net::Interface holds
 * addresses in host byte order and InterfaceInfo in network order, so values are converted at each
 * crossing.
 */
#include "Network/Broadcast.h"

#include <arpa/inet.h>

#include <algorithm>

#include "Network/NetworkSubsystem.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"
#include "net/Host.h"
#include "net/Socket.h"
#include "net/SocketError.h"


namespace Broadcast {

// Writes at most ulRoom records and returns how many it wrote; interfaces beyond that are left out
// without an error.
std::uint32_t Describe(const std::vector<net::Interface>& vecInterfaces, InterfaceInfo* pList, std::uint32_t ulRoom) {
  const std::uint32_t ulCount = std::uint32_t(std::min<std::size_t>(vecInterfaces.size(), ulRoom));
  for (std::uint32_t ul = 0; ul < ulCount; ++ul) {
    const net::Interface& o = vecInterfaces[ul];
    InterfaceInfo& oInfo = pList[ul];
    oInfo.SetAddress(htonl(o.address));
    oInfo.SetSubnetMask(htonl(o.mask));
    // Setting all host bits gives the subnet's broadcast address: 0x0A000105 with mask 0xFFFFFF00
    // becomes 0x0A0001FF.
    oInfo.SetBroadcastAddress(htonl(o.address | ~o.mask));
    oInfo.SetFlags((o.broadcast ? InterfaceInfo::BROADCAST : 0) | (o.loopback ? InterfaceInfo::LOOPBACK : 0) |
                   (o.pointToPoint ? InterfaceInfo::POINT_TO_POINT : 0));
    oInfo.SetName(o.name.c_str());
  }
  return ulCount;
}

namespace {

bool ListInterfaces(std::vector<net::Interface>& vecInterfaces) {
  if (net::ListInterfaces(&vecInterfaces)) return true;
  Trace::GetInstance()->Output(TRACE_SOCKETS, "GET_INTERFACE_LIST failed with error %d", net::LastError());
  SystemError::SetLast(SYSTEMERROR_NET_SOCKET_CREATION, std::uint32_t(net::LastError()));
  return false;
}

}  // namespace

// ulCount is the room in pList on entry and the number of records on success. Too little room
// fails as a whole: pList is not written and ulCount keeps its value, whereas a failed listing
// sets it to 0.
bool GetInterfaceList(InterfaceInfo* pList, std::uint32_t& ulCount) {
  if (ulCount == 0) {
    Trace::GetInstance()->Output(TRACE_SOCKETS, "Error, list size is 0");
    SystemError::SetLast(SYSTEMERROR_NET_SOCKET_CREATION);
    return false;
  }
  std::vector<net::Interface> vecInterfaces;
  if (!ListInterfaces(vecInterfaces)) {
    ulCount = 0;
    return false;
  }
  if (vecInterfaces.size() > ulCount) {
    SystemError::SetLast(SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND);
    return false;
  }
  ulCount = Describe(vecInterfaces, pList, ulCount);
  return true;
}

std::vector<SocketAddress> Targets(const InterfaceInfo* pList, std::uint32_t ulCount, bool bGlobal,
                                   std::uint16_t usPort) {
  // The list is not read in this case, which is why Send can pass a null one.
  if (bGlobal) return {SocketAddress(0xFFFFFFFF, usPort)};
  std::vector<SocketAddress> vecTargets;
  for (std::uint32_t ul = 0; ul < ulCount; ++ul) {
    const std::uint32_t ulFlags = pList[ul].GetFlags();
    if ((ulFlags & InterfaceInfo::BROADCAST) && !(ulFlags & InterfaceInfo::POINT_TO_POINT))
      vecTargets.emplace_back(ntohl(pList[ul].GetBroadcastAddress()), usPort);
  }
  return vecTargets;
}

// Returns the first address that Targets would also broadcast on, in host byte order, or 0 if
// there is none.
std::uint32_t LocalAddress(const std::vector<net::Interface>& vecInterfaces) {
  for (const net::Interface& o : vecInterfaces)
    if (o.broadcast && !o.pointToPoint) return o.address;
  return 0;
}

namespace {

// Stops at the first target that fails and returns its error; targets before it have already been
// served. Zero means that no send failed, which includes an empty target list.
int SendTo(net::Socket& oSocket, const void* pData, std::uint32_t ulSize, const std::vector<SocketAddress>& vecTargets) {
  oSocket.SetBroadcast(true);
  for (const SocketAddress& oTarget : vecTargets) {
    if (oSocket.SendTo(pData, ulSize, oTarget.GetEndpoint()).status == net::IoStatus::kFailed) return net::LastError();
    Trace::GetInstance()->Output(TRACE_SOCKETS, "Broadcast sent !");
  }
  return 0;
}

}  // namespace

int Send(net::Socket& oSocket, const void* pData, std::uint32_t ulSize, std::uint16_t usPort) {
  if (NetworkSubsystem::IsGlobalBroadcastEnabled()) return SendTo(oSocket, pData, ulSize, Targets(nullptr, 0, true, usPort));
  std::vector<net::Interface> vecInterfaces;
  ListInterfaces(vecInterfaces);
  return Send(oSocket, pData, ulSize, usPort, vecInterfaces);
}

int Send(net::Socket& oSocket, const void* pData, std::uint32_t ulSize, std::uint16_t usPort,
         const std::vector<net::Interface>& vecInterfaces) {
  // A host with more interfaces than the list's room (VPNs, container bridges) broadcasts on the first ones.
  InterfaceInfo aInterfaces[MAX_INTERFACES];
  const std::uint32_t ulCount = Describe(vecInterfaces, aInterfaces, MAX_INTERFACES);
  return SendTo(oSocket, pData, ulSize, Targets(aInterfaces, ulCount, false, usPort));
}

}  // namespace Broadcast
