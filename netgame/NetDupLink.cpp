#include "netgame/NetDupLink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "Cluster/Cluster.h"
#include "Cluster/ClusterDispatcher.h"
#include "Cluster/Node.h"
#include "Cluster/NodeNetwork.h"
#include "Facade/ProductFacade.h"
#include "Network/NetworkSubsystem.h"
#include "Network/UDPEndPoint.h"
#include "Session/ApplicationCtrlInterface.h"
#include "Session/AuthenticationInfo.h"
#include "Session/NetworkSignature.h"
#include "core/DebugLog.h"
#include "netgame/NetSilence.h"
#include "netgame/TNetObjects.h"

namespace {

// The fewest sendings of a reliable packet whose waits for its acknowledgement, 1, 2, 3 ... times
// the least retransmission timeout, last past ms: the network then gives up on a peer only after
// ms of silence, however fast the line. Never fewer than the network's own limit.
uint16_t SendingsOutlasting(uint32_t ms) {
  uint32_t sendings = 1;
  for (uint64_t waited = UDPEndPoint::MIN_RTO; waited <= ms; waited += uint64_t{UDPEndPoint::MIN_RTO} * sendings)
    ++sendings;
  return static_cast<uint16_t>(std::max<uint32_t>(sendings, NetworkSubsystem::GetMaxRetransmissions()));
}

// The middleware's session interface, handing its callbacks to the game's session handler.
class TNetDupSession : public UserApplicationCtrlInterface {
 public:
  explicit TNetDupSession(TNetLink* link) : link(link) {}

  void StationEvent(uint32_t station, int32_t kind) override {
    if (TNetSessionHandler* handler = link->handler) handler->StationEvent(station, kind);
  }
  bool Authenticate(uint32_t localType, uint32_t, const uint8_t*, uint32_t remoteType, uint32_t remoteSize,
                    const uint8_t* remote) override {
    TNetSessionHandler* handler = link->handler;
    return handler && handler->Authenticate(localType, remoteType, remote, remoteSize);
  }
  void ReceiveMessages(uint32_t sender, uint32_t size, const uint8_t* data) override {
    if (TNetSessionHandler* handler = link->handler) handler->ReceiveMessages(sender, size, data);
  }

 private:
  TNetLink* link;
};

class TNetDupLink : public TNetLink {
 public:
  // The silence that fails a station is set before the facade starts the network: a peer silent
  // that long is failed, and so is one that acknowledges nothing for that long.
  TNetDupLink()
      : timeoutSet(NetworkSubsystem::SetSilenceTimeout(gNetSilenceTimeoutMs) &&
                   NetworkSubsystem::SetMaxRetransmissions(SendingsOutlasting(gNetSilenceTimeoutMs))),
        session(this) {
    if (!timeoutSet) DebugPrintf("TNetworkManager: failed to set the timeout");
    // Stations of another game refuse each other and never see each other's scans.
    SetGameTitle("SV");
    facade = std::make_unique<NetDup>(&session);
    running = facade.get();
    if (!facade->IsValid()) return;
    DebugPrintf("###SV NetDup object created.");
    DebugPrintf("Starting...");
    NetDup::TraceProductInfo("Skyvolta3");
  }
  ~TNetDupLink() override {
    // An invalid facade belongs to nobody's subsystems: deleting it touches nothing.
    if (!facade->IsValid()) DebugPrintf("NetDup object not valid");
    // The session is left before its interface goes. Until the facade's deletion has ended the
    // middleware's threads, a message they are handling still calls back into this link (the session's
    // clock, the store): they read the facade through `running`, which stays set till then, where the
    // owning pointer is already empty.
    facade.reset();
    running = nullptr;
  }

  bool IsValid() override { return running->IsValid(); }
  bool IsPrimary() override { return session.IsPrimary(); }
  uint32_t NbStations() override { return session.NbStations(); }
  uint32_t GetStationID() override {
    const uint32_t station = session.GetStationID();
    return station == INVALID_STATION_ID ? 0 : station;
  }
  uint32_t GetMasterStationID() override { return session.GetMasterStationID(); }
  bool SendUserMessage(uint32_t station, const void* data, uint32_t size) override {
    return session.SendUserMessage(station, size, data);
  }
  bool BroadcastUserMessage(const void* data, uint32_t size) override {
    return session.BroadcastUserMessage(size, data);
  }

  // The record answers the next LAN scans; the middleware's threads publish it too (joins and
  // departures), the window thread when hosting and leaving.
  void PublishGameRecord(const uint8_t* record, uint32_t size) override {
    std::lock_guard lock(signatureLock);
    NetworkSignature* signature = session.GetLocalNetworkSignature();
    if (!signature || !signature->SetUserData(record, size)) {
      DebugPrintf("TNetworkManager: the game record could not be published");
      return;
    }
    Node* node = running->GetNode();
    if (node && node->GetCluster()) node->GetCluster()->UpdateProbeAnswer();
  }

  bool CreateApplication(const char* title) override {
    // A host presents the version its joiners must have.
    if (!session.SetAuthenticationData(gNetGameVersion, 0, nullptr)) return false;
    {
      std::lock_guard lock(signatureLock);
      if (NetworkSignature* signature = session.GetLocalNetworkSignature()) signature->SetIPAddress(LocalAddressValue());
    }
    return session.CreateApplication(title, NetworkSubsystem::GetDefaultPort());
  }
  bool TerminateApplication() override { return session.TerminateApplication(); }

  void LocalAddress(char out[16]) override {
    const uint32_t a = LocalAddressValue();
    std::snprintf(out, 16, "%u.%u.%u.%u", a >> 24, a >> 16 & 0xFF, a >> 8 & 0xFF, a & 0xFF);
  }

  void EnumerateLanGames(void (*found)(const uint8_t*, uint32_t)) override {
    session.EnumerateApplicationsOnLAN(
        &found,
        [](void* context, const NetworkSignature& signature) {
          (*static_cast<decltype(found)*>(context))(signature.GetUserData(), signature.GetUserDataSize());
        },
        true, NetworkSubsystem::GetDefaultPort());
  }

  TNetJoinResult JoinLanGame(const char* title, const uint8_t* auth, uint32_t authSize, uint8_t* record,
                             uint32_t* recordSize) override {
    if (!session.SetAuthenticationData(gNetGameVersion, authSize, auth)) return kNetJoinRefused;
    NetworkSignature found;
    if (!session.FindApplicationOnLAN(title, &found, NetworkSubsystem::GetDefaultPort())) return kNetJoinNotFound;
    if (!session.JoinApplicationBySignature(&found)) return kNetJoinRefused;
    *recordSize = found.GetUserDataSize();
    std::memcpy(record, found.GetUserData(), *recordSize);
    return kNetJoined;
  }

  TNetJoinResult JoinIpGame(const char* address, const uint8_t* auth, uint32_t authSize) override {
    if (!session.SetAuthenticationData(gNetGameVersion, authSize, auth)) return kNetJoinRefused;
    return session.JoinApplication(address, NetworkSubsystem::GetDefaultPort()) ? kNetJoined : kNetJoinRefused;
  }

  uint32_t BytesSent() override {
    NodeNetwork* network = Network();
    return network ? network->GetBytesSent() : 0;
  }
  uint32_t BytesReceived() override {
    NodeNetwork* network = Network();
    return network ? network->GetBytesReceived() : 0;
  }

  DuplicatedObjectStore* GetStore() override { return running->IsValid() ? running->GetStore() : nullptr; }

  // The cluster's own failure of a node: marked failed here and told to every other node, each of
  // which cleans it up as it does a node that stopped answering, its objects recovered.
  void DropStation(uint32_t station) override {
    Node* node = running->IsValid() ? running->GetNode() : nullptr;
    if (node && node->GetCluster()) node->GetCluster()->GetDispatcher().GetFaultRecovery().OnNodeFailed(station);
  }

  // None until the primary has set the clock, or a joiner's first synchronisation has: read before,
  // the clock would give this station's own time for the session's.
  uint64_t ClusterTime() override {
    Node* node = running->IsValid() ? running->GetNode() : nullptr;
    if (!node || !node->GetCluster()) return 0;
    ClusterClock& clock = node->GetCluster()->GetDispatcher().GetTimeSync().GetClock();
    return clock.IsSet() ? clock.GetTime().GetUInt64() : 0;
  }

 private:
  NodeNetwork* Network() const {
    Node* node = running->IsValid() ? running->GetNode() : nullptr;
    return node ? node->GetNetwork() : nullptr;
  }
  uint32_t LocalAddressValue() const {
    Node* node = running->GetNode();
    return node && node->GetNetwork() ? node->GetNetwork()->GetNetworkRef().GetAddress() : 0;
  }

  bool timeoutSet;
  TNetDupSession session;
  std::unique_ptr<NetDup> facade;
  const ProductFacade* running = nullptr;
  std::mutex signatureLock;
};

}  // namespace

// After the game's own bounds: who is out of a race is the host's to decide (NetSilence.h), so that a
// station stopped a while (a debugger, a closed lid, swapping) races on, or is dropped by the host and
// told why. A loading station's last word may come up to about 35 s (the host's two race-start waits
// and its countdown) before the host's race starts, and the host gives it kNetLoadingMs from there.
// A program that ends is found at once all the same (its port closed, or its leave).
uint32_t gNetSilenceTimeoutMs = static_cast<uint32_t>(kNetLoadingMs + 60000);

TNetLink* CreateNetDupLink() {
  // The game's classes are declared as the first facade starts the middleware.
  ProductFacade::SetClassDeclaration(DeclareNetClasses);
  return new TNetDupLink;
}
