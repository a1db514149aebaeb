#pragma once
#include <cstdint>
#include <vector>

class Message;

// The program's own authentication data: a type, and bytes whose size travels with them.
struct AuthenticationData {
  std::uint32_t ulType = 0;
  std::vector<std::uint8_t> vecBytes;
};

// The program's check of a joiner's data against its own; true admits the joiner.
typedef bool (*AuthenticationCheck)(void* pContext, const AuthenticationData& oLocal, const AuthenticationData& oRemote);

// The game title, one text for the process. Only the pointer is kept: the text must outlive the middleware.
void SetGameTitle(const char* szTitle);
const char* GetGameTitle();
// The sum of the title's bytes, each read as a signed 8-bit number; 0 for an empty or missing title.
std::uint32_t ComputeTitleChecksum(const char* szTitle);

// What a joining station presents to the primary, and what the primary compares it with before admitting
// the joiner: versions, the title's checksum and the program's own data.
class AuthenticationInfo {
 public:
  static constexpr std::uint8_t STRUCTURE_VERSION = 1;
  static constexpr std::uint8_t PROTOCOL_VERSION = 1;
  static constexpr std::uint8_t THIRD_BYTE = 12;
  // The program's data travels in a join request, inside one reassembled message; more than this is a lie.
  static constexpr std::uint32_t MAX_USER_DATA = 64 * 1024;

  void SetUserData(std::uint32_t ulType, const void* pData, std::uint32_t ulSize);
  const AuthenticationData& GetUserData() const { return m_oUserData; }
  void SetUserCheck(void* pContext, AuthenticationCheck pfCheck);
  void SkipVersionCheck() { m_bCheckVersions = false; }

  // Structure, protocol and third byte (8-bit), kit version, kit build, title checksum, data type and size
  // (32-bit), then the data. The checksum is that of the current game title.
  void Write(Message& oMessage);
  // A short message or a data size beyond what the message still holds (or above MAX_USER_DATA) is
  // refused with SYSTEMERROR_NET_INVALID_PACKET, the record unchanged.
  bool Read(Message& oMessage);
  // Whether a joiner's record is admitted: versions (unless skipped), then the title checksum always,
  // then the program's check when one is installed.
  bool Compare(const AuthenticationInfo& oRemote);
  void Trace(std::uint32_t ulLevel) const;

  std::uint8_t GetStructureVersion() const { return m_ucStructureVersion; }
  std::uint8_t GetProtocolVersion() const { return m_ucProtocolVersion; }
  std::uint32_t GetTitleChecksum() const { return m_ulTitleChecksum; }

 private:
  std::uint8_t m_ucStructureVersion = STRUCTURE_VERSION;
  std::uint8_t m_ucProtocolVersion = PROTOCOL_VERSION;
  std::uint8_t m_ucThirdByte = THIRD_BYTE;
  std::uint32_t m_ulKitVersion = 0;
  std::uint32_t m_ulKitBuild = 0;
  std::uint32_t m_ulTitleChecksum = 0;
  AuthenticationData m_oUserData;
  void* m_pCheckContext = nullptr;
  AuthenticationCheck m_pfCheck = nullptr;
  bool m_bCheckVersions = true;
};
