#pragma once
#include <cstdint>

class DuplicatedObject;
class DuplicatedObjectStore;

// Moving an object's mastership to another station. The master asks the destination to take the object
// over (an immigration request); the destination becomes master and tells every station (a master
// change); the old master becomes a duplica when that news reaches it, and stays master until then.
namespace Migration {

// Reasons; APPROVED added to a reason means the object is not asked.
enum Reason : std::uint32_t {
  REASON_LEAVE = 0,
  REASON_LOAD_BALANCING = 1,
  REASON_MASTER_CONFLICT = 2,
  REASON_REQUEST = 3,
  APPROVED = 0x10000,
};
// A destination of 0: the first peer station, in station-ID order, that is not this one.
constexpr std::uint32_t MIGRATE_TO_ANY_LOCATION = 0;

// Whether the object agrees to leave for this reason: a well-known object always leaves with its station.
bool ApproveEmigration(DuplicatedObject* pDO, std::uint32_t ulReason);
// Sends the immigration request. False when the object refuses (no code), on a duplica
// (SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA), or without a peer to go to (SYSTEMERROR_OBJDUP_CANNOT_EMIGRATE).
// The chosen station goes to *pulNewMaster when given.
bool Emigrate(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, std::uint32_t ulDestination, std::uint32_t ulReason,
              std::uint32_t* pulNewMaster = nullptr);
// Records the new master on this station, with the class told of a demotion or a promotion of this copy.
bool ChangeMaster(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, std::uint32_t ulOldMaster, std::uint32_t ulNewMaster);
// The same for the object of a failed station, which is remembered: a master change that failed station
// started before it went is still accepted.
bool RecoverMaster(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, std::uint32_t ulGoneStation, std::uint32_t ulNewMaster);
// Whether a peer's message may move the object's master: the immigration request comes from the master
// itself; the master change from the new master, naming the master recorded here (or the failed station
// it was recovered from) as the old one, and on the master it replaces only after it asked that station.
// Others are traced and refused.
bool MaySendImmigrationRequest(DuplicatedObject* pDO, std::uint32_t ulSender, std::uint32_t ulOldMaster);
bool MaySendMasterChange(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, std::uint32_t ulSender,
                         std::uint32_t ulOldMaster, std::uint32_t ulNewMaster);

// Tells every peer station of the new master.
void AnnounceMasterChange(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, std::uint32_t ulOldMaster,
                          std::uint32_t ulNewMaster);

// What the store does with the two messages.
void HandleImmigrationRequest(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, std::uint32_t ulOldMaster);
void HandleMasterChange(DuplicatedObjectStore& oStore, DuplicatedObject* pDO, std::uint32_t ulOldMaster,
                        std::uint32_t ulNewMaster);

}  // namespace Migration
