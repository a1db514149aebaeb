/*
 * Lets an application create, publish, delete, await, select and observe duplicated objects
 * through a store. SetDOS must attach the store first: until then creation, publication and
 * waiting fail with a system error. Creation and publication are two separate steps. Selections
 * carry a filter that keeps an interface to its own classes, user or core, and adds the caller's
 * own conditions.
 */
#include "ObjDup/DOCtrlInterface.h"

#include <chrono>
#include <thread>

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DOFactory.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/SelectionFilter.h"
#include "ObjDup/WKHandle.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

namespace {

constexpr std::uint32_t WAIT_STEP_MS = 100;
constexpr std::uint32_t WAIT_FOREVER = 0xFFFFFFFF;

}  // namespace

DOCtrlInterface::DOCtrlInterface(std::uint16_t usInstanceType, bool bUserClasses)
    : ControlInterface(usInstanceType), m_bUserClasses(bUserClasses) {
  SetAssociatedObject(this);
}

UserDOCtrlInterface* UserDOCtrlInterface::GetInstance() {
  return static_cast<UserDOCtrlInterface*>(ControlInterface::GetInstance(INSTANCE_USER_DO_CTRL_INTERFACE));
}

CoreDOCtrlInterface* CoreDOCtrlInterface::GetInstance() {
  return static_cast<CoreDOCtrlInterface*>(ControlInterface::GetInstance(INSTANCE_CORE_DO_CTRL_INTERFACE));
}

DOCtrlInterface::~DOCtrlInterface() {
  // SetDOS gave the store a pointer to this interface, which the store must drop before the
  // interface goes away.
  if (m_pStore != nullptr) m_pStore->ForgetDOCtrlInterface(this);
}

void DOCtrlInterface::SetDOS(DuplicatedObjectStore* pStore) {
  // Attaches once: a second call is reported and leaves the first store in place.
  if (!SYSTEMCHECK(m_pStore == nullptr, "!m_pDOS") || pStore == nullptr) return;
  m_pStore = pStore;
  pStore->SetDOCtrlInterface(this);
}

bool DOCtrlInterface::CanCreate() const {
  if (IsValid() && m_pStore != nullptr) return true;
  SystemError::SetLast(SYSTEMERROR_GEN_NETDUP_NOT_INITIALIZED);
  return false;
}

DuplicatedObject* DOCtrlInterface::CreateDO(std::uint32_t ulClassID) {
  if (!CanCreate()) return nullptr;
  DuplicatedObject* pDO = m_pStore->CreateDO(ulClassID);
  if (pDO != nullptr) SYSTEMCHECK(pDO->GetClassID() == ulClassID, "pDO->GetClassID()==idDOClass");
  return pDO;
}

DuplicatedObject* DOCtrlInterface::CreateWellKnownDO(WKHandle& whHandle) {
  if (whHandle.IsCreated()) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_WKHANDLE_ALREADY_CREATED);
    return nullptr;
  }
  if (!CanCreate()) return nullptr;
  // Its object ID is the handle's: none is taken from the session's range.
  DuplicatedObject* pDO = DOFactory::CreateWellKnown(whHandle);
  if (pDO == nullptr) return nullptr;
  // Marked only once the object exists, so a failed creation leaves the handle usable for another
  // try.
  whHandle.SetCreated();
  return pDO;
}

bool DOCtrlInterface::PublishDO(DuplicatedObject* pDO) {
  if (pDO == nullptr || m_pStore == nullptr) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_PARAMETER);
    return false;
  }
  // An ordinary object is refused while the station ID is still 0. A well-known one is exempt,
  // since its object ID came with its handle.
  if (!WKHandle::IsWellKnown(pDO->GetHandleRef()) && m_pStore->GetStationID() == 0) {
    SystemError::SetLast(SYSTEMERROR_DC_NOT_INITIALIZED);
    return false;
  }
  return m_pStore->PublishDO(pDO);
}

void DOCtrlInterface::DeleteAllDOs() {
  if (m_pStore == nullptr) return;
  // The predicate limits the deletion to classes this interface accepts; other objects in the same
  // store are left alone.
  m_pStore->DeleteMarkedDOs([this](DuplicatedObject* pDO) { return AcceptsClass(pDO->GetClassID()); });
}

// Polls the store, looking once more after each sleep before it gives up. With a timeout of 250 it
// looks at 0, 100, 200 and 300 ms and fails after the last, since 300 is the first count above
// 250. A timeout of 0 still sleeps one step and looks twice.
bool DOCtrlInterface::WaitForDO(DOHandle dohDO, std::uint32_t ulTimeoutMs) {
  if (m_pStore == nullptr) {
    SystemError::SetLast(SYSTEMERROR_GEN_NETDUP_NOT_INITIALIZED);
    return false;
  }
  for (std::uint32_t ulElapsed = 0;;) {
    if (m_pStore->FindAndRef(dohDO) != nullptr) {
      // The reference only proved that the object is there; a caller who needs the object must
      // take its own.
      m_pStore->Release(dohDO);
      return true;
    }
    // Waiting for good still sleeps between polls: the object comes from another thread or station.
    if (ulTimeoutMs != WAIT_FOREVER && ulElapsed > ulTimeoutMs) {
      SystemError::SetLast(SYSTEMERROR_GEN_TIMEOUT);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(WAIT_STEP_MS));
    ulElapsed += WAIT_STEP_MS;
  }
}

namespace {

// An interface's classes, and what the caller's filter keeps of them.
class InterfaceFilter : public SelectionFilter {
 public:
  InterfaceFilter(bool bUserClasses, std::shared_ptr<const SelectionFilter> pMore)
      : m_bUserClasses(bUserClasses), m_pMore(std::move(pMore)) {}
  // A user interface (true) keeps handles for which IsCoreDO is false, a core one (false) those
  // for which it is true. The caller's filter can only narrow that, and a null one adds nothing.
  bool AcceptHandle(DOHandle dohDO) const override {
    return dohDO.IsCoreDO() != m_bUserClasses && (m_pMore == nullptr || m_pMore->AcceptHandle(dohDO));
  }
  bool AcceptDO(DuplicatedObject* pDO) const override {
    return pDO->GetHandleRef().IsCoreDO() != m_bUserClasses && (m_pMore == nullptr || m_pMore->AcceptDO(pDO));
  }

 private:
  bool m_bUserClasses;
  std::shared_ptr<const SelectionFilter> m_pMore;
};

}  // namespace

DOSelection DOCtrlInterface::GetSelection(DOSelection::Kind eKind, std::shared_ptr<const SelectionFilter> pFilter) const {
  return DOSelection(m_pStore, eKind, std::make_shared<InterfaceFilter>(m_bUserClasses, std::move(pFilter)));
}

bool DOCtrlInterface::RegisterAsObserver(DOHandle dohObserver) {
  if (m_pStore == nullptr) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_OPERATION);
    return false;
  }
  return m_pStore->RegisterObserver(dohObserver);
}

bool DOCtrlInterface::UnregisterAsObserver() {
  if (m_pStore == nullptr) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_OPERATION);
    return false;
  }
  return m_pStore->UnregisterObserver();
}

bool DOCtrlInterface::IsObserver(DOHandle* pdohObserver) const {
  return m_pStore != nullptr && m_pStore->GetObserver().Get(pdohObserver);
}
