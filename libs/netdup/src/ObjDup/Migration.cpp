#include "ObjDup/Migration.h"

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/LoadBalancingActivity.h"
#include "ObjDup/ObjDupProtocol.h"
#include "ObjDup/Operation.h"
#include "ObjDup/WKHandle.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/Message.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

constexpr std::uint32_t PROPERTY_ROLE = 0;
constexpr std::uint32_t ROLE_MASTER = 0, ROLE_DUPLICA = 1;

// This copy's role changes with its master: the class hears before and after, inside a role change.
// False when the store refuses the change of role (the object's role is not the one it leaves): the
// operations end and the master stays as it was.
bool ChangeRole(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, bool bPromotion, std::uint32_t ulNewMaster) {
  const std::uint32_t ulFrom = bPromotion ? ROLE_DUPLICA : ROLE_MASTER, ulTo = bPromotion ? ROLE_MASTER : ROLE_DUPLICA;
  DOOperation oRole(OPERATION_ROLE_CHANGE, pDO->GetHandleRef(), bPromotion ? 1 : 0);
  oRole.Attach(pDO);
  Trace::GetInstance()->Output(TRACE_MIGRATION, bPromotion ? "That's an immigration!  It shall now be a duplication master"
                                                           : "That's an emigration!  It shall now be a duplica");
  pDO->PropertyWillChange(PROPERTY_ROLE, ulFrom, ulTo);
  // The store's role selections follow (an object not in the store has none to change).
  SelectionByProperty* pRoles = oStore.GetDOSBP().GetSelectionByProperty(PROPERTY_ROLE);
  if (pRoles->GetProperty(pDO->GetHandleRef()) != DuplicatedObjectStore::PROPERTY_NONE && !pRoles->ChangeProperty(pDO, ulFrom, ulTo))
    return false;
  pDO->SetMasterStation(ulNewMaster);
  SYSTEMCHECK(bPromotion ? pDO->IsADuplicationMaster() : pDO->IsADuplica(),
                   bPromotion ? "IsADuplicationMaster()" : "IsADuplica()");
  pDO->PropertyHasChanged(PROPERTY_ROLE, ulFrom, ulTo);
  return true;
}

}  // namespace

namespace Migration {

bool ApproveEmigration(DuplicatedObject* pDO, std::uint32_t ulReason) {
  if (ulReason & APPROVED) return true;
  if (ulReason == REASON_LEAVE && WKHandle::IsWellKnown(pDO->GetHandleRef())) return true;
  const DOClass* pClass = DOClassesTable::Find(pDO->GetClassID());
  bool bApproved = false;
  if (pClass != nullptr)
    GuardUserCallback("DuplicatedObject", "ApproveEmigration", true, [&] { bApproved = pClass->ApproveEmigration(pDO, ulReason); });
  return bApproved;
}

bool Emigrate(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, std::uint32_t ulDestination, std::uint32_t ulReason,
              std::uint32_t* pulNewMaster) {
  const DOHandle dohDO = pDO->GetHandleRef();
  Trace* pTrace = Trace::GetInstance();
  const bool bApproved = ApproveEmigration(pDO, ulReason);
  pTrace->Output(TRACE_MIGRATION, "Migration of DO <%u,%u> for reason %u was %s", dohDO.GetClassID(), dohDO.GetObjectID(),
                 ulReason, bApproved ? "approved" : "denied");
  if (!bApproved) return false;
  if (!pDO->IsADuplicationMaster()) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);
    return false;
  }
  const std::uint32_t ulLocal = oStore.GetStationID();
  if (ulDestination == MIGRATE_TO_ANY_LOCATION) {
    for (std::uint32_t ulStation : oStore.GetPeerStations())
      if (ulStation != ulLocal) {
        ulDestination = ulStation;
        break;
      }
  }
  if (ulDestination == MIGRATE_TO_ANY_LOCATION || ulDestination == ulLocal || !oStore.IsPeerConnected(ulDestination)) {
    pTrace->Output(TRACE_MIGRATION, "<%u,%u> cannot emigrate - no available country found", dohDO.GetClassID(),
                   dohDO.GetObjectID());
    SystemError::SetLast(SYSTEMERROR_OBJDUP_CANNOT_EMIGRATE);
    return false;
  }
  pTrace->Output(TRACE_MIGRATION, "Object <%u,%u> is emigrating to %u", dohDO.GetClassID(), dohDO.GetObjectID(), ulDestination);
  if (pulNewMaster != nullptr) *pulNewMaster = ulDestination;
  // Counted before the request goes: the new master's answer can come back before the send returns.
  LoadBalancingActivity* pActivity = LoadBalancingActivity::GetInstance();
  if (pActivity != nullptr) pActivity->MigrationStarted();
  // Set before the request goes: the destination's master change may come back before the send returns.
  pDO->SetEmigratingTo(ulDestination);
  if (!oStore.SendToPeer(*ObjDupProtocol::CreateImmigrationRequestMessage(dohDO, ulLocal), ulDestination)) {
    pDO->SetEmigratingTo(0);
    if (pActivity != nullptr) pActivity->MigrationCancelled();
    SystemError::SetLast(SYSTEMERROR_OBJDUP_CANNOT_EMIGRATE);
    return false;
  }
  return true;
}

bool ChangeMaster(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, std::uint32_t ulOldMaster, std::uint32_t ulNewMaster) {
  const DOHandle dohDO = pDO->GetHandleRef();
  const std::uint32_t ulLocal = oStore.GetStationID();
  // The same news twice (a station that joined announces its own object again once it knows every peer).
  if (pDO->GetMasterStation() == ulNewMaster) return true;
  pDO->SetRecoveredFrom(0);
  pDO->SetEmigratingTo(0);
  DOOperation oChange(OPERATION_MASTER_ID_CHANGE, dohDO, ulOldMaster, ulNewMaster);
  oChange.Attach(pDO);
  Trace::GetInstance()->Output(TRACE_MIGRATION, "Object <%u,%u> is migrating from %u to %u.  Processing request on %u",
                               dohDO.GetClassID(), dohDO.GetObjectID(), ulOldMaster, ulNewMaster, ulLocal);
  // The copy here is demoted when it was the master, whoever the message names as the old one: a
  // station that took an object over after a fault yields it to the station its old master chose.
  const bool bWasMaster = ulOldMaster == ulLocal || pDO->GetMasterStation() == ulLocal;
  if (bWasMaster && ulNewMaster != ulLocal) {
    if (!ChangeRole(oStore, pDO, false, ulNewMaster)) return false;
    if (LoadBalancingActivity* pActivity = LoadBalancingActivity::GetInstance()) pActivity->MigrationCompleted();
  } else if (ulNewMaster == ulLocal && pDO->GetMasterStation() != ulLocal) {
    if (!ChangeRole(oStore, pDO, true, ulNewMaster)) return false;
  } else {
    pDO->SetMasterStation(ulNewMaster);
  }
  return true;
}

bool RecoverMaster(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, std::uint32_t ulGoneStation, std::uint32_t ulNewMaster) {
  if (!ChangeMaster(oStore, pDO, ulGoneStation, ulNewMaster)) return false;
  pDO->SetRecoveredFrom(ulGoneStation);
  return true;
}

bool MaySendImmigrationRequest(DuplicatedObject* pDO, std::uint32_t ulSender, std::uint32_t ulOldMaster) {
  if (ulSender == ulOldMaster) return true;
  Trace::GetInstance()->Output(TRACE_MIGRATION, "Refused an immigration request for %x from %u, in the name of %u",
                               pDO->GetHandleRef().GetValue(), ulSender, ulOldMaster);
  return false;
}

bool MaySendMasterChange(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, std::uint32_t ulSender,
                         std::uint32_t ulOldMaster, std::uint32_t ulNewMaster) {
  const std::uint32_t ulRecorded = pDO->GetMasterStation(), ulLocal = oStore.GetStationID();
  // The same news again changes nothing, whoever repeats it.
  if (ulRecorded == ulNewMaster) return true;
  bool bAllowed = ulSender == ulNewMaster;
  if (bAllowed && ulRecorded == ulLocal && ulOldMaster == ulLocal)
    bAllowed = pDO->GetEmigratingTo() == ulNewMaster;
  else if (bAllowed)
    bAllowed = ulOldMaster != 0 && (ulOldMaster == ulRecorded || ulOldMaster == pDO->GetRecoveredFrom());
  if (bAllowed) return true;
  Trace::GetInstance()->Output(TRACE_MIGRATION, "Refused a master change of %x from %u (%u to %u), whose master is %u",
                               pDO->GetHandleRef().GetValue(), ulSender, ulOldMaster, ulNewMaster, ulRecorded);
  return false;
}

void HandleImmigrationRequest(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, std::uint32_t ulOldMaster) {
  // Only the object's master may hand it over: a request from anyone else would take it from its master.
  if (pDO->GetMasterStation() != ulOldMaster) {
    Trace::GetInstance()->Output(TRACE_MIGRATION, "Refused an immigration of %x from %u, whose master is %u",
                                 pDO->GetHandleRef().GetValue(), ulOldMaster, pDO->GetMasterStation());
    return;
  }
  const std::uint32_t ulLocal = oStore.GetStationID();
  if (!ChangeMaster(oStore, pDO, ulOldMaster, ulLocal)) return;
  AnnounceMasterChange(oStore, pDO, ulOldMaster, ulLocal);
}

void AnnounceMasterChange(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, std::uint32_t ulOldMaster,
                          std::uint32_t ulNewMaster) {
  // Every peer, not the object's duplication space: a station that has just joined may not know every
  // station's object yet, but it has a link to each.
  const auto pMessage = ObjDupProtocol::CreateMasterChangeMessage(pDO->GetHandleRef(), ulOldMaster, ulNewMaster);
  for (std::uint32_t ulStation : oStore.GetPeerStations()) oStore.SendToPeer(*pMessage, ulStation);
}

void HandleMasterChange(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, std::uint32_t ulOldMaster,
                        std::uint32_t ulNewMaster) {
  ChangeMaster(oStore, pDO, ulOldMaster, ulNewMaster);
}

}  // namespace Migration
