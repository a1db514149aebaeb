#pragma once
#include <cstdint>
#include <vector>

class Buffer;
class Message;

// What names a session and its host to stations that are not in it yet: the game title, the middleware's
// version and build, the session name, the game version, the host's address and port, and up to 128 bytes
// of the program's own data. The host flag stays local: it says whether this station answers LAN scans.
class NetworkSignature {
 public:
  static constexpr std::uint32_t TEXT_SIZE = 128;       // 127 characters and the NUL
  static constexpr std::uint32_t MAX_USER_DATA = 128;
  static constexpr std::uint32_t KIT_BUILD = 0x019F0001;  // build 415, 1
  enum : std::uint8_t { BUILD_UNICODE = 1, BUILD_DEBUG = 2 };

  NetworkSignature() = default;
  // A title of 128 characters or more is cut to 127.
  NetworkSignature(const char* szTitle, std::uint32_t ulKitVersion, std::uint32_t ulKitBuild);

  // Texts of 128 characters or more and user data above 128 bytes do not fit: refused with
  // SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE, the field unchanged.
  bool SetSessionName(const char* szName);
  bool SetUserData(const void* pData, std::uint32_t ulSize);
  void SetGameVersion(std::uint32_t ulVersion) { m_ulGameVersion = ulVersion; }
  void SetIPAddress(std::uint32_t ulAddress) { m_ulIPAddress = ulAddress; }
  void SetPort(std::uint16_t usPort) { m_usPort = usPort; }
  void SetHostFlag(bool bHost) { m_bHost = bHost; }

  const char* GetTitle() const { return m_szTitle; }
  const char* GetSessionName() const { return m_szSessionName; }
  std::uint32_t GetKitVersion() const { return m_ulKitVersion; }
  std::uint32_t GetKitBuild() const { return m_ulKitBuild; }
  std::uint32_t GetGameVersion() const { return m_ulGameVersion; }
  std::uint32_t GetIPAddress() const { return m_ulIPAddress; }
  std::uint16_t GetPort() const { return m_usPort; }
  bool GetHostFlag() const { return m_bHost; }
  const std::uint8_t* GetUserData() const { return m_aucUserData; }
  std::uint32_t GetUserDataSize() const { return m_usUserDataSize; }
  std::uint8_t GetBuildFlags() const { return m_ucBuildFlags; }
  // "a.b.c.d" into a buffer of at least 16 bytes.
  void GetIPAddressString(char* szBuffer) const;

  // The wire form: title (128 bytes), kit version, kit build, session name (128 bytes), game version,
  // address, port, user data length and bytes, build flags. The host flag is not sent.
  void Write(Message& oMessage) const;
  // A short message, a text without its NUL within its 128 bytes or user data above 128 bytes is refused
  // with SYSTEMERROR_NET_INVALID_PACKET and the signature is left as it was.
  bool Read(Message& oMessage);
  void Trace(std::uint32_t ulLevel) const;

 private:
  char m_szTitle[TEXT_SIZE] = {};
  std::uint32_t m_ulKitVersion = 0;
  std::uint32_t m_ulKitBuild = 0;
  char m_szSessionName[TEXT_SIZE] = {};
  std::uint32_t m_ulGameVersion = 0;
  std::uint32_t m_ulIPAddress = 0;  // host order
  std::uint16_t m_usPort = 0;
  bool m_bHost = false;
  std::uint16_t m_usUserDataSize = 0;
  std::uint8_t m_aucUserData[MAX_USER_DATA] = {};
  std::uint8_t m_ucBuildFlags = 0;
};

// The process's own signature, made when the middleware starts; null before and after.
NetworkSignature* GetLocalNetworkSignature();
void CreateLocalNetworkSignature(const char* szTitle, std::uint32_t ulKitVersion);
void DestroyLocalNetworkSignature();

// Collecting the answers of a LAN scan. An answer's payload is read as a signature and takes the address
// and port the answer came from; with bSameTitleOnly an answer for another title than the local
// signature's is dropped. False when the answer is not taken.
bool TakeScanAnswer(Buffer& oPayload, std::uint32_t ulSenderAddress, std::uint16_t usSenderPort, bool bSameTitleOnly,
                    std::vector<NetworkSignature>& vecFound);
// A session seen both through loopback and through a real address is kept once: every 127.0.0.1 entry is
// dropped when another entry has the same title and session name. The order of the others stays. Every answer
// of this machine's own sessions, which came through loopback or from one of its addresses
// (vecOwnAddresses: those of its interfaces), is taken at ulLocalAddress, this machine's address on its
// network, when there is one (not 0), and kept once there: every station of this machine then joins such a
// session at the address the others reached it by, as the peers of a session tell each other apart by the
// address their datagrams come from.
void RemoveLoopbackDuplicates(std::vector<NetworkSignature>& vecFound, const std::vector<std::uint32_t>& vecOwnAddresses,
                              std::uint32_t ulLocalAddress);
