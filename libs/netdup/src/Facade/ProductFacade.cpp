#include "Facade/ProductFacade.h"

#include "Cluster/Node.h"
#include "Facade/ProductInfo.h"
#include "Facade/Subsystems.h"
#include "Network/NetworkSubsystem.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DOCtrlInterface.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/DuplicationSpaceTable.h"
#include "ObjDup/SelectionFilter.h"
#include "ObjDup/LoadBalancingActivity.h"
#include "ObjDup/MethodIDFactory.h"
#include "ObjDup/WKHandle.h"
#include "Session/Application.h"
#include "Session/ApplicationCtrlInterface.h"
#include "Session/AuthenticationInfo.h"
#include "Session/NetworkSignature.h"
#include "Session/Station.h"
#include "Session/UserCommunications.h"
#include "Utility/Abandoned.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

// Facades and subsystems are built and deleted on the game's thread only.
unsigned s_uiProductFacadeCount = 0;
UtilitySubsystem* s_poUtility = nullptr;
NetworkSubsystem* s_poNetwork = nullptr;
DCSubsystem* s_poDC = nullptr;
ObjDupSubsystem* s_poObjDupSubsystem = nullptr;
void (*s_pfDeclareNetClasses)() = nullptr;
const char* s_szHostName = nullptr;
std::uint32_t s_ulThreadWaitLimitMs = Cluster::DISPATCH_WAIT_LIMIT_MS;
// Set once a deletion left the middleware to threads that did not end: the process-wide parts they use stay.
bool s_bSpent = false;

void StartSubsystems() {
  SYSTEMCHECK(s_poUtility == nullptr, "s_poUtilitySubsystem==NULL");
  s_poUtility = new UtilitySubsystem();
  s_poNetwork = new NetworkSubsystem();
  s_poDC = new DCSubsystem();
  s_poObjDupSubsystem = new ObjDupSubsystem();
}

void StopSubsystems() {
  SYSTEMCHECK(s_poObjDupSubsystem != nullptr, "s_poObjDupSubsystem!=NULL");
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
void ProductFacade::SetClassDeclaration(void (*pfDeclare)()) { s_pfDeclareNetClasses = pfDeclare; }
void ProductFacade::SetHostName(const char* szHostName) { s_szHostName = szHostName; }
void ProductFacade::SetThreadWaitLimit(std::uint32_t ulLimitMs) { s_ulThreadWaitLimitMs = ulLimitMs; }

ApplicationCtrlInterface* FacadeFactory::CreateDefaultApplicationCtrlInterface() { return new ApplicationCtrlInterface(); }

ProductFacade::ProductFacade(ApplicationCtrlInterface* pApplication, UserDOCtrlInterface* pUserDOCtrl,
                             FacadeFactory* pFactory)
    : ControlInterface(INSTANCE_PRODUCT_FACADE), m_pFactory(pFactory) {
  SetAssociatedObject(this);
  if (!IsValidInstance()) return;
  if (s_bSpent) {
    Trace::GetInstance()->Output(TRACE_ERRORS, "The middleware was left to threads that did not end: it cannot start again");
    return;
  }
  m_bCounted = true;
  if (s_uiProductFacadeCount++ == 0) {
    StartSubsystems();
    RegisterBuiltInDOClasses();
    if (s_pfDeclareNetClasses != nullptr) s_pfDeclareNetClasses();
  }
  m_pNode = new Node();
  if (!m_pNode->Init(s_szHostName)) return;
  // Registered before the node takes a role: the dispatcher's table is read-only once its channel exists.
  // So the facade owns the user communications, not the session interface, whose binding only opens and
  // closes their delivery.
  m_pUserCommunications = new UserCommunications();
  m_pNode->GetCluster()->GetDispatcher().RegisterAlgorithm(ALGO_USER_COMMUNICATIONS, m_pUserCommunications);
  m_pStore = new DuplicatedObjectStore();
  m_pStore->SetDispatchWaitLimit(s_ulThreadWaitLimitMs);
  if (!m_pStore->SetNode(m_pNode)) return;
  m_pRecovery->Associate(m_pStore, m_pNode);
  m_pApplication = pApplication;
  if (m_pApplication == nullptr) {
    m_pApplication = m_pFactory->CreateDefaultApplicationCtrlInterface();
    m_bOwnsApplication = true;
  }
  if (m_pApplication == nullptr || !m_pApplication->IsValid()) return;
  if (!SYSTEMCHECK(m_pApplication->AssociateDOS(m_pStore, m_pNode), "false")) return;
  m_pUserDOCtrl = pUserDOCtrl;
  if (m_pUserDOCtrl == nullptr) {
    m_pUserDOCtrl = new UserDOCtrlInterface();
    m_bOwnsUserDOCtrl = true;
  }
  if (!m_pUserDOCtrl->IsValid()) return;
  m_pUserDOCtrl->SetDOS(m_pStore);
  m_pCoreDOCtrl = new CoreDOCtrlInterface();
  if (!m_pCoreDOCtrl->IsValid()) return;
  m_pCoreDOCtrl->SetDOS(m_pStore);
  if (s_uiProductFacadeCount == 1 && !m_pFactory->CreateLocalNetworkSignature()) return;
  m_pFactory->RegisterDuplicationSpace(*m_pStore);
  m_pLoadBalancing = new LoadBalancingActivity();
  m_pLoadBalancing->SetDOS(m_pStore);
  m_bValid = true;
}

ProductFacade::~ProductFacade() {
  if (m_bCounted) {
    SYSTEMCHECK(s_uiProductFacadeCount > 0, "s_uiProductFacadeCount>0");
    --s_uiProductFacadeCount;
    // The store's dispatch stops before the cluster's threads, and those before the subsystems'.
    if (m_pLoadBalancing != nullptr) StopLoadBalancing();
    // The program's objects leave first, then the session's own as the session interface unbinds.
    if (m_pStore != nullptr) {
      m_pStore->PrepareToLeave();
      const UserDOFilter oUserClasses;
      m_pStore->Leave(&oUserClasses);
    }
    // A handler the program deleted first has left the instance table (and unbound itself): never touch it.
    // A valid facade's handler that is found unbound already fails the check.
    bool bDissociated = false;
    if (m_pApplication != nullptr && ApplicationCtrlInterface::GetInstance() == m_pApplication &&
        (m_bValid || m_pApplication->GetAssociatedDOS() != nullptr))
      bDissociated = SYSTEMCHECK(m_pApplication->DissociateDOS(), "false");
    if (m_pStore != nullptr && !bDissociated) {
      const CoreDOFilter oCoreClasses;
      m_pStore->Leave(&oCoreClasses);
    }
    m_pFactory->UnregisterDuplicationSpace();
    if (WaitForThreads(s_ulThreadWaitLimitMs)) {
      FreeSession();
    } else {
      Trace::GetInstance()->Output(TRACE_ERRORS, "A thread of the middleware did not end: its node, store and algorithms are "
                                                 "left alive, and the middleware cannot start again in this process");
      AbandonToLateThreads();
    }
    // A late thread still runs through the class table and the subsystems: they stay started.
    if (s_uiProductFacadeCount == 0 && !s_bSpent) {
      WKHandle::ResetAll();
      DOClassesTable::Destroy();
      MethodIDFactory::GetInstance().Reset();
      // A valid facade made the signature: one missing now fails the check.
      if (m_bValid || GetLocalNetworkSignature() != nullptr) DestroyLocalNetworkSignature();
      StopSubsystems();
    }
  }
  delete m_pFactory;
}

bool ProductFacade::WaitForThreads(std::uint32_t ulLimitMs) {
  Cluster* pCluster = m_pNode != nullptr ? m_pNode->GetCluster() : nullptr;
  bool bDone = true;
  // A cluster handler still running uses the algorithms (the user communications among them), the
  // cluster and the store; a fault thread, the cluster, the node's network, the recovery and the store;
  // an object handler, the store, its objects' classes and the node's channels.
  if (pCluster != nullptr) {
    pCluster->Leave(ulLimitMs);
    bDone = !pCluster->GetDispatcher().InHandler() && pCluster->WaitForThreads(ulLimitMs);
  }
  if (m_pStore != nullptr) bDone = m_pStore->GetProtocol().WaitForDispatchEnd(ulLimitMs) && bDone;
  return bDone;
}

void ProductFacade::FreeSession() {
  m_pRecovery->Dissociate();
  // The cluster's threads are gone: the algorithm leaves the dispatcher before the node.
  if (m_pUserCommunications != nullptr) {
    m_pNode->GetCluster()->GetDispatcher().UnregisterAlgorithm(ALGO_USER_COMMUNICATIONS);
    delete m_pUserCommunications;
    m_pUserCommunications = nullptr;
  }
  delete m_pStore;
  m_pStore = nullptr;
  // The store gave its peer nodes back: the cluster waits for their other holders, whose last release
  // takes the cluster's lock and closes the node's connection on the cluster's channel.
  if (m_pNode != nullptr && m_pNode->GetCluster() != nullptr && !m_pNode->GetCluster()->Close(s_ulThreadWaitLimitMs)) {
    Trace::GetInstance()->Output(TRACE_ERRORS, "Threads still hold the peer nodes: the node is left alive, and the middleware "
                                               "cannot start again in this process");
    AbandonToLateThreads();
    return;
  }
  delete m_pNode;
  m_pNode = nullptr;
  if (m_bOwnsApplication) delete m_pApplication;
  if (m_bOwnsUserDOCtrl) delete m_pUserDOCtrl;
  delete m_pLoadBalancing;
  delete m_pCoreDOCtrl;
}

void ProductFacade::AbandonToLateThreads() {
  // Deliberately never freed, and kept reachable: the late thread may still run through any of these (the
  // store's interfaces, the application's callbacks, the recovery's and the algorithms' handlers), and
  // through the process-wide class table and subsystems, which stay started.
  Abandoned::Keep(m_pRecovery.release());
  Abandoned::Keep(m_pUserCommunications);
  Abandoned::Keep(m_pStore);
  Abandoned::Keep(m_pNode);
  if (m_bOwnsApplication) Abandoned::Keep(m_pApplication);
  if (m_bOwnsUserDOCtrl) Abandoned::Keep(m_pUserDOCtrl);
  Abandoned::Keep(m_pCoreDOCtrl);
  delete m_pLoadBalancing;
  s_bSpent = true;
}

bool ProductFacade::StartLoadBalancing(double dFrequency) {
  if (m_pLoadBalancing == nullptr) return false;
  if (m_pLoadBalancing->IsPeriodic()) m_pLoadBalancing->StopPeriodic();
  else if (m_pLoadBalancing->IsRunning()) m_pLoadBalancing->WaitForEnd();
  return m_pLoadBalancing->Start(dFrequency);
}

void ProductFacade::StopLoadBalancing() {
  if (m_pLoadBalancing != nullptr && m_pLoadBalancing->IsPeriodic()) m_pLoadBalancing->StopPeriodic();
}

bool ProductFacade::RunLoadBalancingOnce() {
  if (m_pLoadBalancing == nullptr) return false;
  if (m_pLoadBalancing->IsPeriodic()) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_OPERATION);
    return false;
  }
  if (m_pLoadBalancing->IsRunning()) m_pLoadBalancing->WaitForEnd();
  m_pLoadBalancing->Step();
  return true;
}

namespace {

class NetDupFactory : public FacadeFactory {
 public:
  bool CreateLocalNetworkSignature() override {
    ::CreateLocalNetworkSignature(GetGameTitle(), NetDupProductInfo().GetVersionWord());
    return GetLocalNetworkSignature() != nullptr;
  }
  ApplicationCtrlInterface* CreateDefaultApplicationCtrlInterface() override { return new UserApplicationCtrlInterface(); }
  // Space 0, the application's: the stations of the session's root group, once the session has one.
  void RegisterDuplicationSpace(DuplicatedObjectStore& oStore) override {
    m_pSpace = std::make_unique<GroupDuplicationSpace>(oStore);
    DuplicationSpaceTable::GetInstance()->Register(APPLICATION_DUPLICATION_SPACE, m_pSpace.get());
  }
  // The space itself lives on with the factory: a thread that found it before may still be using it.
  void UnregisterDuplicationSpace() override {
    if (m_pSpace != nullptr) DuplicationSpaceTable::GetInstance()->Unregister(APPLICATION_DUPLICATION_SPACE);
  }

 private:
  static constexpr std::uint32_t APPLICATION_DUPLICATION_SPACE = 0;
  std::unique_ptr<GroupDuplicationSpace> m_pSpace;
};

}  // namespace

NetDup::NetDup(ApplicationCtrlInterface* pApplication, UserDOCtrlInterface* pUserDOCtrl)
    : ProductFacade(pApplication, pUserDOCtrl, new NetDupFactory()) {}

void NetDup::TraceProductInfo(const char* szText) {
  NetDupProductInfo oInfo;
  Trace* pTrace = Trace::GetInstance();
  pTrace->Output(TRACE_ERRORS, "%s, %s", oInfo.GetName(), oInfo.GetFullText().c_str());
  pTrace->Output(TRACE_ERRORS, "Duplicated objects over UDP for the game's sessions.");
  pTrace->Output(TRACE_ERRORS, "%s", szText != nullptr ? szText : "");
  pTrace->Output(TRACE_ERRORS, "%s", "");
}
