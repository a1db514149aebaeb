#pragma once
#include <cstdint>
#include <vector>

#include "Network/InterfaceInfo.h"
#include "Network/SocketAddress.h"

namespace net {
class Socket;
struct Interface;
}

// The local interfaces and broadcasting on them, for the LAN scan's own socket.
namespace Broadcast {

constexpr std::uint32_t MAX_INTERFACES = 10;

// Describes the first interfaces of the system's list, up to the room; returns how many.
std::uint32_t Describe(const std::vector<net::Interface>& vecInterfaces, InterfaceInfo* pList, std::uint32_t ulRoom);
// Lists up to n interfaces (IPv4, up); n becomes the number listed. n = 0 fails with
// SYSTEMERROR_NET_SOCKET_CREATION, more interfaces than room with SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND.
// Each broadcast address is the address with every bit outside the mask set.
bool GetInterfaceList(InterfaceInfo* pList, std::uint32_t& ulCount);
// Where a broadcast goes: 255.255.255.255 alone with the global broadcast switch, else the broadcast
// address of each interface that can broadcast and is not point-to-point.
std::vector<SocketAddress> Targets(const InterfaceInfo* pList, std::uint32_t ulCount, bool bGlobal,
                                   std::uint16_t usPort);
// This machine's address on its network, where a broadcast answer of its own sessions comes from: that of
// the first interface that can broadcast and is not point-to-point; 0 when none is.
std::uint32_t LocalAddress(const std::vector<net::Interface>& vecInterfaces);
// Sends the bytes to every target (from the interface list and the network settings); 0 when all went out
// (also when no interface qualified), else the first send's error in the socket layer's numbering.
int Send(net::Socket& oSocket, const void* pData, std::uint32_t ulSize, std::uint16_t usPort);
// The same to the broadcast-capable ones among the first MAX_INTERFACES of the given interfaces.
int Send(net::Socket& oSocket, const void* pData, std::uint32_t ulSize, std::uint16_t usPort,
         const std::vector<net::Interface>& vecInterfaces);

}  // namespace Broadcast
