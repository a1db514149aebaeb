/*
 * Holds the process-wide network settings and owns the objects built from them: key, encryption,
 * compression, counters and emulated links. Settings are changed first; constructing
 * NetworkSubsystem then builds the objects and marks the network as started, after which setters
 * are refused until the destructor has run. The getters hand out the shared objects without giving
 * up ownership.
 */
#include "Network/NetworkSubsystem.h"

#include <atomic>

#include "Network/Broadcast.h"
#include "Network/EncryptionKey.h"
#include "Network/LinkSettings.h"
#include "Network/PacketCompression.h"
#include "Network/PacketEncryption.h"
#include "Network/TransportCounters.h"
#include "Utility/ErrorTextTable.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {


// Written only before start, by the thread that configures the network; read by every thread afterwards.
struct Settings {
  // These initial values are the defaults that ResetSettings restores by assigning a fresh
  // Settings.
  bool bTimeouts = true;
  std::uint16_t usDefaultPort = 9103;
  double dLossThreshold = 0.02;
  std::uint16_t usMaxRetransmissions = 20;
  bool bUseICMP = true;
  std::uint32_t ulSilenceTimeout = 5000;
  std::uint32_t ulKeepAlivePeriod = 1000;
  std::int32_t lInitialRTT = 250;
  std::int32_t lInitialRTTDeviation = 0;
  std::uint32_t ulTickPeriod = 10;
  bool bEncryption = true;
  bool bCompression = true;
  std::uint16_t usWindowSize = 8;
  bool bEmulation = false;
  bool bIgnoreConnectFaults = false;
};

Settings s_oSettings;
// Lives outside Settings, so ResetSettings leaves it as it is.
bool s_bGlobalBroadcast = false;
// Gates every settings change. It is atomic because threads may ask for the state while another
// starts or stops the network.
std::atomic<std::uint32_t> s_ulState{NetworkSubsystem::NOT_STARTED};
// Made by SetEncryptionKey or, failing that, by the constructor. The RC4 engine keeps a pointer to
// it, so it has to outlive s_pEncryption.
EncryptionKey* s_pKey = nullptr;
TransportCounters* s_pCounters = nullptr;
PacketEncryption* s_pEncryption = nullptr;
// Unlike the encryption object, this one can exist before start, because choosing a kind creates
// it at once.
PacketCompression* s_pCompression = nullptr;
// Both links stay null unless emulation was enabled when the network started.
LinkSettings* s_pInputLink = nullptr;
LinkSettings* s_pOutputLink = nullptr;

// T is deduced from both arguments, so the value must have exactly the field's type. A refused
// change leaves the field alone and sets the last error.
template <class T>
bool Set(T& field, T value) {
  if (!NetworkSubsystem::CanChangeSettings()) return false;
  field = value;
  return true;
}

// Takes the pointer by reference so that the global itself becomes null; a second call then
// deletes null, which does nothing.
template <class T>
void DeleteAndClear(T*& p) {
  delete p;
  p = nullptr;
}

}  // namespace

bool NetworkSubsystem::IsStarted() { return s_ulState == STARTED; }

// A refusal also sets the last error, so even a plain query made after start has that effect.
bool NetworkSubsystem::CanChangeSettings() {
  if (s_ulState == NOT_STARTED) return true;
  SystemError::SetLast(SYSTEMERROR_NET_ALREADY_INITIALIZED);
  return false;
}

// Meant for the time between runs: it is refused while the network is started. A compression kind
// already chosen is kept.
bool NetworkSubsystem::ResetSettings() {
  if (!CanChangeSettings()) return false;
  s_oSettings = Settings();
  // The objects of a past run were deleted with it; these only forget them.
  s_pCounters = nullptr;
  s_pEncryption = nullptr;
  s_pInputLink = s_pOutputLink = nullptr;
  // Restores the default key bytes through the normal setter, which also creates the key object if
  // the last run deleted it.
  const std::uint8_t* k = EncryptionKey::s_aucDefaultKey;
  return SetEncryptionKey(k[0], k[1], k[2], k[3], k[4]);
}

bool NetworkSubsystem::DisableTimeouts() { return Set(s_oSettings.bTimeouts, false); }
bool NetworkSubsystem::AreTimeoutsEnabled() { return s_oSettings.bTimeouts; }
bool NetworkSubsystem::SetDefaultPort(std::uint16_t usPort) { return Set(s_oSettings.usDefaultPort, usPort); }
std::uint16_t NetworkSubsystem::GetDefaultPort() { return s_oSettings.usDefaultPort; }
bool NetworkSubsystem::SetLossThreshold(double dRatio) { return Set(s_oSettings.dLossThreshold, dRatio); }
double NetworkSubsystem::GetLossThreshold() { return s_oSettings.dLossThreshold; }
bool NetworkSubsystem::SetMaxRetransmissions(std::uint16_t usCount) {
  return Set(s_oSettings.usMaxRetransmissions, usCount);
}
std::uint16_t NetworkSubsystem::GetMaxRetransmissions() { return s_oSettings.usMaxRetransmissions; }
bool NetworkSubsystem::SetUseICMP(bool bUse) { return Set(s_oSettings.bUseICMP, bUse); }
bool NetworkSubsystem::GetUseICMP() { return s_oSettings.bUseICMP; }
bool NetworkSubsystem::SetSilenceTimeout(std::uint32_t ulMs) { return Set(s_oSettings.ulSilenceTimeout, ulMs); }
std::uint32_t NetworkSubsystem::GetSilenceTimeout() { return s_oSettings.ulSilenceTimeout; }
bool NetworkSubsystem::SetKeepAlivePeriod(std::uint32_t ulMs) { return Set(s_oSettings.ulKeepAlivePeriod, ulMs); }
std::uint32_t NetworkSubsystem::GetKeepAlivePeriod() { return s_oSettings.ulKeepAlivePeriod; }
bool NetworkSubsystem::SetInitialRTT(std::int32_t lMs) { return Set(s_oSettings.lInitialRTT, lMs); }
std::int32_t NetworkSubsystem::GetInitialRTT() { return s_oSettings.lInitialRTT; }
// Returns nothing, so a refusal after start shows only in the last error. The other void setters
// work the same way.
void NetworkSubsystem::SetInitialRTTDeviation(std::int32_t lMs) { Set(s_oSettings.lInitialRTTDeviation, lMs); }
std::int32_t NetworkSubsystem::GetInitialRTTDeviation() { return s_oSettings.lInitialRTTDeviation; }
void NetworkSubsystem::SetTickPeriod(std::uint32_t ulMs) { Set(s_oSettings.ulTickPeriod, ulMs); }
std::uint32_t NetworkSubsystem::GetTickPeriod() { return s_oSettings.ulTickPeriod; }
bool NetworkSubsystem::EnableEncryption() { return Set(s_oSettings.bEncryption, true); }
bool NetworkSubsystem::DisableEncryption() {
  // The refusal comes before the delete, so a call after start cannot remove the object that
  // running transports use.
  if (!Set(s_oSettings.bEncryption, false)) return false;
  DeleteAndClear(s_pEncryption);
  return true;
}
bool NetworkSubsystem::IsEncryptionEnabled() { return s_oSettings.bEncryption; }
bool NetworkSubsystem::EnableCompression() { return Set(s_oSettings.bCompression, true); }
bool NetworkSubsystem::DisableCompression() {
  if (!Set(s_oSettings.bCompression, false)) return false;
  // The chosen kind goes with the object. If compression is enabled again without a new choice,
  // start falls back to LZSS.
  DeleteAndClear(s_pCompression);
  return true;
}
bool NetworkSubsystem::IsCompressionEnabled() { return s_oSettings.bCompression; }
bool NetworkSubsystem::SetWindowSize(std::uint16_t usPackets) { return Set(s_oSettings.usWindowSize, usPackets); }
std::uint16_t NetworkSubsystem::GetWindowSize() { return s_oSettings.usWindowSize; }
bool NetworkSubsystem::EnableEmulation() { return Set(s_oSettings.bEmulation, true); }
bool NetworkSubsystem::IsEmulationEnabled() { return s_oSettings.bEmulation; }
void NetworkSubsystem::SetIgnoreConnectFaults(bool bIgnore) { Set(s_oSettings.bIgnoreConnectFaults, bIgnore); }
bool NetworkSubsystem::GetIgnoreConnectFaults() { return s_oSettings.bIgnoreConnectFaults; }
bool NetworkSubsystem::EnableGlobalBroadcast() { return Set(s_bGlobalBroadcast, true); }
bool NetworkSubsystem::IsGlobalBroadcastEnabled() { return s_bGlobalBroadcast; }

bool NetworkSubsystem::SetEncryptionKey(std::uint8_t uc0, std::uint8_t uc1, std::uint8_t uc2, std::uint8_t uc3,
                                        std::uint8_t uc4) {
  if (!CanChangeSettings()) return false;
  // An existing key object is overwritten in place. RC4 derives its table from the key only once,
  // when the engine is given it; refusing changes after start keeps table and key in step.
  if (s_pKey == nullptr) s_pKey = new EncryptionKey();
  const std::uint8_t auc[EncryptionKey::DEFAULT_SIZE] = {uc0, uc1, uc2, uc3, uc4};
  for (std::uint32_t ul = 0; ul < EncryptionKey::DEFAULT_SIZE; ++ul) *s_pKey->At(ul) = auc[ul];
  return true;
}

// Chooses the compressor but does not turn compression on; that is a separate setting.
bool NetworkSubsystem::SetCompressionKind(std::uint32_t ulKind) {
  if (!CanChangeSettings()) return false;
  PacketCompression* pCompression = nullptr;
  switch (ulKind) {
    case LZSS: pCompression = new LZSSCompression(); break;
    case LZRW: pCompression = new LZRWCompression(); break;
    case SPLAY: pCompression = new SplayCompression(); break;
    // An unknown kind returns before the old object is deleted, so the previous choice survives.
    default:
      SystemError::SetLast(SYSTEMERROR_GEN_INVALID_PARAMETER);
      return false;
  }
  delete s_pCompression;
  s_pCompression = pCompression;
  return true;
}

bool NetworkSubsystem::GetInterfaceList(InterfaceInfo* pList, std::uint32_t& ulCount) {
  return Broadcast::GetInterfaceList(pList, ulCount);
}

// The pointers returned here and below may be null, depending on the settings and on whether the
// network is started. They stay owned by this class and become invalid when it is destroyed.
TransportCounters* NetworkSubsystem::GetCounters() { return s_pCounters; }
PacketEncryption* NetworkSubsystem::GetEncryption() { return s_pEncryption; }
PacketCompression* NetworkSubsystem::GetCompression() { return s_pCompression; }
LinkSettings* NetworkSubsystem::GetInputLinkSettings() { return s_pInputLink; }
LinkSettings* NetworkSubsystem::GetOutputLinkSettings() { return s_pOutputLink; }

// Builds only what the settings ask for. The state changes last because SetCompressionKind below
// is itself refused once the network is started.
NetworkSubsystem::NetworkSubsystem() {
  Trace::GetInstance()->Output(TRACE_CREATION, "NetworkSubsystem Created");
  ErrorTextTable::Register(&ErrorTextTable::s_etNetwork, SYSTEMERROR_FACILITY_NET);
  s_pCounters = new TransportCounters();
  // The key must exist before the encryption object, which receives a pointer to it.
  if (s_pKey == nullptr) s_pKey = new EncryptionKey();
  if (s_oSettings.bEncryption) s_pEncryption = new RC4Encryption(s_pKey);
  // A kind chosen before start survives it; compression without a chosen kind is LZSS.
  if (s_oSettings.bCompression && s_pCompression == nullptr) SetCompressionKind(LZSS);
  if (s_oSettings.bEmulation) {
    s_pInputLink = new LinkSettings();
    s_pOutputLink = new LinkSettings();
  }
  s_ulState = STARTED;
}

// Whoever uses the shared objects must have stopped by now. The settings themselves survive for
// the next run, but the key and the chosen compression kind do not.
NetworkSubsystem::~NetworkSubsystem() {
  DeleteAndClear(s_pInputLink);
  DeleteAndClear(s_pOutputLink);
  // Goes before the key, to which its engine still points.
  DeleteAndClear(s_pEncryption);
  DeleteAndClear(s_pKey);
  DeleteAndClear(s_pCompression);
  DeleteAndClear(s_pCounters);
  ErrorTextTable::Unregister(SYSTEMERROR_FACILITY_NET);
  // Changed only after the deletions, so settings stay locked while the objects are being taken
  // down.
  s_ulState = NOT_STARTED;
  Trace::GetInstance()->Output(TRACE_CREATION, "NetworkSubsystem Deleted");
}
