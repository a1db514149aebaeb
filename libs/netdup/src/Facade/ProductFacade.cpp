#include "Facade/ProductFacade.h"

#include "Cluster/Node.h"
#include "Facade/ProductInfo.h"
#include "Facade/Subsystems.h"
#include "Network/NetworkSubsystem.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "Utility/SystemCheck.h"
#include "Utility/Trace.h"

namespace {

// Facades and subsystems are built and deleted on the game's thread only.
unsigned s_uiProductFacadeCount = 0;
UtilitySubsystem* s_poUtility = nullptr;
NetworkSubsystem* s_poNetwork = nullptr;
DCSubsystem* s_poDC = nullptr;
ObjDupSubsystem* s_poObjDupSubsystem = nullptr;

void StartSubsystems() {
  SYSTEMCHECK(s_poUtility == nullptr);
  s_poUtility = new UtilitySubsystem();
  s_poNetwork = new NetworkSubsystem();
  s_poDC = new DCSubsystem();
  s_poObjDupSubsystem = new ObjDupSubsystem();
}

void StopSubsystems() {
  SYSTEMCHECK(s_poObjDupSubsystem != nullptr);
  delete s_poObjDupSubsystem;
  s_poObjDupSubsystem = nullptr;
  delete s_poDC;
  s_poDC = nullptr;
  delete s_poNetwork;
  s_poNetwork = nullptr;
  delete s_poUtility;
  s_poUtility = nullptr;
}

}  // namespace

unsigned ProductFacade::GetFacadeCount() { return s_uiProductFacadeCount; }

ProductFacade::ProductFacade(FacadeFactory* pFactory) : ControlInterface(INSTANCE_PRODUCT_FACADE), m_pFactory(pFactory) {
  SetAssociatedObject(this);
  if (!IsValidInstance()) return;
  m_bCounted = true;
  if (s_uiProductFacadeCount++ == 0) StartSubsystems();
  m_pNode = new Node();
  if (!m_pNode->Init()) return;
  m_pStore = new DuplicatedObjectStore();
  if (!m_pStore->SetNode(m_pNode)) return;
  if (s_uiProductFacadeCount == 1 && !m_pFactory->CreateLocalNetworkSignature()) return;
  m_bValid = true;
}

ProductFacade::~ProductFacade() {
  if (m_bCounted) {
    SYSTEMCHECK(s_uiProductFacadeCount > 0);
    --s_uiProductFacadeCount;
    // The store's dispatch stops before the cluster's threads, and those before the subsystems'.
    if (m_pStore != nullptr) {
      m_pStore->PrepareToLeave();
      m_pStore->Leave();
    }
    if (m_pNode != nullptr && m_pNode->GetCluster() != nullptr) m_pNode->GetCluster()->Leave();
    delete m_pStore;
    delete m_pNode;
    if (s_uiProductFacadeCount == 0) StopSubsystems();
  }
  delete m_pFactory;
}

namespace {

class NetDupFactory : public FacadeFactory {};

}  // namespace

NetDup::NetDup() : ProductFacade(new NetDupFactory()) {}

void NetDup::TraceProductInfo(const char* szText) {
  NetDupProductInfo oInfo;
  Trace* pTrace = Trace::GetInstance();
  pTrace->Output(1, "%s, %s", oInfo.GetName(), oInfo.GetFullText().c_str());
  pTrace->Output(1, "Duplicated objects over UDP for the game's sessions.");
  pTrace->Output(1, "%s", szText != nullptr ? szText : "");
  pTrace->Output(1, "%s", "");
}
