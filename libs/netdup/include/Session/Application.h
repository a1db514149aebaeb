#pragma once
#include <atomic>
#include <cstdint>

#include "ObjDup/DOClass.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/WKHandle.h"

// The session's own object: its system state (0 not started, 1 running, 2 suspended, 3 terminating) and
// a user-defined state, mastered by the station that created the session and duplicated on every joiner.
inline constexpr std::uint32_t APPLICATION_CLASSID = 3;

struct ApplicationDO {
  enum : std::uint8_t { DATASET_STATE = 1, DATASET_USER_STATE = 2 };
  DuplicatedObject base;
  std::atomic<std::uint8_t> ucSystemState{0};
  std::atomic<std::uint32_t> ulUserState{0};
  ApplicationDO() { base.GetHandleRef().SetClassID(APPLICATION_CLASSID); }

  static ApplicationDO* From(DuplicatedObject* pDO) { return reinterpret_cast<ApplicationDO*>(pDO); }
};

// Its descriptor. A dataset update that reaches a duplica calls the session interface's
// SystemStateUpdate or UserStateUpdate; the values an object arrives with call nothing.
class ApplicationClass : public DOClass {
 public:
  // The session object's handle, the same on every station.
  static WKHandle s_whApplication;

  ApplicationClass() : DOClass(APPLICATION_CLASSID) {}
  DuplicatedObject* CreateInstance() const override { return &(new ApplicationDO)->base; }
  void DeleteInstance(DuplicatedObject* pDO) const override { delete ApplicationDO::From(pDO); }
  bool IsAKindOf(std::uint32_t ulClassID) const override {
    return ulClassID == APPLICATION_CLASSID || ulClassID == DuplicatedObject::ROOT_CLASSID;
  }
  std::uint8_t GetNbDataSets() const override { return 2; }
  bool AddDataSetToMessage(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const override;
  void AddAllDataSetsToMessage(DuplicatedObject* pDO, Message& oMessage) const override;
  bool ExtractAllDataSetsFromMessage(DuplicatedObject* pDO, Message& oMessage) const override;
  bool ExtractDataSet(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const override;
  // The session outlives the station that created it.
  bool ApproveFaultRecovery(DuplicatedObject*) const override { return true; }
};

// Declares the session's built-in classes in the class table and initialises the session object's
// well-known handle.
void RegisterBuiltInDOClasses();
