#pragma once
#include <cstdint>
#include <string>

// One local network interface: addresses in network byte order, as the system lists them.
class InterfaceInfo {
 public:
  static constexpr std::uint32_t POINT_TO_POINT = 0x1, BROADCAST = 0x2, LOOPBACK = 0x4;

  void SetAddress(std::uint32_t ulAddress) { m_ulAddress = ulAddress; }
  std::uint32_t GetAddress() const { return m_ulAddress; }
  void SetBroadcastAddress(std::uint32_t ulAddress) { m_ulBroadcast = ulAddress; }
  std::uint32_t GetBroadcastAddress() const { return m_ulBroadcast; }
  void SetSubnetMask(std::uint32_t ulMask) { m_ulMask = ulMask; }
  std::uint32_t GetSubnetMask() const { return m_ulMask; }
  void SetFlags(std::uint32_t ulFlags) { m_ulFlags = ulFlags; }
  std::uint32_t GetFlags() const { return m_ulFlags; }
  void SetName(const char* szName);
  // False when no name is set.
  bool GetName(char* szBuffer, std::uint32_t ulLength) const;

  // Dotted texts; false with SYSTEMERROR_GEN_ILLEGAL_MEMORY_ACCESS when the buffer is too small.
  bool GetAddressText(char* szBuffer, std::uint32_t ulLength) const;
  bool GetBroadcastText(char* szBuffer, std::uint32_t ulLength) const;
  bool GetMaskText(char* szBuffer, std::uint32_t ulLength) const;
  // "T2PT ", "LOOPBACK ", "BROADCAST " for the flags that are set, in that order.
  void GetFlagsText(char* szBuffer, std::uint32_t ulLength) const;
  void Trace(std::uint32_t ulLevel) const;

 private:
  std::uint32_t m_ulAddress = 0;
  std::uint32_t m_ulBroadcast = 0;
  std::uint32_t m_ulMask = 0;
  std::uint32_t m_ulFlags = 0;
  bool m_bHasName = false;
  std::string m_sName;
};
