#pragma once
#include <cstdint>
#include <type_traits>

#include "ObjDup/DOClass.h"
#include "ObjDup/DOGroupMembers.h"
#include "ObjDup/DuplicatedObject.h"

// A duplicated list of handles: one dataset, its members, which travels as a change log or in full.
struct DOGroup {
  static constexpr std::uint32_t CLASSID = 4;

  DuplicatedObject base;
  DOGroupMembers members;
  // A change made while this station was not the group's master, to send once it is.
  bool bUpdatePending = false;

  DOGroup() { base.GetHandleRef().SetClassID(CLASSID); }
  static DOGroup* From(DuplicatedObject* pDO) { return reinterpret_cast<DOGroup*>(pDO); }
  // Registers the class in the class table unless it is there.
  static void Declare();
};
// The fuzz build's clang lacks the trait; the g++ builds check it.
#ifdef __cpp_lib_is_pointer_interconvertible
static_assert(std::is_pointer_interconvertible_with_class(&DOGroup::base), "DOGroup::From needs base first");
#endif

class DOGroupClass : public DOClass {
 public:
  // Kinds of group (the session's station group) declare their own class ID.
  explicit DOGroupClass(std::uint32_t ulClassID = DOGroup::CLASSID) : DOClass(ulClassID) {}
  DuplicatedObject* CreateInstance() const override;
  void DeleteInstance(DuplicatedObject* pDO) const override;
  bool IsAKindOf(std::uint32_t ulClassID) const override {
    return ulClassID == DOGroup::CLASSID || ulClassID == DuplicatedObject::ROOT_CLASSID;
  }
  std::uint8_t GetNbDataSets() const override { return 1; }
  bool AddDataSetToMessage(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const override;
  // Discovery carries the members in full, whatever the log holds.
  void AddAllDataSetsToMessage(DuplicatedObject* pDO, Message& oMessage) const override;
  bool ExtractAllDataSetsFromMessage(DuplicatedObject* pDO, Message& oMessage) const override;
  bool ExtractDataSet(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const override;
  const char* GetDataSetName(std::uint8_t ucIndex) const override { return ucIndex == 1 ? "DOGroupMembers" : nullptr; }
  // A promotion of this station sends the changes it logged while it was not the group's master.
  void OperationEnd(DuplicatedObject* pDO, const Operation& oOperation) const override;
};
