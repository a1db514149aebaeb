/*
 * Converts IPv4 addresses between dotted text and a number in host order.
 */
#include "net/Ipv4.h"

#include <arpa/inet.h>

namespace net {

bool ParseIpv4(std::string_view text, uint32_t* address) {
  if (text.size() > 15) return false;
  // inet_pton needs a terminating zero, which a string_view doesn't promise.
  std::string copy(text);
  in_addr parsed{};
  if (inet_pton(AF_INET, copy.c_str(), &parsed) != 1) return false;
  *address = ntohl(parsed.s_addr);
  return true;
}

std::string FormatIpv4(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
         std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

}  // namespace net
