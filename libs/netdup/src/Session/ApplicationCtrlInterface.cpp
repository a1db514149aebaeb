#include "Session/ApplicationCtrlInterface.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Cluster/Node.h"
#include "Cluster/PeerNode.h"
#include "ObjDup/DOClassGlue.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/SelectionFilter.h"
#include "Session/Application.h"
#include "Session/Station.h"
#include "Session/LanScan.h"
#include "Session/UserCommunications.h"
#include "Session/NetworkSignature.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

constexpr const char* CONTEXT_NAME = "ApplicationCtrlInterface";

bool AuthenticationBridge(void* pContext, const AuthenticationData& oLocal, const AuthenticationData& oRemote) {
  auto* pInterface = static_cast<ApplicationCtrlInterface*>(pContext);
  bool bAccepted = false;
  GuardUserCallback(CONTEXT_NAME, "Authenticate", true, [&] {
    bAccepted = pInterface->Authenticate(oLocal.ulType, std::uint32_t(oLocal.vecBytes.size()), oLocal.vecBytes.data(),
                                         oRemote.ulType, std::uint32_t(oRemote.vecBytes.size()), oRemote.vecBytes.data());
  });
  return bAccepted;
}

// Callbacks of the session interface under way on this thread: one of them may unbind the interface.
thread_local std::uint32_t t_ulCallbacksHere = 0;

}  // namespace

ApplicationCtrlInterface::ApplicationCtrlInterface() : ControlInterface(INSTANCE_APPLICATION_CTRL_INTERFACE) {
  SetAssociatedObject(this);
}

ApplicationCtrlInterface::~ApplicationCtrlInterface() {
  if (m_pStore != nullptr) DissociateDOS();
}

ApplicationCtrlInterface* ApplicationCtrlInterface::GetInstance() {
  return static_cast<ApplicationCtrlInterface*>(ControlInterface::GetInstance(INSTANCE_APPLICATION_CTRL_INTERFACE));
}

bool ApplicationCtrlInterface::Authenticate(std::uint32_t ulLocalType, std::uint32_t, const std::uint8_t*,
                                            std::uint32_t ulRemoteType, std::uint32_t, const std::uint8_t*) {
  Trace::GetInstance()->Output(TRACE_CREATION, "Performing default authentication");
  return ulLocalType == ulRemoteType;
}

DuplicatedObjectStore* ApplicationCtrlInterface::GetAssociatedDOS() {
  DuplicatedObjectStore* pStore = m_pStore;
  if (pStore == nullptr) SystemError::SetLast(SYSTEMERROR_GEN_NETDUP_NOT_INITIALIZED);
  return pStore;
}

bool ApplicationCtrlInterface::EnterCallback() {
  std::lock_guard lock(m_mutexCallbacks);
  if (!m_bCallbacksOpen) return false;
  ++m_ulCallbacksRunning;
  ++t_ulCallbacksHere;
  return true;
}

void ApplicationCtrlInterface::LeaveCallback() {
  {
    std::lock_guard lock(m_mutexCallbacks);
    --m_ulCallbacksRunning;
    --t_ulCallbacksHere;
  }
  m_cvCallbacks.notify_all();
}

void ApplicationCtrlInterface::CloseCallbacks() {
  std::unique_lock lock(m_mutexCallbacks);
  m_bCallbacksOpen = false;
  // A callback of this very thread that unbinds cannot be waited for: it is the caller.
  m_cvCallbacks.wait(lock, [&] { return m_ulCallbacksRunning == t_ulCallbacksHere; });
}

template <class F>
bool ApplicationCtrlInterface::CallProgram(const char* szCallback, F&& fCall) {
  if (!EnterCallback()) return false;
  GuardUserCallback(CONTEXT_NAME, szCallback, true, fCall);
  LeaveCallback();
  return true;
}

bool ApplicationCtrlInterface::InSession() { return m_pNode != nullptr && m_pNode->GetRole() != CLUSTER_ROLE_NONE; }

bool ApplicationCtrlInterface::AssociateDOS(DuplicatedObjectStore* pStore, Node* pNode) {
  if (!IsValid() || pStore == nullptr || pNode == nullptr || pNode->GetCluster() == nullptr) return false;
  // Bound once: a second binding would register the cluster's callbacks again, and the session's master
  // would make two objects for every station that joins.
  if (!SYSTEMCHECK(m_pStore.load() == nullptr, "!m_pDOS")) return false;
  m_pStore = pStore;
  m_pNode = pNode;
  Cluster* pCluster = pNode->GetCluster();
  Stations::Bind(pStore);
  // Registered after the store's own: the new station's peer link is up when its object is made.
  m_iAddedCookie = pCluster->RegisterNodeAddedCallback([this](PeerNode* p) {
    OnStationAdded(p->GetID());
    OnStationEvent(p->GetID(), STATION_JOINED);
  });
  m_iLeavingCookie = pCluster->RegisterNodeLeavingCallback([this](PeerNode* p) { OnStationEvent(p->GetID(), STATION_LEFT); });
  m_iFailureCookie = pCluster->RegisterNodeFailureCallback([this](PeerNode* p) { OnStationEvent(p->GetID(), STATION_FAILED); });
  pNode->GetAuthenticationInfo().SetUserCheck(this, &AuthenticationBridge);
  // The user communications stay the facade's: the dispatcher reads its table without a lock, so they are
  // registered before the node has a role and removed once its threads ended. Binding opens their
  // delivery to this interface instead, and unbinding closes it (the dispatcher's refusal from then on).
  std::lock_guard lock(m_mutexCallbacks);
  m_bCallbacksOpen = true;
  return true;
}

bool ApplicationCtrlInterface::DissociateDOS() {
  if (GetAssociatedDOS() == nullptr) return false;
  Cluster* pCluster = m_pNode->GetCluster();
  // No callback reaches the program once it unbinds; the cluster copies its list before each call, so
  // one already under way may still finish.
  pCluster->UnregisterNodeAddedCallback(m_iAddedCookie);
  pCluster->UnregisterNodeLeavingCallback(m_iLeavingCookie);
  pCluster->UnregisterNodeFailureCallback(m_iFailureCookie);
  m_pNode->GetAuthenticationInfo().SetUserCheck(nullptr, nullptr);
  // Once the callbacks under way are done, the middleware's threads no longer reach the program or the
  // store through this interface; the leave below then has the store to itself here.
  CloseCallbacks();
  // The station leaves the session's group first, then the session's own objects go to another station.
  Stations::LeaveByChoice();
  DuplicatedObjectStore* pStore = m_pStore;
  pStore->PrepareToLeave();
  const CoreDOFilter oCoreClasses;
  pStore->Leave(&oCoreClasses);
  Stations::Unbind();
  m_pStore = nullptr;
  m_pNode = nullptr;
  std::lock_guard lock(m_mutexStations);
  m_setStations.clear();
  return true;
}

void ApplicationCtrlInterface::OnStationEvent(std::uint32_t ulStationID, std::int32_t lKind) {
  if (!EnterCallback()) return;
  bool bNews = true;
  {
    std::lock_guard lock(m_mutexStations);
    if (lKind == STATION_JOINED) bNews = m_setStations.insert(ulStationID).second;
    else if (lKind != STATION_PRIMARY) bNews = m_setStations.erase(ulStationID) != 0;
  }
  if (bNews) GuardUserCallback(CONTEXT_NAME, "StationEvent", true, [&] { StationEvent(ulStationID, lKind); });
  LeaveCallback();
}

void ApplicationCtrlInterface::RaiseSystemStateUpdate() {
  CallProgram("SystemStateUpdate", [&] { SystemStateUpdate(); });
}

void ApplicationCtrlInterface::RaiseUserStateUpdate() {
  CallProgram("UserStateUpdate", [&] { UserStateUpdate(); });
}

bool ApplicationCtrlInterface::DeliverUserMessage(std::uint32_t ulSender, std::uint32_t ulSize, const std::uint8_t* pData) {
  return CallProgram("ReceiveMessages", [&] { ReceiveMessages(ulSender, ulSize, pData); });
}

bool ApplicationCtrlInterface::CreateApplicationOnPort(std::uint16_t usPort) {
  if (!IsValid() || GetAssociatedDOS() == nullptr) return false;
  DuplicatedObjectStore* pStore = m_pStore;
  // A session of this station alone (port 0) opens no channel: nobody can join it.
  if (usPort != 0 && !pStore->OpenUpdateChannel()) {
    Trace::GetInstance()->Output(TRACE_ERRORS, "The DuplicatedObjectStore cannot be started");
    return false;
  }
  NetworkSignature* pSignature = ::GetLocalNetworkSignature();
  const bool bWasHost = pSignature != nullptr && pSignature->GetHostFlag();
  // From the start on, this station answers LAN scans.
  if (pSignature != nullptr) pSignature->SetHostFlag(true);
  // The session's object first: a second creation fails here ("already created"), before the cluster.
  ApplicationDO* pApplication = DOClassGlue<ApplicationDO>::Create(ApplicationClass::s_whApplication);
  if (pApplication == nullptr || !DOClassGlue<ApplicationDO>::Publish(pApplication)) {
    SystemError::TraceLast(TRACE_CREATION);
    if (pSignature != nullptr) pSignature->SetHostFlag(bWasHost);
    return false;
  }
  bool bStarted = WKHandle::AllPresent(*pStore);
  if (!bStarted) SystemError::SetLast(SYSTEMERROR_OBJDUP_WKHANDLES_NOT_INITIALIZED);
  else bStarted = m_pNode->InitAsPrimary(usPort);
  if (!bStarted) {
    // A failed start (a port in use) leaves no session object behind: the next attempt may succeed.
    const std::uint32_t ulError = SystemError::GetLast();
    pStore->ReleaseStoreReference(ApplicationClass::s_whApplication);
    ApplicationClass::s_whApplication.SetCreated(false);
    if (pSignature != nullptr) pSignature->SetHostFlag(false);
    SystemError::SetLast(ulError);
    return false;
  }
  pStore->SessionStarted();
  return Stations::CompleteCreation(&pApplication->base);
}

void ApplicationCtrlInterface::OnStationAdded(std::uint32_t ulStationID) {
  // Inside the gate: the interface cannot unbind and its store leave while the station's object is made.
  if (!EnterCallback()) return;
  DuplicatedObjectStore* pStore = m_pStore;
  DuplicatedObject* pApplication = pStore->FindAndRef(ApplicationClass::s_whApplication);
  // Only the session object's master makes the stations' objects.
  const bool bMaster = pApplication != nullptr && pApplication->GetMasterStation() == pStore->GetStationID();
  if (pApplication != nullptr) pStore->Release(pApplication->GetHandleRef());
  if (bMaster) SYSTEMCHECK(Stations::CreateStationFor(ulStationID), "false");
  LeaveCallback();
}

bool ApplicationCtrlInterface::CreateApplication(const char* szSessionName, std::uint16_t usPort) {
  if (!IsValid()) return false;
  NetworkSignature* pLocal = ::GetLocalNetworkSignature();
  if (szSessionName == nullptr || pLocal == nullptr) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_PARAMETER);
    return false;
  }
  if (!pLocal->SetSessionName(szSessionName)) return false;
  return CreateApplicationOnPort(usPort);
}

bool ApplicationCtrlInterface::JoinApplicationBySignature(const NetworkSignature* pSignature) {
  if (!IsValid()) return false;
  NetworkSignature* pLocal = ::GetLocalNetworkSignature();
  if (pSignature == nullptr || pLocal == nullptr) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_PARAMETER);
    return false;
  }
  char szAddress[16];
  pSignature->GetIPAddressString(szAddress);
  pLocal->SetSessionName(pSignature->GetSessionName());
  pLocal->SetGameVersion(pSignature->GetGameVersion());
  pLocal->SetUserData(pSignature->GetUserData(), pSignature->GetUserDataSize());
  return JoinApplication(szAddress, pSignature->GetPort());
}

std::uint32_t ApplicationCtrlInterface::EnumerateApplicationsOnLAN(void* pContext, SignatureCallback pfCallback,
                                                                   bool bSameTitleOnly, std::uint16_t usPort) {
  if (!IsValid() || GetAssociatedDOS() == nullptr) return 0;
  if (pfCallback == nullptr) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_PARAMETER);
    return 0;
  }
  if (InSession()) {
    SystemError::SetLast(SYSTEMERROR_DC_ALREADY_INITIALIZED);
    return 0;
  }
  std::vector<NetworkSignature> vecFound;
  const std::uint32_t ulFound = ScanLAN(vecFound, bSameTitleOnly, usPort);
  for (const NetworkSignature& oSignature : vecFound) pfCallback(pContext, oSignature);
  return ulFound;
}

bool ApplicationCtrlInterface::FindApplicationOnLAN(const char* szSessionName, NetworkSignature* pSignature,
                                                    std::uint16_t usPort) {
  if (!IsValid()) return false;
  if (szSessionName == nullptr || pSignature == nullptr) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_PARAMETER);
    return false;
  }
  struct Search {
    std::string strName;
    NetworkSignature oMatch;
    bool bFound = false;
  } oSearch{szSessionName, {}, false};
  const std::uint32_t ulAnswers = EnumerateApplicationsOnLAN(
      &oSearch,
      [](void* pContext, const NetworkSignature& oAnswer) {
        auto* p = static_cast<Search*>(pContext);
        // Case matters; a later answer of the same name wins.
        if (p->strName == oAnswer.GetSessionName()) {
          p->oMatch = oAnswer;
          p->bFound = true;
        }
      },
      true, usPort);
  if (ulAnswers == 0) return false;
  if (!oSearch.bFound || oSearch.oMatch.GetPort() == 0) {
    SystemError::SetLast(SYSTEMERROR_NET_SIGNATURE_NOT_FOUND);
    return false;
  }
  *pSignature = oSearch.oMatch;
  return true;
}

bool ApplicationCtrlInterface::JoinApplication(const char* szAddress, std::uint16_t usPort) {
  if (!IsValid() || GetAssociatedDOS() == nullptr) return false;
  SYSTEMCHECK(usPort != 0, "usPortNumber!=0");
  if (szAddress == nullptr) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_PARAMETER);
    return false;
  }
  if (!m_pStore.load()->OpenUpdateChannel()) {
    Trace::GetInstance()->Output(TRACE_ERRORS, "The DuplicatedObjectStore cannot be started");
    return false;
  }
  // A station that made a session's object of its own (the creator of a session among them) cannot take
  // another session's: refused before its node sends anything.
  if (!SYSTEMCHECK(!WKHandle::WasAnyCreated(), "CoreDOCtrlInterface::GetInstance()->AtLeastOneWKCreated()==false")) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_WKHANDLE_CREATION);
    return false;
  }
  // A node that already has a role refuses with SYSTEMERROR_DC_REDEFINITION.
  if (!m_pNode->InitAsSecondary(szAddress, usPort)) return false;
  m_pStore.load()->SessionStarted();
  {
    std::vector<std::uint32_t> vPeers;
    m_pNode->GetCluster()->ForEachPeerNode([&](PeerNode* p) { vPeers.push_back(p->GetID()); });
    std::lock_guard lock(m_mutexStations);
    m_setStations.insert(vPeers.begin(), vPeers.end());
  }
  // The session's objects come as duplicas from their master; a join without them is no join.
  for (std::uint32_t ulWaited = 0;; ulWaited += 20) {
    if (WKHandle::AllPresent(*m_pStore.load())) break;
    if (ulWaited >= JOIN_WAIT_MS) {
      SystemError::SetLast(SYSTEMERROR_OBJDUP_WKHANDLES_NOT_INITIALIZED);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return Stations::CompleteJoin(JOIN_WAIT_MS);
}

ApplicationDO* ApplicationCtrlInterface::FindApplication() {
  DuplicatedObjectStore* pStore = m_pStore;
  if (pStore == nullptr) return nullptr;
  DuplicatedObject* pDO = pStore->FindAndRef(ApplicationClass::s_whApplication);
  return pDO != nullptr ? ApplicationDO::From(pDO) : nullptr;
}

void ApplicationCtrlInterface::ReleaseApplication(ApplicationDO* pApplication) {
  m_pStore.load()->Release(pApplication->base.GetHandle());
}

std::uint32_t ApplicationCtrlInterface::ReadApplication(std::uint32_t (*pfRead)(const ApplicationDO*)) {
  if (!IsValid()) return 0;
  ApplicationDO* p = FindApplication();
  if (p == nullptr) return 0;
  const std::uint32_t ulValue = pfRead(p);
  ReleaseApplication(p);
  return ulValue;
}

std::uint32_t ApplicationCtrlInterface::GetSystemState() {
  return ReadApplication([](const ApplicationDO* p) -> std::uint32_t { return p->ucSystemState; });
}

std::uint32_t ApplicationCtrlInterface::GetUserDefinedState() {
  return ReadApplication([](const ApplicationDO* p) -> std::uint32_t { return p->ulUserState; });
}

bool ApplicationCtrlInterface::WriteApplication(std::uint8_t ucDataSet, const std::function<void(ApplicationDO*)>& fWrite) {
  if (!IsValid() || GetAssociatedDOS() == nullptr) return false;
  ApplicationDO* p = FindApplication();
  if (p == nullptr) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_WKHANDLES_NOT_INITIALIZED);
    return false;
  }
  fWrite(p);
  // Only the session's master may send it; elsewhere the refusal is a failed check.
  const bool bSent = SYSTEMCHECK(m_pStore.load()->Update(&p->base, ucDataSet), "false");
  ReleaseApplication(p);
  return bSent;
}

bool ApplicationCtrlInterface::SetSystemState(std::uint32_t ulState) {
  const bool bSent = WriteApplication(ApplicationDO::DATASET_STATE, [&](ApplicationDO* p) {
    p->ucSystemState = std::uint8_t(ulState);
    ApplicationClass::NoteSystemState(std::uint8_t(ulState));
  });
  // The stations get a moment to hear of the new state before the caller goes on.
  std::this_thread::sleep_for(std::chrono::milliseconds(SYSTEM_STATE_PAUSE_MS));
  return bSent;
}

bool ApplicationCtrlInterface::SetUserDefinedState(std::uint32_t ulValue) {
  return WriteApplication(ApplicationDO::DATASET_USER_STATE, [&](ApplicationDO* p) { p->ulUserState = ulValue; });
}

bool ApplicationCtrlInterface::Transition(std::uint32_t ulFirstAllowed, std::uint32_t ulLastAllowed, std::uint32_t ulNewState) {
  if (!IsValid() || GetAssociatedDOS() == nullptr) return false;
  const std::uint32_t ulState = GetSystemState();
  if (ulState < ulFirstAllowed || ulState > ulLastAllowed) {
    SystemError::SetLast(SYSTEMERROR_DC_INVALID_STATE_TRANSITION);
    return false;
  }
  return SetSystemState(ulNewState);
}

std::uint32_t ApplicationCtrlInterface::NbStations() {
  if (!IsValid() || GetAssociatedDOS() == nullptr) return 0;
  return m_pNode->GetCluster()->NbNodes();
}

std::uint32_t ApplicationCtrlInterface::GetStationID() {
  if (!IsValid() || GetAssociatedDOS() == nullptr) return INVALID_STATION_ID;
  return m_pNode->GetID();
}

std::uint32_t ApplicationCtrlInterface::GetMasterStationID() {
  if (!IsValid() || GetAssociatedDOS() == nullptr) return INVALID_STATION_ID;
  return IsPrimary() ? m_pNode->GetID() : m_pNode->GetCluster()->GetPrimaryID();
}

bool ApplicationCtrlInterface::IsPrimary() {
  return IsValid() && m_pNode != nullptr && m_pNode->GetRole() == CLUSTER_ROLE_PRIMARY;
}

bool ApplicationCtrlInterface::ForEachStation(const std::function<void(std::uint32_t)>& fCall) {
  if (!IsValid() || GetAssociatedDOS() == nullptr) return false;
  // Called outside the cluster's lock: the program's callback may call the middleware back.
  std::vector<std::uint32_t> vStations;
  m_pNode->GetCluster()->ForEachPeerNode([&](PeerNode* pPeer) { vStations.push_back(pPeer->GetID()); });
  for (std::uint32_t ulStation : vStations) fCall(ulStation);
  return true;
}

NetworkSignature* ApplicationCtrlInterface::GetLocalNetworkSignature() {
  return IsValid() ? ::GetLocalNetworkSignature() : nullptr;
}

double ApplicationCtrlInterface::GetDistance(std::uint32_t ulStation, std::uint32_t ulHandle) {
  constexpr double UNKNOWN_DISTANCE = -1.0;
  if (!SYSTEMCHECK(IsValid(), "IsValid()")) return UNKNOWN_DISTANCE;
  DuplicatedObjectStore* pStore = GetAssociatedDOS();
  if (!SYSTEMCHECK(pStore != nullptr, "GetAssociatedDOS()!=NULL")) return UNKNOWN_DISTANCE;
  return pStore->GetDistance(ulStation, DOHandle(ulHandle));
}

bool ApplicationCtrlInterface::SetAuthenticationData(std::uint32_t ulType, std::uint32_t ulSize, const void* pData) {
  if (!IsValid() || GetAssociatedDOS() == nullptr) return false;
  if (InSession()) {
    SystemError::SetLast(SYSTEMERROR_DC_ALREADY_INITIALIZED);
    return false;
  }
  if (ulSize > MAX_AUTHENTICATION_SIZE) {
    SystemError::SetLast(SYSTEMERROR_NET_BUFFER_TOO_LARGE);
    return false;
  }
  if (ulSize > 0 && pData == nullptr) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_PARAMETER);
    return false;
  }
  m_pNode->GetAuthenticationInfo().SetUserData(ulType, pData, ulSize);
  if (NetworkSignature* pSignature = ::GetLocalNetworkSignature()) pSignature->SetGameVersion(ulType);
  return true;
}

bool ApplicationCtrlInterface::SkipVersionCheck() {
  if (!IsValid() || GetAssociatedDOS() == nullptr) return false;
  m_pNode->GetAuthenticationInfo().SkipVersionCheck();
  return true;
}

bool ApplicationCtrlInterface::SendUserMessage(std::uint32_t ulStation, std::uint32_t ulSize, const void* pData) {
  if (!IsValid() || GetAssociatedDOS() == nullptr) return false;
  auto* pAlgo = static_cast<UserCommunications*>(m_pNode->GetCluster()->GetAlgorithm(ALGO_USER_COMMUNICATIONS));
  return pAlgo != nullptr && pAlgo->SendToStation(ulStation, ulSize, pData);
}

bool ApplicationCtrlInterface::BroadcastUserMessage(std::uint32_t ulSize, const void* pData) {
  if (!IsValid() || GetAssociatedDOS() == nullptr) return false;
  auto* pAlgo = static_cast<UserCommunications*>(m_pNode->GetCluster()->GetAlgorithm(ALGO_USER_COMMUNICATIONS));
  return pAlgo != nullptr && pAlgo->SendToAll(ulSize, pData);
}
