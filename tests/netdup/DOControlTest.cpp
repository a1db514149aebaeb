// Making, publishing, finding and moving objects on one store, fed messages as its update channel would
// hand them over: well-known handles, the control interfaces, references, the callbacks' order, master
// changes and observers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DOCtrlInterface.h"
#include "ObjDup/DOGroup.h"
#include "ObjDup/DORef.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/GenericSelectionIterator.h"
#include "ObjDup/GroupIterator.h"
#include "ObjDup/MethodIDFactory.h"
#include "ObjDup/Operation.h"
#include "ObjDup/UserCallback.h"
#include "ObjDup/WKHandle.h"
#include "ObjDupTestClass.h"
#include "TraceCapture.h"
#include "Utility/SystemError.h"
#include "Utility/TraceLevels.h"

namespace {

using netduptest::TEST_CLASSID;
using netduptest::TestCar;

std::vector<std::string> g_vEvents;

// The test car, telling each callback the middleware makes.
class RecordingCarClass : public netduptest::TestCarClass {
 public:
  void OperationBegin(DuplicatedObject*, const Operation& op) const override { Record("begin", op); }
  void OperationEnd(DuplicatedObject*, const Operation& op) const override { Record("end", op); }
  void InitDO(DuplicatedObject*) const override { g_vEvents.push_back("InitDO"); }
  void PropertyWillChange(DuplicatedObject*, std::uint32_t ulProperty, std::uint32_t ulOld, std::uint32_t ulNew) const override {
    g_vEvents.push_back("will " + std::to_string(ulProperty) + " " + std::to_string(ulOld) + "->" + std::to_string(ulNew));
  }
  void PropertyHasChanged(DuplicatedObject*, std::uint32_t ulProperty, std::uint32_t ulOld, std::uint32_t ulNew) const override {
    g_vEvents.push_back("has " + std::to_string(ulProperty) + " " + std::to_string(ulOld) + "->" + std::to_string(ulNew));
  }
  void DataSetOperationBegin(DuplicatedObject*, std::uint8_t uc, const RefreshOperation& op) const override {
    g_vEvents.push_back(std::string(op.IsInitial() ? "initial " : "regular ") + std::to_string(uc));
  }
  void DataSetOperationEnd(DuplicatedObject*, std::uint8_t uc, const RefreshOperation&) const override {
    g_vEvents.push_back("read " + std::to_string(uc));
  }
  void DataSetRefreshed(DuplicatedObject*, std::uint8_t uc) const override { g_vEvents.push_back("refreshed " + std::to_string(uc)); }
  bool ExtractAllDataSetsFromMessage(DuplicatedObject* pDO, Message& m) const override {
    g_vEvents.push_back("datasets");
    return TestCarClass::ExtractAllDataSetsFromMessage(pDO, m);
  }

 private:
  static void Record(const char* szWhen, const Operation& op) {
    std::string str = std::string(szWhen) + " " + std::to_string(op.GetType());
    if (const auto* pDOOp = dynamic_cast<const DOOperation*>(&op)) str += " " + std::to_string(pDOOp->IsMaster() ? 1 : 0);
    g_vEvents.push_back(str);
  }
};

class RecordingUserInterface : public UserDOCtrlInterface {
 public:
  void DiscoveryEvent(DOHandle doh) override { g_vEvents.push_back("discovered " + std::to_string(doh.GetValue())); }
  void OperationBegin(std::uint32_t ulType) override { g_vEvents.push_back("user begin " + std::to_string(ulType)); }
  void OperationEnd(std::uint32_t ulType) override { g_vEvents.push_back("user end " + std::to_string(ulType)); }
};

class DOControl : public ::testing::Test {
 protected:
  void SetUp() override {
    DOClassesTable::Destroy();
    MethodIDFactory::GetInstance().Reset();
    DOClassesTable::Register(TEST_CLASSID, new RecordingCarClass);
    DOGroup::Declare();
    DuplicatedObject::SetLocalStationID(9);
    g_vEvents.clear();
    m_oUser.SetDOS(m_pStore.get());
  }
  void TearDown() override {
    m_pStore.reset();
    DOClassesTable::Destroy();
    WKHandle::ResetAll();
    DuplicatedObject::SetLocalStationID(0);
  }
  void Receive(std::unique_ptr<Message> pMessage) {
    AssembledMessage oMessage;
    oMessage.pMessage = std::move(pMessage);
    m_pStore->HandleMessage(oMessage);
  }
  void Discover(DOHandle doh, std::uint32_t ulMaster) {
    auto p = ObjDupProtocol::CreateDiscoveryMessage(doh, ulMaster);
    p->AddLong(1).AddLong(2).AddFloat(1.5f);
    Receive(std::move(p));
  }
  std::uint32_t Master(DOHandle doh) {
    DuplicatedObject* pDO = m_pStore->FindAndRef(doh);
    const std::uint32_t ul = pDO != nullptr ? pDO->GetMasterStation() : 0;
    if (pDO != nullptr) m_pStore->Release(doh);
    return ul;
  }

  std::unique_ptr<DuplicatedObjectStore> m_pStore = std::make_unique<DuplicatedObjectStore>();
  RecordingUserInterface m_oUser;
  const DOHandle m_doh = DOHandle::Make(TEST_CLASSID, 300);
};

TEST_F(DOControl, WellKnownHandlesTakeTheFirstIDsAndAreCreatedOncePerStation) {
  static WKHandle s_awk[WKHandle::LAST_OBJECT_ID + 1];
  for (WKHandle& wk : s_awk) wk.Init(TEST_CLASSID);
  EXPECT_EQ(s_awk[0].GetHandle(), DOHandle::Make(TEST_CLASSID, 1));
  EXPECT_EQ(s_awk[WKHandle::LAST_OBJECT_ID - 1].GetHandle(), DOHandle::Make(TEST_CLASSID, 257));
  // The 258th has no ID left.
  EXPECT_EQ(s_awk[WKHandle::LAST_OBJECT_ID].GetHandle().GetObjectID(), 0u);
  EXPECT_TRUE(WKHandle::IsWellKnown(DOHandle::Make(TEST_CLASSID, 5)));
  EXPECT_FALSE(WKHandle::IsWellKnown(m_doh));
  EXPECT_FALSE(WKHandle::AllPresent(*m_pStore));

  // Outside a session only a well-known object may be published; it is mastered by station 1.
  DuplicatedObject* pDO = m_oUser.CreateWellKnownDO(s_awk[0]);
  ASSERT_NE(pDO, nullptr);
  EXPECT_EQ(pDO->GetMasterStation(), 1u);
  EXPECT_TRUE(WKHandle::WasAnyCreated());
  SystemError::ClearLast();
  EXPECT_EQ(m_oUser.CreateWellKnownDO(s_awk[0]), nullptr);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_WKHANDLE_ALREADY_CREATED);
  ASSERT_TRUE(m_oUser.PublishDO(pDO));
  EXPECT_EQ(g_vEvents, (std::vector<std::string>{"begin 5 1", "InitDO", "end 5 1"}));
  EXPECT_TRUE(m_pStore->Contains(s_awk[0].GetHandle()));
  EXPECT_EQ(m_pStore->GetDOSBP().GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)->GetProperty(s_awk[0].GetHandle()),
            1u);  // station 9 is not 1

  const struct {
    const char* szName;
    DuplicatedObject* pDO;
    std::uint32_t ulCode;
  } refusals[] = {
      {"published twice", pDO, SYSTEMERROR_OBJDUP_ALREADY_PUBLISHED},
      {"not well known, outside a session", m_oUser.CreateDO(TEST_CLASSID), SYSTEMERROR_DC_NOT_INITIALIZED},
  };
  for (const auto& r : refusals) {
    SystemError::ClearLast();
    EXPECT_FALSE(m_oUser.PublishDO(r.pDO)) << r.szName;
    EXPECT_EQ(SystemError::GetLast(), r.ulCode) << r.szName;
  }
  // Made outside a session: a placeholder master and no object ID until it is published. The placeholder
  // is the station class's handle with object ID 0: no station has it, so the object is no master here.
  EXPECT_EQ(refusals[1].pDO->GetHandleRef().GetObjectID(), 0u);
  EXPECT_EQ(refusals[1].pDO->GetMasterStation(), 0x00800000u);
  EXPECT_FALSE(refusals[1].pDO->IsADuplicationMaster());
  DOClassesTable::Get(TEST_CLASSID)->DeleteInstance(refusals[1].pDO);
}

TEST_F(DOControl, ADuplicaArrivesInsideItsOperationWithItsDatasetsBeforeItsDiscoveryEvent) {
  Discover(m_doh, 4);
  EXPECT_EQ(g_vEvents, (std::vector<std::string>{"begin 5 0", "initial 1", "initial 2", "datasets", "read 1", "refreshed 1",
                                                 "read 2", "refreshed 2", "InitDO",
                                                 "discovered " + std::to_string(m_doh.GetValue()), "end 5 0"}));
  // An update refreshes its datasets in the order it names them; an index the class lacks has no hooks.
  g_vEvents.clear();
  auto pUpdate = ObjDupProtocol::CreateUpdateMessage(m_doh, 2);
  pUpdate->AddFloat(3.0f).AddUChar(1).AddLong(5).AddLong(6).AddUChar(0);
  Receive(std::move(pUpdate));
  EXPECT_EQ(g_vEvents, (std::vector<std::string>{"regular 2", "read 2", "refreshed 2", "regular 1", "read 1", "refreshed 1"}));
  EXPECT_EQ(m_pStore->GetDOSBP().GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)->GetProperty(m_doh),
            std::uint32_t(DuplicatedObjectStore::ROLE_DUPLICA));
  EXPECT_EQ(m_pStore->GetDOSBP().GetSelectionByProperty(0)->GetProperty(DOHandle::Make(TEST_CLASSID, 999)),
            DuplicatedObjectStore::PROPERTY_NONE);
}

TEST_F(DOControl, TypedReferencesHoldTheObjectOnlyWhenItIsOfTheirKind) {
  Discover(m_doh, 4);
  {
    DORef<DOGroup> refWrong(&m_oUser, m_doh);
    EXPECT_FALSE(refWrong);
    EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_MISMATCHED_TYPES);
    DORef<DOGroup> refAbsent(m_pStore.get(), DOHandle::Make(DOGroup::CLASSID, 77));
    EXPECT_FALSE(refAbsent);
    EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_DO_NOT_FOUND);
    ScopedDORef ref(m_pStore.get(), m_doh);
    ASSERT_NE(ref.GetDOPtr(), nullptr);
    // A peer's deletion while the reference holds it: it stays until the reference goes.
    Receive(ObjDupProtocol::CreateDeleteMessage(m_doh));
    EXPECT_TRUE(m_pStore->Contains(m_doh));
    EXPECT_EQ(m_pStore->GetDOSBP().GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)->GetProperty(m_doh),
              DuplicatedObjectStore::PROPERTY_NONE);
  }
  EXPECT_FALSE(m_pStore->Contains(m_doh));
}

TEST_F(DOControl, WaitForDOPollsUntilItsLimitIsPassed) {
  Discover(m_doh, 4);
  EXPECT_TRUE(m_oUser.WaitForDO(m_doh, 0));
  const auto tStart = std::chrono::steady_clock::now();
  SystemError::ClearLast();
  EXPECT_FALSE(m_oUser.WaitForDO(DOHandle::Make(TEST_CLASSID, 999), 250));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_TIMEOUT);
  // Polls at 0, 100, 200 and 300 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(300));
}

// Mastership is handed over only by the master recorded here; the copy turns master or duplica inside its
// role change, with its property callbacks.
TEST_F(DOControl, ImmigrationsComeFromTheRecordedMasterAndChangeTheRoleInsideItsOperations) {
  Discover(m_doh, 4);
  Receive(ObjDupProtocol::CreateMasterChangeMessage(m_doh, 4, 5));
  EXPECT_EQ(Master(m_doh), 5u);
  Receive(ObjDupProtocol::CreateImmigrationRequestMessage(m_doh, 4));  // 4 no longer holds it
  EXPECT_EQ(Master(m_doh), 5u);

  g_vEvents.clear();
  Receive(ObjDupProtocol::CreateImmigrationRequestMessage(m_doh, 5));
  EXPECT_EQ(Master(m_doh), 9u);
  EXPECT_EQ(g_vEvents, (std::vector<std::string>{"begin 3 1", "begin 2 1", "will 0 1->0", "has 0 1->0", "end 2 1", "end 3 1"}));
  EXPECT_EQ(m_pStore->GetProtocol().GetMigrationCounter().GetValue(), 2u);

  g_vEvents.clear();
  Receive(ObjDupProtocol::CreateMasterChangeMessage(m_doh, 9, 6));
  EXPECT_EQ(Master(m_doh), 6u);
  EXPECT_EQ(g_vEvents, (std::vector<std::string>{"begin 3 1", "begin 2 0", "will 0 0->1", "has 0 0->1", "end 2 0", "end 3 1"}));
  // Nothing is decoded once the store leaves: an immigration request is dropped.
  m_pStore->PrepareToLeave();
  Receive(ObjDupProtocol::CreateImmigrationRequestMessage(m_doh, 6));
  EXPECT_EQ(Master(m_doh), 6u);
}

// A walk over a group named by its handle holds the group; another kind of object, or none, gives an
// empty walk.
TEST_F(DOControl, AGroupWalkedByItsHandleIsHeldWhileItIsWalked) {
  const DOHandle dohGroup = DOHandle::Make(DOGroup::CLASSID, 301);
  auto p = ObjDupProtocol::CreateDiscoveryMessage(dohGroup, 4);
  p->AddUChar(1).AddULong(3).AddULong(2).AddULong(2).AddULong(5);
  Receive(std::move(p));
  Discover(m_doh, 4);
  {
    GroupIterator it(m_pStore.get(), dohGroup, true);
    std::vector<std::uint32_t> v;
    for (; !it.EndReached(); it.Seek(StationIterator::SEEK_TO_NEXT)) v.push_back(it.GetCurrent());
    EXPECT_EQ(v, (std::vector<std::uint32_t>{2, 5}));
    // The group's deletion waits for the walk.
    Receive(ObjDupProtocol::CreateDeleteMessage(dohGroup));
    EXPECT_TRUE(m_pStore->Contains(dohGroup));
  }
  EXPECT_FALSE(m_pStore->Contains(dohGroup));
  for (const auto& [doh, ulCode] : {std::pair{m_doh, SYSTEMERROR_OBJDUP_MISMATCHED_TYPES}, {dohGroup, SYSTEMERROR_OBJDUP_DO_NOT_FOUND}}) {
    SystemError::ClearLast();
    GroupIterator it(m_pStore.get(), doh, false);
    EXPECT_TRUE(it.EndReached());
    EXPECT_EQ(SystemError::GetLast(), std::uint32_t(ulCode));
    EXPECT_TRUE(it.Seek(StationIterator::SEEK_TO_END));
  }
}

// Changes a station logs on a group it does not master go out once it is promoted.
TEST_F(DOControl, AGroupPromotedHereSendsWhatItLoggedMeanwhile) {
  const DOHandle dohGroup = DOHandle::Make(DOGroup::CLASSID, 301);
  auto p = ObjDupProtocol::CreateDiscoveryMessage(dohGroup, 4);
  p->AddUChar(1).AddULong(0);
  Receive(std::move(p));
  DuplicatedObject* pDO = m_pStore->FindAndRef(dohGroup);
  ASSERT_NE(pDO, nullptr);
  DOGroup* pGroup = DOGroup::From(pDO);
  pGroup->members.Add(DOHandle::Make(2, 5));
  pGroup->bUpdatePending = true;
  EXPECT_EQ(pGroup->members.GetLog().size(), 1u);
  Receive(ObjDupProtocol::CreateImmigrationRequestMessage(dohGroup, 4));
  EXPECT_TRUE(pDO->IsADuplicationMaster());
  EXPECT_FALSE(pGroup->bUpdatePending);
  EXPECT_TRUE(pGroup->members.GetLog().empty());
  m_pStore->Release(dohGroup);
}

TEST_F(DOControl, ObserversRegisterOnceAndMessagesOfUnknownPeersChangeNothing) {
  SystemError::ClearLast();
  EXPECT_FALSE(m_pStore->UnregisterObserver());
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INVALID_OPERATION);
  EXPECT_TRUE(m_pStore->RegisterObserver(m_doh));
  EXPECT_FALSE(m_pStore->RegisterObserver(m_doh));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INVALID_OPERATION);
  DOHandle dohObserver;
  ASSERT_TRUE(m_pStore->GetObserver().Get(&dohObserver));
  EXPECT_EQ(dohObserver, m_doh);
  EXPECT_TRUE(m_pStore->UnregisterObserver());
  // No peer 4 here: its observer and its end of stream are dropped.
  Receive(ObjDupProtocol::CreateObserverRegisteredMessage(4, m_doh));
  Receive(ObjDupProtocol::CreateEndOfStreamMessage(4));
  EXPECT_FALSE(m_pStore->GetPeerObserver(4, dohObserver));
  EXPECT_EQ(m_pStore->GetProtocol().GetDispatchInProgress(), 0u);
}

// The program's interface registers this station's point of view with the store, once at a time.
TEST_F(DOControl, TheInterfaceRegistersThisStationAsObserverOnceAtATime) {
  DOHandle dohObserver;
  EXPECT_FALSE(m_oUser.IsObserver(&dohObserver));
  EXPECT_TRUE(m_oUser.RegisterAsObserver(m_doh));
  ASSERT_TRUE(m_oUser.IsObserver(&dohObserver));
  EXPECT_EQ(dohObserver, m_doh);
  ASSERT_TRUE(m_pStore->GetObserver().Get(&dohObserver));
  EXPECT_EQ(dohObserver, m_doh);
  SystemError::ClearLast();
  EXPECT_FALSE(m_oUser.RegisterAsObserver(DOHandle::Make(TEST_CLASSID, 301)));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INVALID_OPERATION);
  ASSERT_TRUE(m_oUser.IsObserver(&dohObserver));
  EXPECT_EQ(dohObserver, m_doh);
  EXPECT_TRUE(m_oUser.UnregisterAsObserver());
  EXPECT_FALSE(m_oUser.IsObserver());
  EXPECT_FALSE(m_pStore->GetObserver().Get());
  SystemError::ClearLast();
  EXPECT_FALSE(m_oUser.UnregisterAsObserver());
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INVALID_OPERATION);
  // Registered again after its unregistration, with another object.
  EXPECT_TRUE(m_oUser.RegisterAsObserver(DOHandle::Make(TEST_CLASSID, 301)));
  ASSERT_TRUE(m_oUser.IsObserver(&dohObserver));
  EXPECT_EQ(dohObserver, DOHandle::Make(TEST_CLASSID, 301));
  // An interface bound to no store observes nothing.
  CoreDOCtrlInterface oUnbound;
  SystemError::ClearLast();
  EXPECT_FALSE(oUnbound.RegisterAsObserver(m_doh));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INVALID_OPERATION);
  EXPECT_FALSE(oUnbound.IsObserver());
}

// An object's property changes move it between the store's selections; its class hears before and after
// as the caller asks, each telling traced, and equal values move nothing but still tell.
TEST_F(DOControl, PropertyChangesMoveTheObjectAndTellItsClassAsAsked) {
  constexpr std::uint32_t ROLE = DuplicatedObjectStore::PROPERTY_ROLE, UNKNOWN = DuplicatedObjectStore::PROPERTY_UNKNOWN;
  Discover(m_doh, 4);  // a duplica: role 1
  DuplicatedObject* pDO = m_pStore->FindAndRef(m_doh);
  ASSERT_NE(pDO, nullptr);
  SelectionByProperty* pRoles = m_pStore->GetDOSBP().GetSelectionByProperty(ROLE);
  const struct {
    const char* szName;
    std::uint32_t ulPrevious, ulNew;
    bool bWill, bHas, bDone;
    std::vector<std::string> vEvents, vTraces;
    std::uint32_t ulRoleAfter;
  } cases[] = {
      {"from its current value, told before and after", UNKNOWN, 0, true, true, true, {"will 0 1->0", "has 0 1->0"},
       {"Property 0 of <7,300> will change from 1 to 0", "Property 0 of <7,300> has changed from 1 to 0"}, 0},
      {"to the value it has", 0, 0, true, true, true, {"will 0 0->0", "has 0 0->0"},
       {"Property 0 of <7,300> will change from 0 to 0", "Property 0 of <7,300> has changed from 0 to 0"}, 0},
      {"told nothing", 0, 1, false, false, true, {}, {}, 1},
      {"told after only", 1, 0, false, true, true, {"has 0 1->0"}, {"Property 0 of <7,300> has changed from 1 to 0"}, 0},
      {"from a value it does not have", 1, 0, true, true, false, {"will 0 1->0"},
       {"Property 0 of <7,300> will change from 1 to 0"}, 0},
  };
  for (const auto& c : cases) {
    netduptest::TraceCapture capture(TRACE_PROPERTIES);
    g_vEvents.clear();
    SystemError::ClearLast();
    EXPECT_EQ(pDO->ChangeProperty(ROLE, c.ulPrevious, c.ulNew, c.bWill, c.bHas), c.bDone) << c.szName;
    EXPECT_EQ(g_vEvents, c.vEvents) << c.szName;
    // Failed checks are traced as well, always.
    std::vector<std::string> vLines;
    for (const std::string& str : capture.Lines())
      if (str.find(" of <7,300> ") != std::string::npos) vLines.push_back(str);
    ASSERT_EQ(vLines.size(), c.vTraces.size()) << c.szName;
    for (std::size_t i = 0; i < vLines.size(); ++i) EXPECT_NE(vLines[i].find(c.vTraces[i]), std::string::npos) << vLines[i];
    EXPECT_EQ(pRoles->GetProperty(m_doh), c.ulRoleAfter) << c.szName;
    if (!c.bDone) {
      EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_INVALID_PROPERTY_TRANSITION) << c.szName;
    }
  }
  {
    // Only under their own level.
    netduptest::TraceCapture capture(~TRACE_PROPERTIES);
    EXPECT_TRUE(pDO->ChangeProperty(ROLE, UNKNOWN, 1, true, true));
    EXPECT_EQ(capture.Count("Property 0 of <7,300>"), 0u);
  }

  // The deletion mark: set once; an object without one has nothing to change from.
  constexpr std::uint32_t MARK = DuplicatedObjectStore::PROPERTY_DELETION;
  {
    netduptest::TraceCapture capture(TRACE_PROPERTIES);
    g_vEvents.clear();
    SystemError::ClearLast();
    EXPECT_FALSE(pDO->ChangeProperty(MARK, UNKNOWN, DuplicatedObjectStore::DELETE_EVERYWHERE, true, true));
    EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_INVALID_PROPERTY_TRANSITION);
    EXPECT_TRUE(capture.Contains("Property 1 of <7,300> will change from -2 to 0"));
    EXPECT_EQ(g_vEvents, std::vector<std::string>{"will 1 " + std::to_string(DuplicatedObjectStore::PROPERTY_NONE) + "->0"});
  }
  EXPECT_FALSE(pDO->IsMarkedForDeletion());
  EXPECT_TRUE(pDO->SetProperty(MARK, DuplicatedObjectStore::DELETE_LOCALLY));
  EXPECT_TRUE(pDO->IsMarkedForDeletion());
  const struct {
    const char* szName;
    std::uint32_t ulProperty, ulCode;
  } refusals[] = {{"a second mark", MARK, SYSTEMERROR_OBJDUP_INVALID_PROPERTY_TRANSITION},
                  {"a property the store does not keep", DuplicatedObjectStore::NB_PROPERTIES, SYSTEMERROR_GEN_INVALID_PARAMETER}};
  for (const auto& r : refusals) {
    netduptest::TraceCapture capture;
    SystemError::ClearLast();
    EXPECT_FALSE(pDO->SetProperty(r.ulProperty, DuplicatedObjectStore::DELETE_EVERYWHERE)) << r.szName;
    EXPECT_EQ(SystemError::GetLast(), r.ulCode) << r.szName;
    EXPECT_TRUE(capture.Contains("System check failed")) << r.szName;
  }
  EXPECT_TRUE(pDO->ChangeProperty(MARK, UNKNOWN, DuplicatedObjectStore::DELETE_EVERYWHERE, false, false));
  EXPECT_EQ(m_pStore->GetDOSBP().GetSelectionByProperty(MARK)->GetProperty(m_doh),
            std::uint32_t(DuplicatedObjectStore::DELETE_EVERYWHERE));
  m_pStore->Release(m_doh);
}

// Selections walk the objects of one role; the callbacks run over the same walks.
TEST_F(DOControl, SelectionsWalkOneRoleOfTheWantedKind) {
  const DOHandle dohOther = DOHandle::Make(TEST_CLASSID, 301), dohGroup = DOHandle::Make(DOGroup::CLASSID, 302);
  Discover(m_doh, 4);
  Discover(dohOther, 4);
  auto p = ObjDupProtocol::CreateDiscoveryMessage(dohGroup, 4);
  p->AddUChar(1).AddULong(0);
  Receive(std::move(p));
  Receive(ObjDupProtocol::CreateImmigrationRequestMessage(dohOther, 4));  // now mastered here

  SelectionByProperty* pRoles = m_pStore->GetDOSBP().GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE);
  PtrSelection<DuplicatedObject>* pDuplicas = pRoles->GetSelection(DuplicatedObjectStore::ROLE_DUPLICA);
  GenericSelectionIterator itDuplicas(pDuplicas);
  EXPECT_EQ(itDuplicas.Count(), 2u);
  GenericSelectionIterator itCars(pDuplicas, std::make_unique<IsAKindOfFilter>(TEST_CLASSID));
  ASSERT_FALSE(itCars.EndReached());
  EXPECT_EQ(itCars.GetCurrent(), m_doh);
  EXPECT_TRUE(itCars.IsSorted());
  // Told not to move, the walk stays on an accepted object.
  EXPECT_TRUE(itCars.GotoNext(true));
  EXPECT_EQ(itCars.GetCurrent(), m_doh);
  EXPECT_TRUE(itCars.GotoNext());
  EXPECT_TRUE(itCars.EndReached());
  SystemError::ClearLast();
  EXPECT_FALSE(itCars.GotoNext());
  EXPECT_EQ(itCars.GetCurrent(), INVALID_DOHANDLE);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_BEYOND_END);
  // A copy walks the same selection with the same filter, from its start.
  GenericSelectionIterator itCopy(itCars);
  EXPECT_EQ(itCopy.GetCurrent(), m_doh);
  EXPECT_EQ(itCopy.Count(), 1u);
  // Put at its end, a walk stays there until it starts again.
  itCars.GotoStart();
  itCars.GotoEnd();
  EXPECT_TRUE(itCars.EndReached());
  EXPECT_EQ(itCars.GetCurrent(), INVALID_DOHANDLE);
  itCars.GotoStart();
  EXPECT_EQ(itCars.GetCurrent(), m_doh);
  {
    netduptest::TraceCapture oCapture;
    EXPECT_TRUE(itCars.Seek(static_cast<Iterator<DuplicatedObject>::SeekKind>(3)));
    EXPECT_TRUE(oCapture.Contains("false : System check failed (GenericSelectionIterator.cpp"));
    EXPECT_EQ(itCars.GetCurrent(), m_doh);
  }
  EXPECT_TRUE(GenericSelectionIterator().EndReached());
  // A constant filter keeps every object of the walk, or none.
  const auto Walk = [this](std::shared_ptr<const SelectionFilter> pFilter) {
    return GenericSelectionIterator(&m_pStore->GetAllDOs(), std::move(pFilter)).Count();
  };
  EXPECT_EQ(Walk(std::make_shared<ConstantFilter>(true)), Walk(nullptr));
  EXPECT_GE(Walk(nullptr), 3u);
  EXPECT_EQ(Walk(std::make_shared<ConstantFilter>(false)), 0u);
  GenericSelectionIterator itGroups(pRoles->GetSelection(DuplicatedObjectStore::ROLE_MASTER),
                                    std::make_unique<ClassIDFilter>(DOGroup::CLASSID));
  EXPECT_TRUE(itGroups.EndReached());
  EXPECT_EQ(itGroups.Count(), 0u);
  // Both cars answer x = 1: over the masters only the second is met.
  constexpr std::uint32_t X = netduptest::TestCarClass::CALLBACK_X;
  for (const auto& [ulRole, dohMet] : {std::pair{DuplicatedObjectStore::ROLE_MASTER, dohOther},
                                       std::pair{DuplicatedObjectStore::ROLE_DUPLICA, m_doh}})
    EXPECT_EQ(UserCallback::Iterate(*m_pStore, *pRoles->GetSelection(ulRole), X, 0, UserCallback::STOP_ON_EQUAL, 1), dohMet);
  // An object that leaves the selection during a walk is still named by it, and no longer found.
  GenericSelectionIterator itAll(&m_pStore->GetAllDOs());
  const std::uint32_t ulAll = itAll.Count();
  EXPECT_GE(ulAll, 3u);
  itAll.GotoStart();
  ASSERT_TRUE(m_pStore->ReleaseStoreReference(m_doh));
  std::uint32_t ulWalked = 0;
  for (; !itAll.EndReached(); itAll.GotoNext(), ++ulWalked) {
    if (itAll.GetCurrent() == m_doh) {
      EXPECT_FALSE(m_pStore->Contains(m_doh));
    }
  }
  EXPECT_EQ(ulWalked, ulAll);
  EXPECT_EQ(itAll.Count(), ulAll - 1);
}

// A change of duplication sets tells the interfaces, core first, and holds the fan-outs back meanwhile.
TEST_F(DOControl, ADuplicationSetChangeHoldsFanOutsBack) {
  CoreDOCtrlInterface oCore;
  oCore.SetDOS(m_pStore.get());
  Discover(m_doh, 4);
  DuplicatedObject* pDO = m_pStore->FindAndRef(m_doh);
  pDO->SetMasterStation(9);
  g_vEvents.clear();
  std::atomic<bool> bSent{false};
  std::thread thread;
  {
    DuplicationSetUpdateOperation oChange;
    thread = std::thread([&] {
      m_pStore->Update(pDO);
      bSent = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(bSent);
  }
  thread.join();
  EXPECT_TRUE(bSent);
  EXPECT_EQ(g_vEvents, (std::vector<std::string>{"user begin 7", "user end 7"}));
  m_pStore->Release(m_doh);
}

// Only the update channels of the cluster's peers are listened to: a stranger's discovery makes nothing.
TEST_F(DOControl, AMessageFromAStationThatIsNoPeerIsDroppedAndCounted) {
  AssembledMessage oMessage;
  oMessage.pMessage = ObjDupProtocol::CreateDiscoveryMessage(m_doh, 4);
  oMessage.pMessage->AddLong(1).AddLong(2).AddFloat(1.5f);
  oMessage.bHasSender = true;
  oMessage.oSender = SocketAddress(0x7F000001, 40000);
  const auto tStart = std::chrono::steady_clock::now();
  m_pStore->HandleMessage(oMessage);
  EXPECT_FALSE(m_pStore->Contains(m_doh));
  EXPECT_EQ(m_pStore->GetProtocol().GetRefusedCounter().GetValue(), 1u);
  // It was given its moment to become a peer first.
  EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(1900));
}

TEST_F(DOControl, EachInterfaceCompletesTheDeletionOfItsOwnKind) {
  CoreDOCtrlInterface oCore;
  oCore.SetDOS(m_pStore.get());
  // Masters of this station's, as a session would have made them.
  for (const DOHandle doh : {m_doh, DOHandle::Make(DOGroup::CLASSID, 301)}) {
    if (doh.IsCoreDO()) {
      auto p = ObjDupProtocol::CreateDiscoveryMessage(doh, 4);
      p->AddUChar(1).AddULong(0);  // an empty group, in full
      Receive(std::move(p));
    } else {
      Discover(doh, 4);
    }
    DuplicatedObject* pDO = m_pStore->FindAndRef(doh);
    ASSERT_NE(pDO, nullptr) << doh.GetValue();
    pDO->SetMasterStation(9);
    EXPECT_FALSE(pDO->IsMarkedForDeletion());
    EXPECT_TRUE(m_pStore->Delete(pDO, false));
    EXPECT_TRUE(pDO->IsMarkedForDeletion());
    m_pStore->Release(doh);
  }
  PtrSelection<DuplicatedObject>* pMarked = m_pStore->GetDOSBP()
                                              .GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_DELETION)
                                              ->GetSelection(DuplicatedObjectStore::DELETE_LOCALLY);
  PtrSelection<DuplicatedObject>* pMasters = m_pStore->GetDOSBP()
                                               .GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)
                                               ->GetSelection(DuplicatedObjectStore::ROLE_MASTER);
  EXPECT_EQ(pMarked->GetSize(), 2u);
  m_oUser.DeleteAllDOs();
  EXPECT_FALSE(m_pStore->Contains(m_doh));
  EXPECT_TRUE(m_pStore->Contains(DOHandle::Make(DOGroup::CLASSID, 301)));
  // A deleted object has left every selection of the store; the other is still in its own.
  EXPECT_EQ(pMarked->GetKeys(), std::vector<std::uint32_t>{DOHandle::Make(DOGroup::CLASSID, 301).GetValue()});
  EXPECT_FALSE(pMasters->Contains(m_doh.GetValue()));
  oCore.DeleteAllDOs();
  EXPECT_EQ(m_pStore->GetNbDOs(), 0u);
  EXPECT_EQ(pMarked->GetSize(), 0u);
  EXPECT_EQ(pMasters->GetSize(), 0u);
}

}  // namespace
