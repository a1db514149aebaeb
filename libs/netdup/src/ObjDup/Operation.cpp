/*
 * Operations are scoped objects: the constructor takes the write lock of the operation's type and
 * the destructor gives it back, so two operations that share a lock exclude each other. A refresh
 * is the exception and takes none. Derived classes announce the beginning and the end to the
 * object's class or to the control interfaces, and trace both. These calls run with the lock held.
 */
#include "ObjDup/Operation.h"

#include <array>

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DOCtrlInterface.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/DuplicatedObject.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/ReadWriteLock.h"
#include "Utility/SystemCheck.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {


// The operation type is the index, so the entries must follow the OPERATION_ values. Null means
// that the type has no lock, and a type past the end gives null too.
ReadWriteLock* LockOf(std::uint32_t ulType) {
  // Made on first use and kept to the end of the process: operations may still end while it exits.
  static ReadWriteLock* s_apLocks[] = {nullptr,
                                       nullptr,
                                       new ReadWriteLock(false),
                                       new ReadWriteLock(false),
                                       new ReadWriteLock(false),
                                       new ReadWriteLock(false),
                                       nullptr,
                                       new ReadWriteLock(false)};
  return ulType < std::size(s_apLocks) ? s_apLocks[ulType] : nullptr;
}

}  // namespace

Operation::Operation(std::uint32_t ulType) : m_ulType(ulType) {
  if (ulType == OPERATION_REFRESH) return;
  m_pLock = &GetLock(ulType);
  m_pLock->BeginWrite();
}

// The bodies of derived destructors run before this one, so the end callbacks are over when the
// lock is released.
Operation::~Operation() {
  if (m_pLock != nullptr) m_pLock->EndWrite();
}

ReadWriteLock& Operation::GetLock(std::uint32_t ulType) {
  ReadWriteLock* pLock = LockOf(ulType);
  // A reference cannot be null, so a type without a lock borrows that of the duplication set
  // update and then also excludes those updates.
  if (!SYSTEMCHECK(pLock != nullptr, "pLock!=NULL")) pLock = LockOf(OPERATION_DUPLICATION_SET_UPDATE);
  return *pLock;
}

const char* Operation::GetEventText(std::uint32_t ulEvent) {
  switch (ulEvent) {
    case OPERATION_BEGIN:
      return "begin operation";
    case OPERATION_END:
      return "end operation";
    case OPERATION_BEGIN_DENIAL:
      return "begin operation denial";
    case OPERATION_END_DENIAL:
      return "end operation denial";
    default:
      SYSTEMCHECK(false, "false");
      return "invalid event";
  }
}

// The lock is taken here, but nothing is announced until Attach. What the two numbers mean depends
// on the type: for a master change they are the old and the new master.
DOOperation::DOOperation(std::uint32_t ulType, DOHandle dohDO, std::uint32_t ulFirst, std::uint32_t ulSecond)
    : Operation(ulType), m_dohDO(dohDO), m_ulFirst(ulFirst), m_ulSecond(ulSecond) {}

// The object must outlive the operation, because the destructor calls its class again. If the
// class is not found the callback is left out, but the operation is still traced.
void DOOperation::Attach(DuplicatedObject* pDO) {
  m_pDO = pDO;
  m_bAttached = true;
  if (!SYSTEMCHECK(m_pDO != nullptr, "m_pDO!=0")) return;
  if (const DOClass* pClass = DOClassesTable::Find(pDO->GetClassID()))
    GuardUserCallback("DuplicatedObject", "OperationBegin", true, [&] { pClass->OperationBegin(pDO, *this); });
  Trace(OPERATION_BEGIN);
}

DOOperation::~DOOperation() {
  // An operation that was never attached announced no beginning, so it ends silently.
  if (!m_bAttached || !SYSTEMCHECK(m_pDO != nullptr, "m_pDO!=0")) return;
  if (const DOClass* pClass = DOClassesTable::Find(m_pDO->GetClassID()))
    GuardUserCallback("DuplicatedObject", "OperationEnd", true, [&] { pClass->OperationEnd(m_pDO, *this); });
  Trace(OPERATION_END);
}

// Inside this class the name Trace means this method, hence the leading :: on the utility class.
void DOOperation::Trace(std::uint32_t ulEvent) const {
  ::Trace* pTrace = ::Trace::GetInstance();
  const char* szEvent = GetEventText(ulEvent);
  switch (GetType()) {
    case OPERATION_MASTER_ID_CHANGE:
      pTrace->Output(TRACE_OPERATIONS, "MasterIDChange: %s (Master of DO %x changes from %x to %x)", szEvent,
                     m_dohDO.GetValue(), m_ulFirst, m_ulSecond);
      break;
    case OPERATION_ROLE_CHANGE:
      pTrace->Output(TRACE_OPERATIONS, "RoleChange: %s (%s of DO %x)", szEvent, IsPromotion() ? "Promotion" : "Demotion",
                     m_dohDO.GetValue());
      break;
    case OPERATION_ADD_TO_STORE:
      pTrace->Output(TRACE_OPERATIONS, "AddToStore: %s (%s of DO %x)", szEvent,
                     IsMaster() ? "DuplicationMaster" : "Duplica", m_dohDO.GetValue());
      break;
    case OPERATION_FAULT_RECOVERY:
      pTrace->Output(TRACE_OPERATIONS, "FaultRecovery: %s (FaultRecovery of DO %x)", szEvent, m_dohDO.GetValue());
      break;
    default:
      SYSTEMCHECK(false, "false");
  }
}

// Handle and data set are traced as one number, with the data set in the low 8 bits: handle 0x12
// and data set 3 show as 1203.
void RefreshOperation::Trace(std::uint32_t ulEvent) const {
  ::Trace::GetInstance()->Output(TRACE_OPERATIONS, "Refresh: %s (%s of dataset %x)", GetEventText(ulEvent),
                                 m_bInitial ? "Initial refresh" : "Regular refresh",
                                 (m_dohDO.GetValue() << 8) | m_ucDataSet);
}

namespace {

// The control interfaces bound to the store, core first.
std::array<DOCtrlInterface*, 2> BoundInterfaces() {
  DuplicatedObjectStore* pStore = DuplicatedObjectStore::GetInstance();
  // Without a store both entries are null, and the callers skip them.
  if (pStore == nullptr) return {nullptr, nullptr};
  return {pStore->GetCoreDOCtrlInterface(), pStore->GetUserDOCtrlInterface()};
}

}  // namespace

DuplicationSetUpdateOperation::DuplicationSetUpdateOperation() : Operation(OPERATION_DUPLICATION_SET_UPDATE) {
  for (DOCtrlInterface* pInterface : BoundInterfaces())
    if (pInterface != nullptr) pInterface->OperationBegin(OPERATION_DUPLICATION_SET_UPDATE);
  Trace(OPERATION_BEGIN);
}

DuplicationSetUpdateOperation::~DuplicationSetUpdateOperation() {
  // The ends run in reverse order, user before core, so that the two nest. The interfaces are
  // looked up again, not remembered from the constructor.
  const auto apInterfaces = BoundInterfaces();
  for (auto it = apInterfaces.rbegin(); it != apInterfaces.rend(); ++it)
    if (*it != nullptr) (*it)->OperationEnd(OPERATION_DUPLICATION_SET_UPDATE);
  Trace(OPERATION_END);
}

void DuplicationSetUpdateOperation::Trace(std::uint32_t ulEvent) const {
  ::Trace::GetInstance()->Output(TRACE_OPERATIONS, "DuplicationSetUpdate: %s", GetEventText(ulEvent));
}
