#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// An IPv4 address as a number whose top byte is the first number of the dotted form
// (127.0.0.1 is 0x7F000001), and a port; both in the host's order.
struct Ipv4Endpoint {
  uint32_t address = 0;
  uint16_t port = 0;
};

constexpr uint32_t kAnyAddress = 0;
constexpr uint32_t kLoopbackAddress = 0x7F000001;

// Reads a dotted IPv4 text ("192.168.0.1"): four decimal numbers of 0 to 255 and nothing else.
bool ParseIpv4(std::string_view text, uint32_t* address);
std::string FormatIpv4(uint32_t address);

}  // namespace net
