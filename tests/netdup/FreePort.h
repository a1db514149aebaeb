#pragma once
#include <cstdint>

#include "net/Socket.h"

namespace netduptest {

// A UDP port nobody holds at this moment: the session ports of the cluster tests.
inline std::uint16_t FreeUdpPort() {
  net::Socket oSocket = net::Socket::OpenUdp();
  oSocket.Bind(net::Ipv4Endpoint{net::kAnyAddress, 0});
  net::Ipv4Endpoint oLocal;
  oSocket.LocalEndpoint(&oLocal);
  return oLocal.port;
}

}  // namespace netduptest
