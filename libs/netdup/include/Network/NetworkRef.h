#pragma once
#include <cstdint>

#include "Network/SocketAddress.h"

class Message;

// How to reach a node: its IPv4 address (host order) and the port of each of its channels. The host
// address is the one the node found for its own name; replacing the address with the one a message was
// seen to come from leaves it alone, so that it still tells the node's machine.
class NetworkRef {
 public:
  static constexpr std::uint16_t MAX_CHANNELS = 16;

  void Clear();
  // Resolves a dotted address or host name into both addresses; false (resolver's error) when it cannot.
  bool SetAddress(const char* szName);
  void SetCurrentAddress(std::uint32_t ulAddress) { m_ulAddress = ulAddress; }
  std::uint32_t GetAddress() const { return m_ulAddress; }
  std::uint32_t GetHostAddress() const { return m_ulHostAddress; }
  // A channel number above 15 is a failed check: nothing is stored and GetPort returns 0.
  void SetPort(std::uint16_t usChannel, std::uint16_t usPort);
  std::uint16_t GetPort(std::uint16_t usChannel) const;
  std::uint16_t GetNbPorts() const { return m_usNbPorts; }
  SocketAddress GetSocketAddress(std::uint16_t usChannel) const { return SocketAddress(m_ulAddress, GetPort(usChannel)); }

  // u32 address, u16 port count n, n ports, u32 host address.
  void AddToMessage(Message& oMessage) const;
  // Every port is cleared first. A short message or a port count above 16 fails with
  // SYSTEMERROR_NET_INVALID_PACKET and leaves the reference empty: a peer's count is never trusted.
  bool ExtractFromMessage(Message& oMessage);
  void Trace(std::uint32_t ulLevel) const;

  friend bool operator==(const NetworkRef&, const NetworkRef&) = default;

 private:
  std::uint32_t m_ulAddress = 0;
  std::uint16_t m_ausPorts[MAX_CHANNELS] = {};
  std::uint16_t m_usNbPorts = 0;
  std::uint32_t m_ulHostAddress = 0;
};
