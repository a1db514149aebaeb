/*
 * Asks the system for IPv4 addresses, either of a host name or of this machine's interfaces, and
 * turns them from network to host order. Failures are left in the calling thread's last error.
 */
#include "net/Host.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include "net/SocketError.h"

namespace net {

namespace {

// The cast holds only for AF_INET addresses: ResolveIpv4 asks for that family alone, and
// ListInterfaces skips the others.
uint32_t AddressOf(const sockaddr* address) {
  return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

}  // namespace

bool ResolveIpv4(const char* name, uint32_t* address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps the resolver from listing the same address once per type.
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* list = nullptr;
  const int error = ::getaddrinfo(name, nullptr, &hints, &list);
  if (error != 0 || list == nullptr) {
    // The resolver's own numbers are apart from the system's: any other failure is "host not found".
    if (error == EAI_SYSTEM)
      SetLastErrorFromSystem();
    else
      SetLastError(11001);
    if (list != nullptr) ::freeaddrinfo(list);
    return false;
  }
  *address = AddressOf(list->ai_addr);
  ::freeaddrinfo(list);
  return true;
}

bool ListInterfaces(std::vector<Interface>* list) {
  ifaddrs* all = nullptr;
  if (::getifaddrs(&all) != 0) {
    SetLastErrorFromSystem();
    return false;
  }
  // Cleared only after the query succeeded, so a failure leaves the caller's list as it was.
  list->clear();
  for (ifaddrs* i = all; i != nullptr; i = i->ifa_next) {
    // An interface can come without an address. One with two IPv4 addresses gives two entries of
    // the same name.
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    Interface info;
    info.name = i->ifa_name;
    info.address = AddressOf(i->ifa_addr);
    if (i->ifa_netmask != nullptr) info.mask = AddressOf(i->ifa_netmask);
    info.broadcast = (i->ifa_flags & IFF_BROADCAST) != 0;
    info.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
    info.pointToPoint = (i->ifa_flags & IFF_POINTOPOINT) != 0;
    list->push_back(info);
  }
  ::freeifaddrs(all);
  return true;
}

}  // namespace net
