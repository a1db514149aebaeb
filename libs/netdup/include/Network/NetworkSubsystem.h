#pragma once
#include <cstdint>

class EncryptionKey;
class InterfaceInfo;
class LinkSettings;
class PacketCompression;
class PacketEncryption;
class TransportCounters;

// The network layer's subsystem object and the process-wide network settings. A setting changes only while
// no subsystem exists: afterwards every setter fails with SYSTEMERROR_NET_ALREADY_INITIALIZED and changes
// nothing. Creating the subsystem builds the process-wide transport objects from the settings.
class NetworkSubsystem {
 public:
  enum State : std::uint32_t { NOT_STARTED = 1, STARTED = 2 };
  enum CompressionKind : std::uint32_t { LZSS = 1, LZRW = 2, SPLAY = 3 };

  NetworkSubsystem();
  ~NetworkSubsystem();
  NetworkSubsystem(const NetworkSubsystem&) = delete;
  NetworkSubsystem& operator=(const NetworkSubsystem&) = delete;

  static bool IsStarted();
  static bool CanChangeSettings();
  // Every default back (the global broadcast switch excepted), the default key included.
  static bool ResetSettings();

  static bool DisableTimeouts();
  static bool AreTimeoutsEnabled();
  static bool SetDefaultPort(std::uint16_t usPort);
  static std::uint16_t GetDefaultPort();
  static bool SetLossThreshold(double dRatio);
  static double GetLossThreshold();
  static bool SetMaxRetransmissions(std::uint16_t usCount);
  static std::uint16_t GetMaxRetransmissions();
  static bool SetUseICMP(bool bUse);
  static bool GetUseICMP();
  static bool SetSilenceTimeout(std::uint32_t ulMs);
  static std::uint32_t GetSilenceTimeout();
  static bool SetKeepAlivePeriod(std::uint32_t ulMs);
  static std::uint32_t GetKeepAlivePeriod();
  static bool SetInitialRTT(std::int32_t lMs);
  static std::int32_t GetInitialRTT();
  static void SetInitialRTTDeviation(std::int32_t lMs);
  static std::int32_t GetInitialRTTDeviation();
  static void SetTickPeriod(std::uint32_t ulMs);
  static std::uint32_t GetTickPeriod();
  static bool EnableEncryption();
  static bool DisableEncryption();
  static bool IsEncryptionEnabled();
  static bool EnableCompression();
  static bool DisableCompression();
  static bool IsCompressionEnabled();
  static bool SetWindowSize(std::uint16_t usPackets);
  static std::uint16_t GetWindowSize();
  static bool EnableEmulation();
  static bool IsEmulationEnabled();
  static void SetIgnoreConnectFaults(bool bIgnore);
  static bool GetIgnoreConnectFaults();
  static bool EnableGlobalBroadcast();
  static bool IsGlobalBroadcastEnabled();
  static bool SetEncryptionKey(std::uint8_t uc0, std::uint8_t uc1, std::uint8_t uc2, std::uint8_t uc3,
                               std::uint8_t uc4);
  // Kind 1, 2 or 3 makes the compression object of that kind; any other fails with
  // SYSTEMERROR_GEN_INVALID_PARAMETER.
  static bool SetCompressionKind(std::uint32_t ulKind);

  // The local interfaces (Broadcast::GetInterfaceList).
  static bool GetInterfaceList(InterfaceInfo* pList, std::uint32_t& ulCount);

  // Null while absent.
  static TransportCounters* GetCounters();
  static PacketEncryption* GetEncryption();
  static PacketCompression* GetCompression();
  static LinkSettings* GetInputLinkSettings();
  static LinkSettings* GetOutputLinkSettings();
};
