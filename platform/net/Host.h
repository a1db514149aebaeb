#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Looks a host name up (blocking) and gives its first IPv4 address; false leaves the resolver's error
// in LastError.
bool ResolveIpv4(const char* name, uint32_t* address);

// One local IPv4 interface that is up; addresses in the host's order.
struct Interface {
  std::string name;
  uint32_t address = 0;
  uint32_t mask = 0;
  bool broadcast = false;
  bool loopback = false;
  bool pointToPoint = false;
};
bool ListInterfaces(std::vector<Interface>* list);

}  // namespace net
