/*
 * Feeds a DuplicatedObjectStore the messages a peer would send and checks what becomes of its
 * objects. A message built by ObjDupProtocol goes through Receive into the store's HandleMessage;
 * the outcome is read back through Find, the object and refusal counts, and the selections that
 * index objects by role and deletion mark. The local station is 9 and the objects come from
 * station 4, so they start as duplicas. Classes, method IDs and the station ID are process-wide,
 * so the fixture sets them up before a test and clears them after it.
 */
#include "ObjDup/DuplicatedObjectStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DOGroup.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/MethodIDFactory.h"
#include "ObjDup/Migration.h"
#include "ObjDup/SelectionFilter.h"
#include "ObjDup/UserCallback.h"
#include "ObjDupTestClass.h"
#include "TraceCapture.h"
#include "Utility/SystemError.h"

namespace {

using netduptest::TEST_CLASSID;
using netduptest::TestCar;

// A store on station 9 fed messages as its update channel would hand them over; no network.
class ObjectStore : public ::testing::Test {
 protected:
  // The store is a member with an initializer, so it already exists when this runs, before the
  // class and the station ID are set. The table and the method IDs are emptied first in case an
  // earlier test in the process left entries.
  void SetUp() override {
    DOClassesTable::Destroy();
    MethodIDFactory::GetInstance().Reset();
    DOClassesTable::Register(TEST_CLASSID, new netduptest::TestCarClass);
    DuplicatedObject::SetLocalStationID(9);
  }
  void TearDown() override {
    // The store goes first, while the class that can delete its cars is still registered.
    m_pStore.reset();
    DOClassesTable::Destroy();
    MethodIDFactory::GetInstance().Reset();
    DuplicatedObject::SetLocalStationID(0);
  }
  void Receive(std::unique_ptr<Message> pMessage) {
    AssembledMessage oMessage;
    oMessage.pMessage = std::move(pMessage);
    m_pStore->HandleMessage(oMessage);
  }
  // A duplica of a car mastered by station 4, with position (x, y) and speed 1.5.
  void Discover(DOHandle doh, std::int32_t lX, std::int32_t lY) {
    // The body carries the datasets in the order ExtractAllDataSetsFromMessage reads them, without
    // index bytes: two integers, then the float.
    auto p = ObjDupProtocol::CreateDiscoveryMessage(doh, 4);
    p->AddLong(lX).AddLong(lY).AddFloat(1.5f);
    Receive(std::move(p));
  }
  TestCar* Find(DOHandle doh) {
    DuplicatedObject* pDO = m_pStore->FindAndRef(doh);
    // The reference is given back at once, so the returned pointer holds none: it is good while
    // the store keeps the object, and must not be used after a deletion. A missing handle gives
    // null, without a Release.
    if (pDO != nullptr) m_pStore->Release(doh);
    return pDO != nullptr ? TestCar::From(pDO) : nullptr;
  }
  std::uint32_t Refused() { return m_pStore->GetProtocol().GetRefusedCounter().GetValue(); }

  std::unique_ptr<DuplicatedObjectStore> m_pStore = std::make_unique<DuplicatedObjectStore>();
  const DOHandle m_doh = DOHandle::Make(TEST_CLASSID, 300);
};

TEST_F(ObjectStore, DiscoveryMakesOneDuplicaWithTheMastersFieldsAndUpdatesReachIt) {
  Discover(m_doh, 3, 4);
  // Same handle again: the first duplica stays and this body is ignored, so x below is 3 and not
  // 7, and one discovery is counted.
  Discover(m_doh, 7, 7);
  ASSERT_NE(Find(m_doh), nullptr);
  EXPECT_EQ(m_pStore->GetNbDOs(), 1u);
  EXPECT_EQ(m_pStore->GetProtocol().GetDiscoveryCounter().GetValue(), 1u);
  EXPECT_EQ(Find(m_doh)->alPosition[0], 3);
  EXPECT_TRUE(Find(m_doh)->base.IsADuplica());

  // One update can carry several datasets, each behind its index, and a 0 ends the list. Here:
  // index 2 from the builder, 8.0, index 1, 5 and 6, then 0. The datasets need not come in index
  // order.
  auto pUpdate = ObjDupProtocol::CreateUpdateMessage(m_doh, 2);
  pUpdate->AddFloat(8.0f).AddUChar(1).AddLong(5).AddLong(6).AddUChar(0);
  Receive(std::move(pUpdate));
  EXPECT_EQ(Find(m_doh)->fSpeed, 8.0f);
  EXPECT_EQ(Find(m_doh)->alPosition[1], 6);

  // Its master is elsewhere: this station may neither update nor delete it, and no peer reaches a master
  // that has no update link.
  SystemError::ClearLast();
  EXPECT_FALSE(m_pStore->Update(&Find(m_doh)->base));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);
  EXPECT_FALSE(m_pStore->Delete(&Find(m_doh)->base));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);
  auto pCall = m_pStore->CreateMethodCallMessage(&Find(m_doh)->base, 1);
  EXPECT_FALSE(m_pStore->SendMethodCall(&Find(m_doh)->base, *pCall, false));

  Receive(ObjDupProtocol::CreateDeleteMessage(m_doh));
  EXPECT_EQ(Find(m_doh), nullptr);
  EXPECT_EQ(m_pStore->GetNbDOs(), 0u);
}

// A master change whose change of role the store refuses (the object's role is not the one it would
// leave) keeps the master as it was.
TEST_F(ObjectStore, ARefusedChangeOfRoleKeepsTheMaster) {
  netduptest::TraceCapture capture;
  Discover(m_doh, 1, 2);
  DuplicatedObject* pDO = &Find(m_doh)->base;
  // Recorded as a master already, though its master is station 4: a promotion finds no duplica to promote.
  ASSERT_TRUE(m_pStore->GetDOSBP()
                  .GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)
                  ->ChangeProperty(pDO, DuplicatedObjectStore::ROLE_DUPLICA, DuplicatedObjectStore::ROLE_MASTER));
  // Moving mastery from 4 to 9 makes this station the master, which needs a change of role from
  // duplica to master. The role already reads master, so that change is refused and the master
  // station must still be 4.
  EXPECT_FALSE(Migration::ChangeMaster(*m_pStore, pDO, 4, 9));
  EXPECT_EQ(pDO->GetMasterStation(), 4u);
  // A duplica is promoted: its role and its master change together.
  ASSERT_TRUE(m_pStore->GetDOSBP()
                  .GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)
                  ->ChangeProperty(pDO, DuplicatedObjectStore::ROLE_MASTER, DuplicatedObjectStore::ROLE_DUPLICA));
  EXPECT_TRUE(Migration::ChangeMaster(*m_pStore, pDO, 4, 9));
  EXPECT_EQ(pDO->GetMasterStation(), 9u);
  EXPECT_EQ(m_pStore->GetDOSBP().GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)->GetProperty(m_doh),
            DuplicatedObjectStore::ROLE_MASTER);
}

// The store gives a stored object its first value of a property once, and moves it only from the value it
// has.
TEST_F(ObjectStore, PropertiesAreAddedOnceAndMovedOnlyFromTheValueAnObjectHas) {
  constexpr std::uint32_t MARK = DuplicatedObjectStore::PROPERTY_DELETION, ROLE = DuplicatedObjectStore::PROPERTY_ROLE;
  Discover(m_doh, 1, 2);
  DuplicatedObject* pDO = &Find(m_doh)->base;
  SelectionByProperty* pMarks = m_pStore->GetDOSBP().GetSelectionByProperty(MARK);
  // Discovery gave the car no deletion mark, so this first value is accepted; it also makes the
  // object itself report that it is marked.
  EXPECT_TRUE(m_pStore->AddProperty(pDO, MARK, DuplicatedObjectStore::DELETE_LOCALLY));
  EXPECT_EQ(pMarks->GetProperty(m_doh), std::uint32_t(DuplicatedObjectStore::DELETE_LOCALLY));
  EXPECT_TRUE(pDO->IsMarkedForDeletion());
  // PROPERTY_UNKNOWN as the old value matches what the object has: it holds DELETE_LOCALLY here
  // and still moves.
  EXPECT_TRUE(m_pStore->ChangeProperty(pDO, MARK, DuplicatedObjectStore::PROPERTY_UNKNOWN, DuplicatedObjectStore::DELETE_EVERYWHERE));
  EXPECT_EQ(pMarks->GetProperty(m_doh), std::uint32_t(DuplicatedObjectStore::DELETE_EVERYWHERE));
  EXPECT_TRUE(m_pStore->ChangeProperty(pDO, MARK, DuplicatedObjectStore::DELETE_EVERYWHERE, DuplicatedObjectStore::DELETE_EVERYWHERE));

  TestCar oUnstored;
  oUnstored.base.GetHandleRef().SetObjectID(301);
  // The mark stands at DELETE_EVERYWHERE when these run, so a move that names DELETE_LOCALLY as
  // the old value fails. For the unstored car even PROPERTY_UNKNOWN does not help: the object
  // itself is not found.
  const struct {
    const char* szName;
    std::function<bool()> fCall;
    std::uint32_t ulCode;
  } refusals[] = {
      {"a second first value", [&] { return m_pStore->AddProperty(pDO, MARK, DuplicatedObjectStore::DELETE_LOCALLY); },
       SYSTEMERROR_OBJDUP_INVALID_PROPERTY_TRANSITION},
      {"a move from a value it does not have",
       [&] { return m_pStore->ChangeProperty(pDO, MARK, DuplicatedObjectStore::DELETE_LOCALLY, DuplicatedObjectStore::DELETE_LOCALLY); },
       SYSTEMERROR_OBJDUP_INVALID_PROPERTY_TRANSITION},
      {"a first value of a property the store does not keep", [&] { return m_pStore->AddProperty(pDO, 2, 0); },
       SYSTEMERROR_GEN_INVALID_PARAMETER},
      {"a move of a property the store does not keep",
       [&] { return m_pStore->ChangeProperty(pDO, 2, DuplicatedObjectStore::PROPERTY_UNKNOWN, 0); }, SYSTEMERROR_GEN_INVALID_PARAMETER},
      {"a first value of an object not stored", [&] { return m_pStore->AddProperty(&oUnstored.base, MARK, 0); },
       SYSTEMERROR_GEN_ITEM_NOT_FOUND},
      {"a move of an object not stored",
       [&] { return m_pStore->ChangeProperty(&oUnstored.base, ROLE, DuplicatedObjectStore::PROPERTY_UNKNOWN, 0); },
       SYSTEMERROR_GEN_ITEM_NOT_FOUND},
  };
  for (const auto& r : refusals) {
    netduptest::TraceCapture capture;
    SystemError::ClearLast();
    EXPECT_FALSE(r.fCall()) << r.szName;
    EXPECT_EQ(SystemError::GetLast(), r.ulCode) << r.szName;
  }
  // Nothing moved.
  EXPECT_EQ(pMarks->GetProperty(m_doh), std::uint32_t(DuplicatedObjectStore::DELETE_EVERYWHERE));
  EXPECT_EQ(m_pStore->GetDOSBP().GetSelectionByProperty(ROLE)->GetProperty(m_doh), std::uint32_t(DuplicatedObjectStore::ROLE_DUPLICA));
  EXPECT_EQ(m_pStore->GetDOSBP().GetSelectionByProperty(ROLE)->GetProperty(oUnstored.base.GetHandleRef()),
            DuplicatedObjectStore::PROPERTY_NONE);
}

// What a peer sends that does not hold is refused and counted; nothing is made, run or dereferenced.
TEST_F(ObjectStore, UnknownHandlesShortBodiesAndUndeclaredMethodsAreRefused) {
  netduptest::TraceCapture capture;
  Discover(m_doh, 1, 2);
  const std::uint32_t ulSteer = MethodIDFactory::GetInstance().GetMethodID("Steer");
  // ulRefused is how far the refusal count must rise. Bodies cut short, an undeclared class or
  // method and an object ID of 0 count 1; messages for a handle the store does not know are
  // dropped without counting, so they give 0.
  const struct {
    const char* szName;
    std::function<std::unique_ptr<Message>()> fBuild;
    std::uint32_t ulRefused;
  } cases[] = {
      {"discovery of an undeclared class", [] {
         auto p = ObjDupProtocol::CreateDiscoveryMessage(DOHandle::Make(40, 1), 4);
         p->AddLong(1).AddLong(1).AddFloat(1);
         return p;
       }, 1},
      {"discovery cut short", [] {
         auto p = ObjDupProtocol::CreateDiscoveryMessage(DOHandle::Make(TEST_CLASSID, 301), 4);
         // One of the two position integers and no speed: extraction fails, and no car may remain
         // in the store.
         p->AddLong(1);
         return p;
       }, 1},
      {"discovery without object ID", [] { return ObjDupProtocol::CreateDiscoveryMessage(DOHandle::Make(TEST_CLASSID, 0), 4); }, 1},
      {"update of an unknown handle", [] {
         auto p = ObjDupProtocol::CreateUpdateMessage(DOHandle::Make(TEST_CLASSID, 999), 1);
         p->AddLong(1).AddLong(1).AddUChar(0);
         return p;
       }, 0},
      {"call of an unknown handle", [&] { return ObjDupProtocol::CreateActionMessage(DOHandle::Make(TEST_CLASSID, 999), ulSteer); }, 0},
      {"call of an undeclared method", [&] { return ObjDupProtocol::CreateActionMessage(m_doh, 77); }, 1},
      {"call with its arguments cut short", [&] {
         auto p = ObjDupProtocol::CreateActionMessage(m_doh, ulSteer);
         // Steer reads a 64-bit integer and then a 32-bit one. With the second missing,
         // DispatchMethodCall returns false before it stores anything or counts the call.
         p->AddInt64(1);
         return p;
       }, 1},
      {"deletion of an unknown handle", [] { return ObjDupProtocol::CreateDeleteMessage(DOHandle::Make(TEST_CLASSID, 999)); }, 0},
  };
  for (const auto& c : cases) {
    // The count runs on from case to case, so the rise is measured and not the total.
    const std::uint32_t ulBefore = Refused();
    Receive(c.fBuild());
    EXPECT_EQ(Refused() - ulBefore, c.ulRefused) << c.szName;
    EXPECT_EQ(m_pStore->GetNbDOs(), 1u) << c.szName;
  }
  EXPECT_EQ(Find(m_doh)->iCalls, 0);
  EXPECT_EQ(Find(m_doh)->alPosition[0], 1);
}

// A group mastered elsewhere: discovered in full, then kept equal by its change logs.
TEST_F(ObjectStore, GroupDuplicasFollowTheirMastersMembers) {
  DOGroup::Declare();
  const DOClass* pClass = DOClassesTable::Get(DOGroup::CLASSID);
  // Plays the group on station 4 and is never stored here. It lives through the test because the
  // later updates are written from the changes made to its members.
  DOGroup master;
  const DOHandle dohGroup = DOHandle::Make(DOGroup::CLASSID, 500);
  master.base.GetHandleRef() = dohGroup;
  for (std::uint32_t ul : {30u, 10u, 20u, 40u}) master.members.Add(ul);
  auto pDiscovery = ObjDupProtocol::CreateDiscoveryMessage(dohGroup, 4);
  pClass->AddAllDataSetsToMessage(&master.base, *pDiscovery);
  Receive(std::move(pDiscovery));
  // Copies the members while the reference is held, then releases it. EXPECT is used because a
  // failing ASSERT returns without a value, which a lambda returning a vector cannot do.
  const auto Members = [&] {
    DuplicatedObject* pDO = m_pStore->FindAndRef(dohGroup);
    EXPECT_NE(pDO, nullptr);
    std::vector<DOHandle> v = pDO != nullptr ? DOGroup::From(pDO)->members.GetMembers() : std::vector<DOHandle>{};
    if (pDO != nullptr) m_pStore->Release(dohGroup);
    return v;
  };
  EXPECT_EQ(Members(), master.members.GetMembers());

  const auto SendUpdate = [&] {
    auto pUpdate = ObjDupProtocol::CreateUpdateMessage(dohGroup, 1);
    ASSERT_TRUE(pClass->AddDataSetToMessage(&master.base, *pUpdate, 1));
    pUpdate->AddUChar(0);
    Receive(std::move(pUpdate));
  };
  for (std::uint32_t ul = 50; ul < 60; ++ul) master.members.Add(ul);
  SendUpdate();  // the forced full write of the discovery makes this one full too
  master.members.Remove(20);
  master.members.Add(25);
  SendUpdate();  // a change log this time
  EXPECT_EQ(Members(), master.members.GetMembers());
  // 4 at discovery, 10 added, 1 removed, 1 added: 14.
  EXPECT_EQ(Members().size(), 14u);
}

// The objects whose handle is one of those given.
class HandlesFilter : public SelectionFilter {
 public:
  explicit HandlesFilter(std::vector<DOHandle> vHandles) : m_vHandles(std::move(vHandles)) {}
  bool AcceptHandle(DOHandle doh) const override {
    return std::find(m_vHandles.begin(), m_vHandles.end(), doh) != m_vHandles.end();
  }

 private:
  std::vector<DOHandle> m_vHandles;
};

// A walk over a selection invokes the callback on exactly the objects the selection and its filter hold, in
// handle order, and stops where its mode says.
TEST_F(ObjectStore, UserCallbacksAreCalledAndIteratedOverASelectionUntilTheirModeStops) {
  constexpr std::uint32_t X = netduptest::TestCarClass::CALLBACK_X;
  // The callback answers x, so in handle order the three cars answer 3, 5 and 5.
  const DOHandle ah[3] = {DOHandle::Make(TEST_CLASSID, 301), DOHandle::Make(TEST_CLASSID, 302), DOHandle::Make(TEST_CLASSID, 303)};
  Discover(ah[0], 3, 0);
  Discover(ah[1], 5, 0);
  Discover(ah[2], 5, 0);
  PtrSelection<DuplicatedObject>& oAll = m_pStore->GetAllDOs();
  PtrSelection<DuplicatedObject>& oMasters = *m_pStore->GetDOSBP()
                                                  .GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)
                                                  ->GetSelection(DuplicatedObjectStore::ROLE_MASTER);
  const auto Callbacks = [&] {
    return std::vector<int>{Find(ah[0])->iCallbacks, Find(ah[1])->iCallbacks, Find(ah[2])->iCallbacks};
  };
  // dohStop is the object whose answer ended the walk, or INVALID_DOHANDLE if none did. With
  // target 5, STOP_ON_EQUAL passes 301 (3), stops at 302 (5) and does not call 303: {1, 1, 0}.
  // INVOKE_ALL goes on past a match, so it has no stop to return. With the filter letting 301 and
  // 303 through, the stop moves to 303.
  const struct {
    std::uint32_t ulMode, ulTarget;
    std::shared_ptr<const SelectionFilter> pFilter;
    DOHandle dohStop;
    std::vector<int> vCalled;  // the callbacks each object ran, from none before
  } walks[] = {
      {UserCallback::STOP_ON_EQUAL, 5, nullptr, ah[1], {1, 1, 0}},
      {UserCallback::STOP_ON_DIFFERENT, 3, nullptr, ah[1], {1, 1, 0}},
      {UserCallback::STOP_ON_DIFFERENT, 5, nullptr, ah[0], {1, 0, 0}},
      {UserCallback::INVOKE_ALL, 5, nullptr, INVALID_DOHANDLE, {1, 1, 1}},
      {UserCallback::STOP_ON_EQUAL, 7, nullptr, INVALID_DOHANDLE, {1, 1, 1}},
      // The filter leaves objects out without invoking them.
      {UserCallback::STOP_ON_EQUAL, 5, std::make_shared<HandlesFilter>(std::vector<DOHandle>{ah[0], ah[2]}), ah[2], {1, 0, 1}},
      {UserCallback::INVOKE_ALL, 0, std::make_shared<ConstantFilter>(false), INVALID_DOHANDLE, {0, 0, 0}},
  };
  for (const auto& w : walks) {
    const std::vector<int> vBefore = Callbacks();
    EXPECT_EQ(UserCallback::Iterate(*m_pStore, oAll, X, 0, w.ulMode, w.ulTarget, w.pFilter), w.dohStop) << w.ulMode << " " << w.ulTarget;
    std::vector<int> vCalled = Callbacks();
    for (std::size_t i = 0; i < vCalled.size(); ++i) vCalled[i] -= vBefore[i];
    EXPECT_EQ(vCalled, w.vCalled) << w.ulMode << " " << w.ulTarget;
  }
  // The station masters none of them: the walk over its masters reaches none.
  const std::vector<int> vBefore = Callbacks();
  // Target 3 is what 301 would answer, so a walk that strayed outside the selection would stop
  // there.
  EXPECT_EQ(UserCallback::Iterate(*m_pStore, oMasters, X, 0, UserCallback::STOP_ON_EQUAL, 3), INVALID_DOHANDLE);
  EXPECT_EQ(Callbacks(), vBefore);
  // Returns the callback's answer, x of 301, and is the one invocation that the later counts of
  // vBefore[0] + 1 allow for.
  EXPECT_EQ(UserCallback::Call(*m_pStore, oAll, ah[0], X, 0), 3u);

  // Call reports failure as -1, which a callback could also answer; the cause is in SystemError. A
  // car counts as not found if it is missing from the store or the selection, or left out by the
  // filter.
  const struct {
    PtrSelection<DuplicatedObject>* pSelection;
    DOHandle doh;
    std::uint32_t ulID;
    std::shared_ptr<const SelectionFilter> pFilter;
    std::uint32_t ulCode;
  } failures[] = {{&oAll, DOHandle::Make(TEST_CLASSID, 999), X, nullptr, SYSTEMERROR_OBJDUP_DO_NOT_FOUND},
                  {&oMasters, ah[0], X, nullptr, SYSTEMERROR_OBJDUP_DO_NOT_FOUND},
                  {&oAll, ah[0], X, std::make_shared<HandlesFilter>(std::vector<DOHandle>{ah[1]}), SYSTEMERROR_OBJDUP_DO_NOT_FOUND},
                  {&oAll, ah[0], 6, nullptr, SYSTEMERROR_OBJDUP_CALLBACK_NOT_DEFINED}};
  for (const auto& f : failures) {
    SystemError::ClearLast();
    EXPECT_EQ(UserCallback::Call(*m_pStore, *f.pSelection, f.doh, f.ulID, 0, f.pFilter), std::uint32_t(-1));
    EXPECT_EQ(SystemError::GetLast(), f.ulCode);
  }
  // TestCarClass counts an invocation before it looks at the ID, so these totals also show that ID
  // 6 was turned down without being invoked.
  EXPECT_EQ(Callbacks(), (std::vector<int>{vBefore[0] + 1, vBefore[1], vBefore[2]}));
  SystemError::ClearLast();
  // Mode 3 is not accepted. The result alone looks like a walk that ended without a stop; the
  // error code tells the two apart, and no object is invoked.
  EXPECT_EQ(UserCallback::Iterate(*m_pStore, oAll, X, 0, 3, 0), INVALID_DOHANDLE);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_INVALID_PARAMETER);
  EXPECT_EQ(Callbacks(), (std::vector<int>{vBefore[0] + 1, vBefore[1], vBefore[2]}));
}

TEST_F(ObjectStore, MessagesAreDroppedOnceTheStoreLeaves) {
  // The discovery that follows is complete and would make a car in a store that is staying; after
  // this call it makes none.
  m_pStore->PrepareToLeave();
  Discover(m_doh, 1, 2);
  EXPECT_EQ(m_pStore->GetNbDOs(), 0u);
}

}  // namespace
