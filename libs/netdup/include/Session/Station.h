#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "ObjDup/DOClass.h"
#include "ObjDup/DOGroup.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicationSpace.h"
#include "ObjDup/StationLink.h"

class DuplicatedObjectStore;
class Operation;

inline constexpr std::uint32_t STATION_CLASSID = 2;
inline constexpr std::uint32_t STATION_GROUP_CLASSID = 5;

// One station of the session as every station sees it: the station ID it stands for. The session's
// creator makes one for each station and hands it to that station, which masters it from then on. It is
// also the address of its station: the duplication space of the session reaches a station through it.
struct StationDO {
  // The link looks the station's peer up at each use, so a peer that goes away leaves nothing behind.
  class Link final : public StationLink {
   public:
    explicit Link(StationDO& oStation) : m_oStation(oStation) {}
    std::uint32_t GetStationID() override { return m_oStation.ulStationID; }
    bool IsConnected() override;
    bool SendMessage(const Message& oMessage, bool bReliable) override;

   private:
    StationDO& m_oStation;
  };

  static constexpr std::uint32_t CLASSID = STATION_CLASSID;
  DuplicatedObject base;
  std::atomic<std::uint32_t> ulStationID{0};
  std::atomic<bool> bLeaving{false};
  // The station whose fault is being recovered, from the recovery's start to its end.
  std::atomic<std::uint32_t> ulFailedStation{0};
  // Apart from the object: a class with a virtual table would make the object's cast from its base invalid.
  std::unique_ptr<Link> pLink = std::make_unique<Link>(*this);

  StationDO() { base.GetHandleRef().SetClassID(STATION_CLASSID); }
  static StationDO* From(DuplicatedObject* pDO) { return reinterpret_cast<StationDO*>(pDO); }

  // The station goes: it leaves the session's root group and the object is deleted everywhere.
  void Leave(bool bOnFault, std::uint32_t ulStation);
};
// The fuzz build's clang lacks the trait; the g++ builds check it.
#ifdef __cpp_lib_is_pointer_interconvertible
static_assert(std::is_pointer_interconvertible_with_class(&StationDO::base), "StationDO::From needs base first");
#endif

class StationClass : public DOClass {
 public:
  StationClass() : DOClass(STATION_CLASSID) {}
  DuplicatedObject* CreateInstance() const override { return &(new StationDO)->base; }
  void DeleteInstance(DuplicatedObject* pDO) const override;
  bool IsAKindOf(std::uint32_t ulClassID) const override {
    return ulClassID == STATION_CLASSID || ulClassID == DuplicatedObject::ROOT_CLASSID;
  }
  std::uint8_t GetNbDataSets() const override { return 1; }
  bool AddDataSetToMessage(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const override;
  void AddAllDataSetsToMessage(DuplicatedObject* pDO, Message& oMessage) const override;
  bool ExtractAllDataSetsFromMessage(DuplicatedObject* pDO, Message& oMessage) const override;
  const char* GetDataSetName(std::uint8_t ucIndex) const override { return ucIndex == 1 ? "StationInfo" : nullptr; }
  bool ExtractDataSet(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const override;
  StationLink* GetStationLink(DuplicatedObject* pDO) const override { return StationDO::From(pDO)->pLink.get(); }
  // A station's object outlives a fault only to be removed by the station that recovers it.
  bool ApproveFaultRecovery(DuplicatedObject*) const override { return true; }
  void OperationBegin(DuplicatedObject* pDO, const Operation& oOperation) const override;
  void OperationEnd(DuplicatedObject* pDO, const Operation& oOperation) const override;
};

// The session's root group: the handles of every station's object, in ascending order. Its members
// change on the update thread while fan-outs read them on others, so they are read and written under
// the group's own lock.
struct StationGroupDO {
  static constexpr std::uint32_t CLASSID = STATION_GROUP_CLASSID;
  DOGroup group;
  std::mutex mutexMembers;

  StationGroupDO() { group.base.GetHandleRef().SetClassID(STATION_GROUP_CLASSID); }
  static StationGroupDO* From(DuplicatedObject* pDO) { return reinterpret_cast<StationGroupDO*>(pDO); }
};
// The fuzz build's clang lacks the trait; the g++ builds check it.
#ifdef __cpp_lib_is_pointer_interconvertible
static_assert(std::is_pointer_interconvertible_with_class(&StationGroupDO::group), "StationGroupDO::From needs group first");
#endif

class StationGroupClass : public DOGroupClass {
 public:
  StationGroupClass() : DOGroupClass(STATION_GROUP_CLASSID) {}
  DuplicatedObject* CreateInstance() const override { return &(new StationGroupDO)->group.base; }
  void DeleteInstance(DuplicatedObject* pDO) const override { delete StationGroupDO::From(pDO); }
  bool IsAKindOf(std::uint32_t ulClassID) const override {
    return ulClassID == STATION_GROUP_CLASSID || DOGroupClass::IsAKindOf(ulClassID);
  }
  bool AddDataSetToMessage(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const override;
  void AddAllDataSetsToMessage(DuplicatedObject* pDO, Message& oMessage) const override;
  bool ExtractAllDataSetsFromMessage(DuplicatedObject* pDO, Message& oMessage) const override;
  bool ExtractDataSet(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const override;
  bool ApproveEmigration(DuplicatedObject*, std::uint32_t) const override { return true; }
  bool ApproveFaultRecovery(DuplicatedObject*) const override { return true; }
  // A change made while this station was not the group's master goes out once it is.
  void OperationEnd(DuplicatedObject* pDO, const Operation& oOperation) const override;
};

// The session's duplication space: the stations whose objects are members of the root group.
class GroupDuplicationSpace : public DuplicationSpace {
 public:
  explicit GroupDuplicationSpace(DuplicatedObjectStore& oStore) : m_oStore(oStore) {}
  // Set once, by the creator as it completes the session and by a joiner as the session object arrives;
  // until then the space has no stations.
  void SetStationGroup(DOHandle dohGroup);
  DOHandle GetStationGroup() const { return m_dohStationGroup.load(); }
  StationIterator* GetStationIterator(DuplicatedObject* pDO) override;
  void ReleaseStationIterator(StationIterator* pIterator) override;

 private:
  DuplicatedObjectStore& m_oStore;
  std::atomic<std::uint32_t> m_dohStationGroup{0};
};

// The session's stations, on the store the session interface is bound to.
namespace Stations {

// While bound: the store the stations' links and the session flows use.
void Bind(DuplicatedObjectStore* pStore);
void Unbind();
DuplicatedObjectStore* GetStore();
// The session's space, registered as space 0 by the facade; null when space 0 is another kind.
GroupDuplicationSpace* GetSpace();

// The handle of this station's own object, 0 until it has one.
DOHandle GetLocalStation();
void SetLocalStation(DOHandle dohStation);

// On the session object's master: the object of a new station, published, added to the root group and
// handed to its station. False when it cannot be handed over.
bool CreateStationFor(std::uint32_t ulStation);
// On the creator: the root group, the space over it, and its own object in the group.
bool CompleteCreation(DuplicatedObject* pApplication);
// On a joiner: waits (up to the limit) until its own object has been handed to it.
bool CompleteJoin(std::uint32_t ulLimitMs);
// Removes a station's object from the root group: here when this station or that one masters the
// session object, else through a call to its master.
void RemoveStation(DOHandle dohStation, std::uint32_t ulStation);
// This station leaves the session by choice.
void LeaveByChoice();
// The handles in the root group, in order (for tests and diagnostics).
std::vector<std::uint32_t> GetRootGroupMembers();

}  // namespace Stations
