#pragma once
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "ObjDup/DOClass.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/WKHandle.h"

// The session's own object: the handle of its root station group, its system state (0 not started,
// 1 running, 2 suspended, 3 terminating) and a user-defined state, mastered by the station that created
// the session and duplicated on every joiner.
inline constexpr std::uint32_t APPLICATION_CLASSID = 3;

struct ApplicationDO {
  enum : std::uint8_t { DATASET_INFO = 1, DATASET_STATE = 2, DATASET_USER_STATE = 3 };
  static constexpr std::uint32_t CLASSID = APPLICATION_CLASSID;
  DuplicatedObject base;
  std::atomic<std::uint32_t> dohRootGroup{0};
  std::atomic<std::uint8_t> ucSystemState{0};
  std::atomic<std::uint32_t> ulUserState{0};
  ApplicationDO() { base.GetHandleRef().SetClassID(APPLICATION_CLASSID); }

  static ApplicationDO* From(DuplicatedObject* pDO) { return reinterpret_cast<ApplicationDO*>(pDO); }
};
// The fuzz build's clang lacks the trait; the g++ builds check it.
#ifdef __cpp_lib_is_pointer_interconvertible
static_assert(std::is_pointer_interconvertible_with_class(&ApplicationDO::base), "ApplicationDO::From needs base first");
#endif

// Its descriptor. A dataset update that reaches a duplica calls the session interface's
// SystemStateUpdate or UserStateUpdate; the values an object arrives with call nothing.
class ApplicationClass : public DOClass {
 public:
  // The session object's handle, the same on every station.
  static WKHandle s_whApplication;

  ApplicationClass() : DOClass(APPLICATION_CLASSID, {"RemoveStation"}) {}
  // Also installs the cluster's query of the session's state: no faults are processed while it terminates.
  DuplicatedObject* CreateInstance() const override;
  void DeleteInstance(DuplicatedObject* pDO) const override { delete ApplicationDO::From(pDO); }
  bool IsAKindOf(std::uint32_t ulClassID) const override {
    return ulClassID == APPLICATION_CLASSID || ulClassID == DuplicatedObject::ROOT_CLASSID;
  }
  std::uint8_t GetNbDataSets() const override { return 3; }
  bool AddDataSetToMessage(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const override;
  void AddAllDataSetsToMessage(DuplicatedObject* pDO, Message& oMessage) const override;
  bool ExtractAllDataSetsFromMessage(DuplicatedObject* pDO, Message& oMessage) const override;
  bool ExtractDataSet(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const override;
  const char* GetDataSetName(std::uint8_t ucIndex) const override;
  // The session outlives the station that created it.
  bool ApproveFaultRecovery(DuplicatedObject*) const override { return true; }
  // A joiner's copy names the root group of the session's duplication space.
  void InitDO(DuplicatedObject* pDO) const override;
  // "RemoveStation" (station object's handle, station ID), run on the session object's master.
  bool DispatchMethodCall(DuplicatedObject* pDO, std::uint32_t ulMethodID, Message& oMessage) const override;

  // The system state as this station last saw it, for the cluster's query.
  static void NoteSystemState(std::uint8_t ucState);
};

// Declares the session's built-in classes in the class table and initialises the session object's
// well-known handle.
void RegisterBuiltInDOClasses();
