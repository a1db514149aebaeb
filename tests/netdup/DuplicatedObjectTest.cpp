/*
 * Checks the base of duplicated objects: handles that pack a class and an object ID, the numbering
 * of methods by name, the table of class descriptors, and the role an object takes from its master
 * and the local station. Updates and calls enter through the object and end in a test car, whose
 * fields and counters show what got through. The table, the numbering and the local station are
 * shared by the whole process, so the fixture resets them around each test, and tests that reach
 * datasets or methods register the car's class first.
 */
#include "ObjDup/DuplicatedObject.h"

#include <gtest/gtest.h>

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DOHandle.h"
#include "ObjDup/MethodIDFactory.h"
#include "ObjDupTestClass.h"
#include "TraceCapture.h"
#include "Utility/Counter.h"
#include "Utility/SystemError.h"

namespace {

using netduptest::TEST_CLASSID;
using netduptest::TestCar;
using netduptest::TestCarClass;

// A fresh class table and method numbering for each test, as after a shut-down.
class ObjDupClasses : public ::testing::Test {
 protected:
  void SetUp() override {
    DOClassesTable::Destroy();
    MethodIDFactory::GetInstance().Reset();
    DuplicatedObject::SetLocalStationID(0);
  }
  // The same reset serves afterwards, so that no class or station ID leaks into tests that do not
  // use this fixture.
  void TearDown() override { SetUp(); }
};

TEST(DOHandle, PacksClassAndObject) {
  // The class takes the upper 10 bits and the object the lower 22: class 7 gives 7 << 22 =
  // 0x01C00000, and object 5 makes it 0x01C00005. The other rows put the largest object ID and the
  // largest class ID next to each other's field to show that neither spills over.
  const struct {
    std::uint32_t ulClass, ulObject, ulValue;
    bool bCore;
  } cases[] = {{7, 5, 0x01C00005, false}, {5, 0x3FFFFF, 0x017FFFFF, true}, {1023, 1, 0xFFC00001, false}};
  for (const auto& c : cases) {
    const DOHandle doh = DOHandle::Make(c.ulClass, c.ulObject);
    EXPECT_EQ(doh.GetValue(), c.ulValue);
    EXPECT_EQ(doh.GetClassID(), c.ulClass);
    EXPECT_EQ(doh.GetObjectID(), c.ulObject);
    EXPECT_EQ(doh.IsCoreDO(), c.bCore);
  }
}

TEST(DOHandle, SettersRefuseWhatDoesNotFitAndKeepTheOtherPart) {
  netduptest::TraceCapture capture;
  DOHandle doh = DOHandle::Make(7, 5);
  doh.SetClassID(9);
  EXPECT_EQ(doh, DOHandle::Make(9, 5));
  doh.SetObjectID(0x123);
  EXPECT_EQ(doh, DOHandle::Make(9, 0x123));
  // Both values are one above the largest that fits. The setters return nothing to check here, so
  // a refusal shows only in the unchanged handle and in the trace, which quotes the failed
  // condition word for word; rewording that condition breaks the checks below.
  doh.SetClassID(1024);
  doh.SetObjectID(0x400000);
  EXPECT_EQ(doh, DOHandle::Make(9, 0x123));
  EXPECT_TRUE(capture.Contains("ulClassID<MAX_NB_CLASSID"));
  EXPECT_TRUE(capture.Contains("(ulObjectID & OBJECTID_MASK)==ulObjectID"));
}

TEST_F(ObjDupClasses, MethodIDsFollowFirstAssignmentAcrossClasses) {
  netduptest::TraceCapture capture;
  MethodIDFactory& f = MethodIDFactory::GetInstance();
  // A first class with a and b, a second with b and c.
  EXPECT_EQ(f.AssignMethodID("a"), 1u);
  EXPECT_EQ(f.AssignMethodID("b"), 2u);
  EXPECT_EQ(f.AssignMethodID("b"), 2u);
  EXPECT_EQ(f.AssignMethodID("c"), 3u);
  EXPECT_EQ(f.GetMethodID("c"), 3u);
  SystemError::ClearLast();
  // A lookup never assigns: an unknown name yields the unassigned ID, an error code and a trace.
  EXPECT_EQ(f.GetMethodID("undeclared"), UNASSIGNED_METHODID);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_CALLBACK_NOT_DEFINED);
  EXPECT_TRUE(capture.Contains("Method undeclared is incorrectly defined"));
  f.Reset();
  EXPECT_EQ(f.AssignMethodID("c"), 1u);
}

TEST_F(ObjDupClasses, DescriptorsTakeTheirMethodIDsInDeclarationOrder) {
  MethodIDFactory::GetInstance().AssignMethodID("Honk");  // declared earlier by another class
  DOClassesTable::Register(TEST_CLASSID, new TestCarClass);
  const DOClass* pClass = DOClassesTable::Get(TEST_CLASSID);
  ASSERT_NE(pClass, nullptr);
  // The car's first method is new and gets 2, while Honk, its second, keeps the 1 it already had.
  // IDs therefore need not ascend within a class.
  EXPECT_EQ(pClass->GetMethodIDs(), (std::vector<std::uint32_t>{2, 1}));
}

TEST_F(ObjDupClasses, TableGrowsByBlocksAndReportsTwiceRegisteredOrUnknownClasses) {
  netduptest::TraceCapture capture;
  DOClassesTable::Register(TEST_CLASSID, new TestCarClass);
  EXPECT_EQ(DOClassesTable::GetCurrentSize(), 128u);
  DOClassesTable::Register(200, new TestCarClass);
  EXPECT_EQ(DOClassesTable::GetCurrentSize(), 256u);
  auto* pSecond = new TestCarClass;
  // Registering a class twice is reported, but the later descriptor still replaces the earlier
  // one.
  DOClassesTable::Register(200, pSecond);
  EXPECT_TRUE(capture.Contains("m_ppTable[ulClassID]==NULL"));
  EXPECT_EQ(DOClassesTable::Get(200), pSecond);
  // 300 lies beyond the 256 entries and 8 is an empty entry within them. Find answers null for
  // both without a trace, which has to be checked before Get, since Get reports the same miss.
  EXPECT_EQ(DOClassesTable::Find(300), nullptr);
  EXPECT_EQ(DOClassesTable::Find(8), nullptr);
  EXPECT_FALSE(capture.Contains("m_ppTable[ulClassID]!=NULL"));
  EXPECT_EQ(DOClassesTable::Get(8), nullptr);
  EXPECT_TRUE(capture.Contains("m_ppTable[ulClassID]!=NULL"));
  // A handle of a registered class knows its kinds; one of an unknown class is of no kind but its own.
  EXPECT_TRUE(DOHandle::Make(TEST_CLASSID, 3).IsAKindOf(DuplicatedObject::ROOT_CLASSID));
  EXPECT_FALSE(DOHandle::Make(9, 3).IsAKindOf(DuplicatedObject::ROOT_CLASSID));
  EXPECT_TRUE(DOHandle::Make(9, 3).IsAKindOf(9));
}

TEST_F(ObjDupClasses, RolesFollowTheMasterAndTheLocalStation) {
  TestCar car;
  SystemError::ClearLast();
  // The car knows its class from construction, but without an object ID it has no valid handle to
  // give.
  EXPECT_EQ(car.base.GetHandle(), INVALID_DOHANDLE);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INVALID_OPERATION);
  car.base.GetHandleRef().SetObjectID(5);
  EXPECT_EQ(car.base.GetHandle(), DOHandle::Make(TEST_CLASSID, 5));

  // Without a master station an object has neither role. With master 3 it is a master both on
  // station 3 and where the local ID is still 0; only a different, nonzero local ID makes it a
  // duplica.
  const struct {
    std::uint32_t ulMaster, ulLocal;
    bool bMaster, bDuplica;
  } cases[] = {{0, 0, false, false}, {0, 3, false, false}, {3, 0, true, false}, {3, 3, true, false}, {3, 4, false, true}};
  for (const auto& c : cases) {
    car.base.SetMasterStation(c.ulMaster);
    DuplicatedObject::SetLocalStationID(c.ulLocal);
    EXPECT_EQ(car.base.IsADuplicationMaster(), c.bMaster) << c.ulMaster << " " << c.ulLocal;
    EXPECT_EQ(car.base.IsADuplica(), c.bDuplica) << c.ulMaster << " " << c.ulLocal;
  }
}

// A duplica asks all its datasets whether they want a refresh, a master one dataset; each the other's
// question is refused with its code, and a dataset that wants none or does not exist answers false.
TEST_F(ObjDupClasses, RefreshQuestionsFollowTheRole) {
  DOClassesTable::Register(TEST_CLASSID, new TestCarClass);
  TestCar car;
  car.base.GetHandleRef().SetObjectID(5);
  car.base.SetMasterStation(3);
  DuplicatedObject::SetLocalStationID(4);
  EXPECT_TRUE(car.base.NeedsRefresh());
  EXPECT_EQ(car.iRefreshQuestions, 1);
  SystemError::ClearLast();
  EXPECT_FALSE(car.base.NeedsRefresh(2));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);

  DuplicatedObject::SetLocalStationID(3);
  SystemError::ClearLast();
  EXPECT_FALSE(car.base.NeedsRefresh());
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_INVALID_ON_MASTER);
  // Neither refused question reached the class: the count still stands at the one put by the
  // duplica.
  EXPECT_EQ(car.iRefreshQuestions, 1);
  // The question counts run on from row to row, so the order matters. Dataset 1 is asked and
  // declines, while 0 and 3 do not exist and are never asked. All three give the same error code,
  // so only the count tells them apart.
  const struct {
    std::uint8_t ucDataSet;
    bool bNeeded;
    int iQuestions;
  } cases[] = {{2, true, 2}, {1, false, 3}, {0, false, 3}, {3, false, 3}};
  for (const auto& c : cases) {
    SystemError::ClearLast();
    EXPECT_EQ(car.base.NeedsRefresh(c.ucDataSet), c.bNeeded) << int(c.ucDataSet);
    EXPECT_EQ(SystemError::GetLast(), c.bNeeded ? 0u : std::uint32_t(SYSTEMERROR_GEN_INVALID_PARAMETER)) << int(c.ucDataSet);
    EXPECT_EQ(car.iRefreshQuestions, c.iQuestions) << int(c.ucDataSet);
  }
}

// Update bodies as they follow the handle: dataset indexes with their fields, up to a byte 0.
TEST_F(ObjDupClasses, UpdatesApplyTheirDataSetsInOrderAndStopAtWhatIsRefused) {
  netduptest::TraceCapture capture;
  DOClassesTable::Register(TEST_CLASSID, new TestCarClass);
  TestCar car;
  Counter cUpdate(0, "Update");

  Message full;
  // Datasets come in whatever order the sender chose, here 2 before 1, and each index read adds
  // one to the counter.
  full.AddUChar(2).AddFloat(4.5f).AddUChar(1).AddLong(10).AddLong(-20).AddUChar(0);
  EXPECT_TRUE(car.base.ProcessUpdateMessage(full, &cUpdate));
  EXPECT_EQ(car.fSpeed, 4.5f);
  EXPECT_EQ(car.alPosition[0], 10);
  EXPECT_EQ(car.alPosition[1], -20);
  EXPECT_EQ(cUpdate.GetValue(), 2u);

  Message empty;
  // A body with no dataset is valid and adds nothing to the counter, which is why it goes from 2
  // to just 4 with the next message.
  empty.AddUChar(0);
  EXPECT_TRUE(car.base.ProcessUpdateMessage(empty, &cUpdate));
  EXPECT_EQ(car.iRefreshes, 2);

  // Index 9 is no dataset: it counts, is reported, and the next byte is read as an index again.
  Message unknown;
  unknown.AddUChar(9).AddUChar(2).AddFloat(1.0f).AddUChar(0);
  // False does not mean that nothing was applied: dataset 2, after the unknown index, still takes
  // effect.
  EXPECT_FALSE(car.base.ProcessUpdateMessage(unknown, &cUpdate));
  EXPECT_EQ(car.fSpeed, 1.0f);
  EXPECT_EQ(cUpdate.GetValue(), 4u);
  EXPECT_TRUE(capture.Contains("Received an update message for an invalid DataSet (9)"));

  // Fields cut short leave the dataset as it was; no closing byte ends the update as refused.
  Message shortFields;
  // Dataset 1 needs two numbers and finds one. The 99 must not reach the position, which keeps the
  // 10 from the first update.
  shortFields.AddUChar(1).AddLong(99);
  EXPECT_FALSE(car.base.ProcessUpdateMessage(shortFields, &cUpdate));
  EXPECT_EQ(car.alPosition[0], 10);
}

TEST_F(ObjDupClasses, CallsRunDeclaredMethodsWithTheirArgumentsOnly) {
  DOClassesTable::Register(TEST_CLASSID, new TestCarClass);
  TestCar car;
  // The name has a number only once the class is registered, so this lookup must come after it.
  const std::uint32_t ulSteer = MethodIDFactory::GetInstance().GetMethodID("Steer");
  Message args;
  // The first argument needs more than 32 bits, so a narrowed value would show. Eight bytes and
  // four make the 12 checked next.
  args.AddInt64(-(std::int64_t(1) << 40)).AddLong(3);
  EXPECT_EQ(args.GetPayloadSize(), 12u);
  EXPECT_TRUE(car.base.DispatchMethodCall(ulSteer, args));
  EXPECT_EQ(car.llLastSteer, -(std::int64_t(1) << 40));
  EXPECT_EQ(car.lLastGear, 3);

  Message shortArgs;
  shortArgs.AddInt64(1);
  // The second argument is missing, and the call is refused before the method runs.
  EXPECT_FALSE(car.base.DispatchMethodCall(ulSteer, shortArgs));
  Message none;
  EXPECT_FALSE(car.base.DispatchMethodCall(UNASSIGNED_METHODID, none));
  EXPECT_FALSE(car.base.DispatchMethodCall(77, none));
  // Only the complete call was counted; the short one and the two with unknown IDs never reached a
  // method.
  EXPECT_EQ(car.iCalls, 1);
}

}  // namespace
