/*
 * Checks the registration of single instances by type, the one context that exists, and the list
 * of pseudo-global variables. A control interface registers itself when constructed and leaves its
 * slot when destroyed, so the lifetimes of the objects in each test decide what a lookup finds.
 * Refused calls are checked through the last system error.
 */
#include <gtest/gtest.h>

#include "Utility/ControlInterface.h"
#include "Utility/InstanceTable.h"
#include "Utility/PseudoGlobalVariable.h"
#include "Utility/SystemError.h"

namespace {

struct Singleton : ControlInterface {
  Singleton() : ControlInterface(INSTANCE_APPLICATION_CTRL_INTERFACE) { SetAssociatedObject(this); }
};

TEST(ControlInterface, OneSingletonPerTypeFoundByType) {
  auto* pFirst = new Singleton();
  EXPECT_TRUE(pFirst->IsValidInstance());
  EXPECT_EQ(ControlInterface::GetInstance(INSTANCE_APPLICATION_CTRL_INTERFACE), pFirst);
  {
    // The slot is already taken, so this object is constructed but stays unregistered and reports
    // itself invalid.
    Singleton oSecond;
    EXPECT_FALSE(oSecond.IsValidInstance());
    EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_MULTIPLE_INSTANCES);
    EXPECT_EQ(ControlInterface::GetInstance(INSTANCE_APPLICATION_CTRL_INTERFACE), pFirst);
  }
  // The invalid one's end leaves the first registered.
  EXPECT_EQ(ControlInterface::GetInstance(INSTANCE_APPLICATION_CTRL_INTERFACE), pFirst);
  EXPECT_EQ(InstanceTable::FindContext(pFirst, INSTANCE_APPLICATION_CTRL_INTERFACE), DEFAULT_CONTEXT);
  delete pFirst;
  EXPECT_EQ(ControlInterface::GetInstance(INSTANCE_APPLICATION_CTRL_INTERFACE), nullptr);
  // The slot was emptied by the delete, so a new instance can take it.
  Singleton oThird;
  EXPECT_TRUE(oThird.IsValidInstance());
}

TEST(InstanceTable, RefusesSlotsAndContextsThatDoNotExist) {
  InstantiationContext oContext;
  SystemError::ClearLast();
  EXPECT_EQ(oContext.GetInstance(8), nullptr);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND);
  EXPECT_FALSE(InstanceTable::Register(nullptr, INSTANCE_CLUSTER_CLOCK, 3));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_NOT_INITIALIZED);
  Singleton oOne;
  // The object is registered under the application type, so a search under another type does not
  // find it.
  EXPECT_EQ(InstanceTable::FindContext(&oOne, INSTANCE_CLUSTER_CLOCK), INVALID_CONTEXT);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_ITEM_NOT_FOUND);
}

TEST(Contexts, OnlyTheDefaultContextExists) {
  EXPECT_EQ(GetCurrentContext(), DEFAULT_CONTEXT);
  EXPECT_FALSE(AreContextsEnabled());
  EXPECT_FALSE(SetCurrentContext(1));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INVALID_OPERATION);
}

TEST(PseudoGlobalVariable, HoldsItsValueAndIsListed) {
  // Counts and indexes are compared with this start value, since other variables may already be
  // listed. With 2 listed before, oCount gets index 2, oOther index 3, and the count becomes 4.
  const std::uint32_t uiBefore = PseudoGlobalVariableList::GetNbOfVariables();
  {
    PseudoGlobalVariable<int> oCount(3);
    PseudoGlobalVariable<int> oOther;
    EXPECT_EQ(oCount.Get(), 3);
    oCount.Set(5);
    EXPECT_EQ(oCount.Get(), 5);
    EXPECT_EQ(PseudoGlobalVariableList::GetNbOfVariables(), uiBefore + 2);
    EXPECT_EQ(PseudoGlobalVariableList::IndexOf(&oOther), uiBefore + 1);
    EXPECT_EQ(PseudoGlobalVariableList::GetVariable(uiBefore), &oCount);
  }
  EXPECT_EQ(PseudoGlobalVariableList::GetNbOfVariables(), uiBefore);
  PseudoGlobalVariable<int> oUnlisted;
  // 0xFFFF is the answer for a pointer that is not in the list.
  EXPECT_EQ(PseudoGlobalVariableList::IndexOf(nullptr), 0xFFFFu);
}

}  // namespace
