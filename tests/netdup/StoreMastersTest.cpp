// What a store does with the masters of its station: its leave (the objects its filter keeps go, the
// masters handed over or deleted everywhere, the duplicas forgotten, and from its start exceptions out of
// the program's callbacks are neither traced nor propagated, on every thread, until the middleware starts
// again), its attempts to make masters emigrate, and the load load balancing counts from them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DOCtrlInterface.h"
#include "ObjDup/DOGroup.h"
#include "ObjDup/DOSelection.h"
#include "ObjDup/GenericSelectionIterator.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/LoadBalancingActivity.h"
#include "ObjDup/MethodIDFactory.h"
#include "ObjDup/Migration.h"
#include "ObjDup/SelectionFilter.h"
#include "ObjDup/WKHandle.h"
#include "ObjDupTestClass.h"
#include "TraceCapture.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/SystemError.h"
#include "Utility/TraceLevels.h"

namespace {

using netduptest::TEST_CLASSID;

// A car whose class throws when asked to let an object leave with its station, and refuses any other
// emigration.
class ThrowingCarClass : public netduptest::TestCarClass {
 public:
  static inline std::atomic<int> s_iAsked{0};
  bool ApproveEmigration(DuplicatedObject*, std::uint32_t ulReason) const override {
    ++s_iAsked;
    if (ulReason == Migration::REASON_LEAVE) throw std::runtime_error("the program's callback failed");
    return false;
  }
};

// A store of station 1, with duplicas of station 4's and masters of its own; no network.
class StoreMasters : public ::testing::Test {
 protected:
  void SetUp() override {
    netduptest::DeclareTestClasses(new ThrowingCarClass);
    DuplicatedObject::SetLocalStationID(1);
    ThrowingCarClass::s_iAsked = 0;
    m_oUser.SetDOS(m_pStore.get());
  }
  void TearDown() override {
    m_pStore.reset();
    netduptest::ForgetTestClasses();
    EnableExceptionTracingAndPropagation();
  }
  void Discover(DOHandle doh) {
    auto p = ObjDupProtocol::CreateDiscoveryMessage(doh, 4);
    if (doh.IsCoreDO()) p->AddUChar(1).AddULong(0);  // an empty group, in full
    else p->AddLong(1).AddLong(2).AddFloat(1.5f);
    AssembledMessage oMessage;
    oMessage.pMessage = std::move(p);
    m_pStore->HandleMessage(oMessage);
  }
  // A duplica of station 4's that becomes this station's master.
  void DiscoverMaster(DOHandle doh) {
    Discover(doh);
    DuplicatedObject* pDO = m_pStore->FindAndRef(doh);
    ASSERT_NE(pDO, nullptr);
    ASSERT_TRUE(Migration::ChangeMaster(*m_pStore, pDO, 4, 1));
    m_pStore->Release(doh);
  }

  std::unique_ptr<DuplicatedObjectStore> m_pStore = std::make_unique<DuplicatedObjectStore>();
  UserDOCtrlInterface m_oUser;
  const DOHandle m_dohDuplica = DOHandle::Make(TEST_CLASSID, 300), m_dohMaster = DOHandle::Make(TEST_CLASSID, 301),
                 m_dohGroup = DOHandle::Make(DOGroup::CLASSID, 302);
};

TEST_F(StoreMasters, OnlyTheObjectsOfItsFilterGoAndWithoutASessionObjectNoClassIsAsked) {
  Discover(m_dohDuplica);
  DiscoverMaster(m_dohMaster);
  Discover(m_dohGroup);
  ASSERT_EQ(m_pStore->GetDOSBP().GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)->GetProperty(m_dohMaster),
            std::uint32_t(DuplicatedObjectStore::ROLE_MASTER));
  m_pStore->PrepareToLeave();

  const UserDOFilter oUserClasses;
  EXPECT_TRUE(m_pStore->Leave(&oUserClasses));
  EXPECT_FALSE(m_pStore->Contains(m_dohDuplica));
  EXPECT_FALSE(m_pStore->Contains(m_dohMaster));
  EXPECT_TRUE(m_pStore->Contains(m_dohGroup));
  // No session object here: the masters are deleted everywhere without asking their class.
  EXPECT_EQ(ThrowingCarClass::s_iAsked, 0);

  const CoreDOFilter oCoreClasses;
  EXPECT_TRUE(m_pStore->Leave(&oCoreClasses));
  EXPECT_EQ(m_pStore->GetNbDOs(), 0u);
}

TEST_F(StoreMasters, AnExceptionOutOfAProgramsCallbackNeitherStopsNorShowsUntilTheMiddlewareStartsAgain) {
  static WKHandle s_whSession;
  s_whSession.Init(TEST_CLASSID);
  DuplicatedObject* pSession = m_oUser.CreateWellKnownDO(s_whSession);
  ASSERT_NE(pSession, nullptr);
  ASSERT_TRUE(m_oUser.PublishDO(pSession));
  m_pStore->SetSessionObject(s_whSession);
  DiscoverMaster(m_dohMaster);
  Discover(m_dohDuplica);

  netduptest::TraceCapture oCapture;
  m_pStore->PrepareToLeave();
  EXPECT_TRUE(m_pStore->Leave());
  // The class was asked about its object and threw: a refusal, deleted everywhere; the leave went on.
  EXPECT_EQ(ThrowingCarClass::s_iAsked, 1);
  EXPECT_EQ(m_pStore->GetNbDOs(), 0u);
  EXPECT_FALSE(oCapture.Contains("SYSTEM EXCEPTION"));

  // Every thread's guarded calls now swallow their exceptions, quietly.
  bool bCompleted = true;
  std::thread([&] {
    bCompleted = GuardUserCallback("DuplicatedObject", "InitDO", false, [] { throw std::runtime_error("late"); });
  }).join();
  EXPECT_FALSE(bCompleted);
  EXPECT_FALSE(oCapture.Contains("SYSTEM EXCEPTION"));
  // The middleware's next start hears of them again.
  EnableExceptionTracingAndPropagation();
  EXPECT_THROW(GuardUserCallback("DuplicatedObject", "InitDO", false, [] { throw std::runtime_error("again"); }), std::runtime_error);
  EXPECT_TRUE(oCapture.Contains("SYSTEM EXCEPTION in context <DuplicatedObject::InitDO>"));
}

// The masters its filter keeps are asked, in handle order, until as many as wanted have gone; refusals
// do not count.
TEST_F(StoreMasters, EmigrationAttemptsAskTheFilteredMastersUntilEnoughHaveGone) {
  DiscoverMaster(m_dohMaster);
  DiscoverMaster(DOHandle::Make(TEST_CLASSID, 305));
  DiscoverMaster(m_dohGroup);
  Discover(m_dohDuplica);
  const UserDOFilter oUserClasses;
  EXPECT_EQ(m_pStore->AttemptEmigrationOnDuplicationMasters(Migration::REASON_LOAD_BALANCING, 0, 0, &oUserClasses), 0u);
  EXPECT_EQ(ThrowingCarClass::s_iAsked, 0);
  EXPECT_EQ(m_pStore->AttemptEmigrationOnDuplicationMasters(Migration::REASON_LOAD_BALANCING, 5, 0, &oUserClasses), 0u);
  // Both user masters, neither the duplica nor the group.
  EXPECT_EQ(ThrowingCarClass::s_iAsked, 2);
  // An emigration approved in advance asks nobody, and with no peer to go to none goes.
  EXPECT_EQ(m_pStore->AttemptEmigrationOnDuplicationMasters(Migration::REASON_LOAD_BALANCING | Migration::APPROVED, 5, 0, nullptr), 0u);
  EXPECT_EQ(ThrowingCarClass::s_iAsked, 2);
  EXPECT_EQ(m_pStore->GetDOSBP()
                .GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)
                ->GetSelection(DuplicatedObjectStore::ROLE_MASTER)
                ->GetSize(),
            3u);
}

// Each property splits the store's objects by its two values; a third property is none.
TEST_F(StoreMasters, EachPropertySplitsTheObjectsByItsValues) {
  Discover(m_dohDuplica);
  DiscoverMaster(m_dohMaster);
  SelectionByProperty* pRole = m_pStore->GetDOSBP().GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE);
  ASSERT_NE(pRole, nullptr);
  EXPECT_EQ(pRole->GetHandles(DuplicatedObjectStore::ROLE_DUPLICA), std::vector<DOHandle>{m_dohDuplica});
  EXPECT_EQ(m_pStore->GetAllDOs().GetKeys(), (std::vector<std::uint32_t>{m_dohDuplica.GetValue(), m_dohMaster.GetValue()}));
  // Each value's selection holds the store's objects of that value, under their handles.
  PtrSelection<DuplicatedObject>* pMasters = pRole->GetSelection(DuplicatedObjectStore::ROLE_MASTER);
  ASSERT_NE(pMasters, nullptr);
  EXPECT_EQ(pMasters->GetKeys(), std::vector<std::uint32_t>{m_dohMaster.GetValue()});
  DuplicatedObject* pMaster = m_pStore->FindAndRef(m_dohMaster);
  EXPECT_EQ(pMasters->Find(m_dohMaster.GetValue()), pMaster);
  m_pStore->Release(m_dohMaster);
  // The same value again moves nothing and succeeds.
  DuplicatedObject* pDO = m_pStore->FindAndRef(m_dohDuplica);
  ASSERT_NE(pDO, nullptr);
  EXPECT_TRUE(pRole->ChangeProperty(pDO, DuplicatedObjectStore::ROLE_DUPLICA, DuplicatedObjectStore::ROLE_DUPLICA));
  // A previous value that does not hold changes nothing.
  SystemError::ClearLast();
  EXPECT_FALSE(pRole->ChangeProperty(pDO, DuplicatedObjectStore::ROLE_MASTER, DuplicatedObjectStore::ROLE_DUPLICA));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_INVALID_PROPERTY_TRANSITION);
  EXPECT_EQ(pRole->GetProperty(m_dohDuplica), std::uint32_t(DuplicatedObjectStore::ROLE_DUPLICA));
  m_pStore->Release(m_dohDuplica);
  // Not marked: in neither selection of the deletion mark.
  SelectionByProperty* pDeletion = m_pStore->GetDOSBP().GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_DELETION);
  ASSERT_NE(pDeletion, nullptr);
  EXPECT_EQ(pDeletion->GetProperty(m_dohMaster), DuplicatedObjectStore::PROPERTY_NONE);
  netduptest::TraceCapture oCapture;
  EXPECT_EQ(m_pStore->GetDOSBP().GetSelectionByProperty(2), nullptr);
  EXPECT_TRUE(oCapture.Contains("false : System check failed (SelectionByProperty.cpp"));
}

// The program's selections walk the objects of their kind only: the user interface's masters are its
// classes' masters, not the group's.
TEST_F(StoreMasters, ASelectionsIteratorWalksItsObjectsOnly) {
  Discover(m_dohDuplica);
  DiscoverMaster(m_dohMaster);
  DiscoverMaster(m_dohGroup);
  for (const auto& [eKind, vWanted] : {std::pair{DOSelection::MASTERS, std::vector<DOHandle>{m_dohMaster}},
                                       std::pair{DOSelection::DUPLICAS, std::vector<DOHandle>{m_dohDuplica}},
                                       std::pair{DOSelection::ALL_DOS, std::vector<DOHandle>{m_dohDuplica, m_dohMaster}}}) {
    std::unique_ptr<GenericSelectionIterator> pIterator = m_oUser.GetSelection(eKind).CreateIterator();
    std::vector<DOHandle> vWalked;
    for (; !pIterator->EndReached(); pIterator->GotoNext()) vWalked.push_back(pIterator->GetCurrent());
    EXPECT_EQ(vWalked, vWanted) << eKind;
  }
}

TEST(Load, ARecordAddsDividesTracesAndTracesEachChangeOfState) {
  netduptest::TraceCapture oCapture(TRACE_LOAD);
  Load oLoad, oOther;
  oLoad.Set(Load::LOADCAT_DUPLICATIONMASTERS, 4);
  oLoad.Add(Load::LOADCAT_DUPLICATIONMASTERS, 2.5);
  oOther.Set(Load::LOADCAT_DUPLICATIONMASTERS, 1.5);
  oLoad.AddLoad(oOther);
  oLoad.DivideBy(2);
  EXPECT_EQ(oLoad.Get(Load::LOADCAT_DUPLICATIONMASTERS), 4.0);
  oLoad.Trace("MyLoad", TRACE_LOAD);
  EXPECT_TRUE(oCapture.Contains("Load <MyLoad>, cat 0 is 4.000000"));
  // A category it does not have: a failed check, nothing read or changed.
  oLoad.Add(1, 7);
  EXPECT_EQ(oLoad.Get(1), 0.0);
  EXPECT_EQ(oCapture.Count("ulCat<LOADARRAY_SIZE : System check failed"), 2u);
  // The desired load is cut to a whole number in the trace; the same state again traces nothing.
  oLoad.SetState(Load::LOADCAT_DUPLICATIONMASTERS, Load::HIGH, 2.9);
  oLoad.SetState(Load::LOADCAT_DUPLICATIONMASTERS, Load::HIGH, 2.9);
  EXPECT_EQ(oLoad.GetState(Load::LOADCAT_DUPLICATIONMASTERS), Load::HIGH);
  EXPECT_EQ(oCapture.Count("Load is high for category 0.  I do too much work! (4/2)"), 1u);
  oLoad.Reset();
  EXPECT_EQ(oLoad.Get(Load::LOADCAT_DUPLICATIONMASTERS), 0.0);
}

// A station alone masters everything: its load is its program's masters, its share all of them.
TEST_F(StoreMasters, ALoadBalancingStepCountsTheProgramsMastersIntoTheStoresLoad) {
  DiscoverMaster(m_dohMaster);
  DiscoverMaster(DOHandle::Make(TEST_CLASSID, 305));
  DiscoverMaster(m_dohGroup);
  netduptest::TraceCapture oCapture(TRACE_LOAD);
  LoadBalancingActivity oActivity;
  oActivity.SetDOS(m_pStore.get());
  oActivity.Step();
  oActivity.Step();
  EXPECT_EQ(m_pStore->GetLoad().Get(Load::LOADCAT_DUPLICATIONMASTERS), 2.0);
  EXPECT_EQ(m_pStore->GetLoad().GetState(Load::LOADCAT_DUPLICATIONMASTERS), Load::FAIR);
  EXPECT_EQ(oCapture.Count("Load is fair for category 0. (2/2)"), 1u);
  EXPECT_TRUE(oCapture.Contains("Load <Desired>, cat 0 is 2.000000"));
}

}  // namespace
