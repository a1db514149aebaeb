#include "netgame/NetDupLink.h"

#include <memory>

#include "Facade/ProductFacade.h"
#include "Network/NetworkSubsystem.h"
#include "core/DebugLog.h"

namespace {

class TNetDupLink : public TNetLink {
 public:
  // A station silent for 30 s is declared failed; set before the facade starts the network.
  TNetDupLink() : timeoutSet(NetworkSubsystem::SetSilenceTimeout(30000)), facade(std::make_unique<NetDup>()) {
    if (!timeoutSet) DebugPrintf("TNetworkManager: failed to set the timeout");
    if (!facade->IsValid()) return;
    DebugPrintf("###SV NetDup object created.");
    DebugPrintf("Starting...");
    NetDup::TraceProductInfo("Skyvolta3");
  }
  ~TNetDupLink() override {
    // An invalid facade belongs to nobody's subsystems: deleting it touches nothing.
    if (!facade->IsValid()) DebugPrintf("NetDup object not valid");
  }
  bool IsValid() override { return facade->IsValid(); }
  bool IsPrimary() override { return true; }
  uint32_t NbStations() override { return 1; }
  uint32_t GetStationID() override { return 1; }
  uint32_t GetMasterStationID() override { return 1; }
  bool SendUserMessage(uint32_t, const void*, uint32_t) override { return false; }
  bool BroadcastUserMessage(const void*, uint32_t) override { return false; }

 private:
  bool timeoutSet;
  std::unique_ptr<NetDup> facade;
};

}  // namespace

TNetLink* CreateNetDupLink() { return new TNetDupLink; }
