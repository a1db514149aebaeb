#pragma once
#include <cstdint>

#include "net/Ipv4.h"

// An IPv4 address and a UDP port: a packet's destination or sender, a bound socket's address, a peer's.
// Held as the system keeps them (network byte order); the accessors speak host order.
class SocketAddress {
 public:
  static constexpr std::uint32_t TEXT_SIZE = 24;  // "255.255.255.255:65535" and its NUL
  static constexpr std::uint32_t MAX_NAME = 255;

  SocketAddress() = default;
  SocketAddress(std::uint32_t ulAddress, std::uint16_t usPort) { SetIP(ulAddress), SetPort(usPort); }
  SocketAddress(const net::Ipv4Endpoint& oEndpoint) : SocketAddress(oEndpoint.address, oEndpoint.port) {}

  // From dotted text or a host name (a blocking lookup); the port stays. A name that does not resolve, or
  // a text longer than 255 characters, fails with SYSTEMERROR_NET_CONNECT and leaves the address alone.
  bool SetAddress(const char* szAddress);
  void SetIP(std::uint32_t ulAddress);
  std::uint32_t GetIP() const;
  void SetPort(std::uint16_t usPort);
  std::uint16_t GetPort() const;
  net::Ipv4Endpoint GetEndpoint() const { return net::Ipv4Endpoint{GetIP(), GetPort()}; }

  // The stored address (network order read as a number) in the high 32 bits, the stored port in the low 16.
  std::uint64_t GetKey() const { return std::uint64_t(m_ulStoredIP) << 32 | m_usStoredPort; }
  // "a.b.c.d:port" into a buffer of at least TEXT_SIZE bytes.
  void ToText(char* szBuffer) const;
  void Trace(std::uint32_t ulLevel) const;

  friend bool operator==(const SocketAddress& a, const SocketAddress& b) { return a.GetKey() == b.GetKey(); }

 private:
  std::uint32_t m_ulStoredIP = 0;   // network order
  std::uint16_t m_usStoredPort = 0; // network order
};
