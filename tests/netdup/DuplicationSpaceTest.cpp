// Duplication spaces: the merged walk over an object's spaces and the fan-out with its send control, on a
// store fed messages as its update channel would hand them over.
#include <gtest/gtest.h>

#include <vector>

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DataSetPerfCounters.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/DuplicationSpaceTable.h"
#include "ObjDup/MethodIDFactory.h"
#include "ObjDup/MultipleIteratorsIterator.h"
#include "ObjDup/SendCounter.h"
#include "ObjDup/StationLink.h"
#include "ObjDupTestClass.h"
#include "TraceCapture.h"
#include "Utility/CounterManager.h"
#include "Utility/RateCounter.h"
#include "Utility/SystemError.h"

namespace {

using netduptest::TEST_CLASSID;

std::vector<std::uint32_t> Walk(StationIterator& it) {
  std::vector<std::uint32_t> v;
  for (it.Seek(StationIterator::SEEK_TO_BEGIN); !it.EndReached(); it.Seek(StationIterator::SEEK_TO_NEXT))
    v.push_back(it.GetCurrent());
  return v;
}

TEST(DuplicationSpaces, MergedWalksGiveEachStationOnceInOrder) {
  const struct {
    std::vector<std::vector<std::uint32_t>> vSubs;
    std::vector<std::uint32_t> vMerged;
  } cases[] = {
      {{{2, 5, 9}, {5, 7}}, {2, 5, 7, 9}},
      {{{3}, {}, {1, 3, 0x00800004}}, {1, 3, 0x00800004}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    MultipleIteratorsIterator it(int(c.vSubs.size()) + 1);  // the last position stays null
    for (std::size_t ui = 0; ui < c.vSubs.size(); ++ui) it.SetIterator(int(ui), new StationListIterator(c.vSubs[ui]), true);
    EXPECT_EQ(Walk(it), c.vMerged);
    // A copy walks the same sub-iterators without owning them.
    MultipleIteratorsIterator copy(it);
    EXPECT_EQ(Walk(copy), c.vMerged);
  }
  MultipleIteratorsIterator empty(2);
  EXPECT_TRUE(empty.EndReached());
  SystemError::ClearLast();
  EXPECT_EQ(empty.GetCurrent(), 0u);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_BEYOND_END);
  SystemError::ClearLast();
  EXPECT_FALSE(empty.Seek(StationIterator::SEEK_TO_NEXT));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_BEYOND_END);
}

// An object standing for a station: its station ID and whether its link is up come with its discovery,
// and each send it is asked for is kept.
constexpr std::uint32_t STATION_CLASSID = 8;
struct SentMessage {
  std::uint32_t ulStation;
  std::uint32_t ulKind;
};
std::vector<SentMessage> g_vSent;

struct TestStation {
  struct Link : StationLink {
    std::uint32_t ulStation = 0;
    bool bConnected = false;
    std::uint32_t GetStationID() override { return ulStation; }
    bool IsConnected() override { return bConnected; }
    bool SendMessage(const Message& oMessage, bool) override {
      // Read back from its start: the kind is its first value.
      Message& oRead = const_cast<Message&>(oMessage);
      std::uint32_t ulKind = 0;
      oRead.Rewind();
      oRead.ExtractULong(ulKind);
      oRead.Rewind();
      g_vSent.push_back({ulStation, ulKind});
      return true;
    }
  };
  DuplicatedObject base;
  Link link;
  TestStation() { base.GetHandleRef().SetClassID(STATION_CLASSID); }
  static TestStation* From(DuplicatedObject* pDO) { return reinterpret_cast<TestStation*>(pDO); }
};

class TestStationClass : public DOClass {
 public:
  TestStationClass() : DOClass(STATION_CLASSID) {}
  DuplicatedObject* CreateInstance() const override { return &(new TestStation)->base; }
  void DeleteInstance(DuplicatedObject* pDO) const override { delete TestStation::From(pDO); }
  bool IsAKindOf(std::uint32_t ulClassID) const override { return ulClassID == STATION_CLASSID || ulClassID == 1; }
  StationLink* GetStationLink(DuplicatedObject* pDO) const override { return &TestStation::From(pDO)->link; }
  bool ExtractAllDataSetsFromMessage(DuplicatedObject* pDO, Message& m) const override {
    unsigned char ucConnected = 0;
    if (!m.ExtractULong(TestStation::From(pDO)->link.ulStation) || !m.ExtractUChar(ucConnected)) return false;
    TestStation::From(pDO)->link.bConnected = ucConnected != 0;
    return true;
  }
};

// The test car lives in spaces 0 and 3 here.
class TwoSpaceCarClass : public netduptest::TestCarClass {
 public:
  void GetDuplicationSpaces(DuplicatedObject*, std::uint32_t* pulIDs, std::uint32_t& uiIndex) const override {
    pulIDs[uiIndex++] = 0;
    pulIDs[uiIndex++] = 3;
  }
  std::uint32_t GetNbDuplicationSpaces(DuplicatedObject*) const override { return 2; }
  void AfterUpdate(DuplicatedObject*, std::uint8_t ucIndex) const override { vAfterUpdates.push_back(ucIndex); }
  static inline std::vector<std::uint8_t> vAfterUpdates;
};

// A space that lists fixed values and counts what it hands out and gets back.
class ListSpace : public DuplicationSpace {
 public:
  explicit ListSpace(std::vector<std::uint32_t> v) : m_v(std::move(v)) {}
  StationIterator* GetStationIterator(DuplicatedObject*) override {
    ++iOut;
    return new StationListIterator(m_v);
  }
  void ReleaseStationIterator(StationIterator* p) override {
    --iOut;
    delete p;
  }
  int iOut = 0;

 private:
  std::vector<std::uint32_t> m_v;
};

// Refuses one station.
class RefuseOne : public SendCounter {
 public:
  explicit RefuseOne(std::uint32_t ulStation) : m_ulStation(ulStation) {}
  bool ShouldSend(std::uint32_t ulStation) override { return ulStation != m_ulStation; }

 private:
  std::uint32_t m_ulStation;
};

class FanOut : public ::testing::Test {
 protected:
  void SetUp() override {
    DOClassesTable::Destroy();
    MethodIDFactory::GetInstance().Reset();
    DOClassesTable::Register(TEST_CLASSID, new TwoSpaceCarClass);
    TwoSpaceCarClass::vAfterUpdates.clear();
    DOClassesTable::Register(STATION_CLASSID, new TestStationClass);
    DuplicatedObject::SetLocalStationID(9);
    g_vSent.clear();
    // Stations 2, 3 and 5 are linked, 6 is not, 9 is this one.
    for (const auto& [ulObject, ulStation, bConnected] :
         {std::tuple{11u, 2u, true}, {12u, 3u, true}, {13u, 5u, true}, {14u, 6u, false}, {15u, 9u, true}}) {
      auto p = ObjDupProtocol::CreateDiscoveryMessage(DOHandle::Make(STATION_CLASSID, ulObject), 4);
      p->AddULong(ulStation).AddUChar(bConnected ? 1 : 0);
      Receive(std::move(p));
    }
    auto p = ObjDupProtocol::CreateDiscoveryMessage(m_dohCar, 4);
    p->AddLong(0).AddLong(0).AddFloat(0);
    Receive(std::move(p));
  }
  void TearDown() override {
    DuplicationSpaceTable::GetInstance()->Unregister(0);
    DuplicationSpaceTable::GetInstance()->Unregister(3);
    m_pStore.reset();
    DOClassesTable::Destroy();
    DuplicatedObject::SetLocalStationID(0);
  }
  void Receive(std::unique_ptr<Message> pMessage) {
    AssembledMessage oMessage;
    oMessage.pMessage = std::move(pMessage);
    m_pStore->HandleMessage(oMessage);
  }
  static DOHandle Station(std::uint32_t ulObject) { return DOHandle::Make(STATION_CLASSID, ulObject); }
  std::vector<std::uint32_t> SentTo() const {
    std::vector<std::uint32_t> v;
    for (const SentMessage& m : g_vSent) v.push_back(m.ulStation);
    return v;
  }

  // Made before the classes are declared: their datasets' counters register with it.
  CounterManager m_oCounters;
  std::unique_ptr<DuplicatedObjectStore> m_pStore = std::make_unique<DuplicatedObjectStore>();
  const DOHandle m_dohCar = DOHandle::Make(TEST_CLASSID, 300);
  // Space 0 lists every station object and one that was deleted; space 3 overlaps it.
  ListSpace m_oSpace0{{Station(11), Station(12), Station(14), Station(15), Station(16)}};
  ListSpace m_oSpace3{{Station(12), Station(13)}};
};

TEST_F(FanOut, AMessageReachesEveryLinkedStationOfTheObjectsSpacesOnce) {
  DuplicationSpaceTable::GetInstance()->Register(0, &m_oSpace0);
  DuplicationSpaceTable::GetInstance()->Register(3, &m_oSpace3);
  netduptest::TraceCapture capture(0x10);
  DuplicatedObject* pCar = m_pStore->FindAndRef(m_dohCar);
  ASSERT_NE(pCar, nullptr);
  auto pMessage = ObjDupProtocol::CreateDeleteMessage(m_dohCar);

  // This station and the unlinked one are passed over without asking the control.
  SendCounter oCounter;
  m_pStore->SendToDuplicationSpace(pCar, *pMessage, oCounter);
  EXPECT_EQ(SentTo(), (std::vector<std::uint32_t>{2, 3, 5}));
  EXPECT_EQ(oCounter.GetSent(), 3u);
  EXPECT_EQ(oCounter.GetSkipped(), 0u);
  EXPECT_EQ(g_vSent[0].ulKind, std::uint32_t(ObjDupProtocol::MSG_DELETE));
  EXPECT_TRUE(capture.Contains("Station " + std::string("2000010") + " has been deleted - or is not there."));

  g_vSent.clear();
  RefuseOne oRefuse(3);
  m_pStore->SendToDuplicationSpace(pCar, *pMessage, oRefuse);
  EXPECT_EQ(SentTo(), (std::vector<std::uint32_t>{2, 5}));
  EXPECT_EQ(oRefuse.GetSent(), 2u);
  EXPECT_EQ(oRefuse.GetSkipped(), 1u);
  // Every sub-walk went back to its space.
  EXPECT_EQ(m_oSpace0.iOut, 0);
  EXPECT_EQ(m_oSpace3.iOut, 0);
  m_pStore->Release(m_dohCar);
}

TEST_F(FanOut, UpdatesCallsAndDeletionsOfAMasterGoToItsSpaces) {
  DuplicationSpaceTable::GetInstance()->Register(0, &m_oSpace0);
  DuplicationSpaceTable::GetInstance()->Register(3, &m_oSpace3);
  // A master of this station's: an object the store made and took (no node, so it is given its ID here).
  DuplicatedObject* pCar = m_pStore->FindAndRef(m_dohCar);
  pCar->SetMasterStation(9);
  ASSERT_TRUE(m_pStore->Update(pCar));
  // Two datasets, each one message to each of the three linked stations; each dataset's update counts
  // twice (asked for, and sent), once as sent, and three messages.
  EXPECT_EQ(g_vSent.size(), 6u);
  EXPECT_EQ(m_pStore->GetUpdatesSentCounter().GetValue(), 6u);
  EXPECT_EQ(TwoSpaceCarClass::vAfterUpdates, (std::vector<std::uint8_t>{1, 2}));
  m_oCounters.Refresh();
  for (const char* szName : {"Position", "Speed"}) {
    const DataSetPerfCounters* pCounters = DataSetPerfCounters::Get(szName);
    EXPECT_EQ(pCounters->GetValue(DataSetPerfCounters::COUNTER_UPDATE, RateCounter::CURRENT), 2u) << szName;
    EXPECT_EQ(pCounters->GetValue(DataSetPerfCounters::COUNTER_UPDATE_SENT, RateCounter::CURRENT), 1u) << szName;
    EXPECT_EQ(pCounters->GetValue(DataSetPerfCounters::COUNTER_UPDATE_MSG_SENT, RateCounter::TOTAL), 3u) << szName;
  }
  SystemError::ClearLast();
  EXPECT_EQ(DataSetPerfCounters::Get("Speed")->GetValue(3, RateCounter::CURRENT), 0u);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE);
  // One dataset alone; one the class does not have sends nothing.
  g_vSent.clear();
  EXPECT_TRUE(m_pStore->Update(pCar, 2));
  EXPECT_EQ(g_vSent.size(), 3u);
  SystemError::ClearLast();
  EXPECT_FALSE(m_pStore->Update(pCar, 3));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INVALID_PARAMETER);
  EXPECT_EQ(g_vSent.size(), 3u);
  g_vSent.clear();
  auto pCall = m_pStore->CreateMethodCallMessage(pCar, 1);
  EXPECT_TRUE(m_pStore->SendMethodCall(pCar, *pCall, true));
  EXPECT_EQ(SentTo(), (std::vector<std::uint32_t>{2, 3, 5}));
  g_vSent.clear();
  EXPECT_TRUE(m_pStore->Delete(pCar));
  m_pStore->Release(m_dohCar);
  m_pStore->DeleteMarkedDOs();
  EXPECT_EQ(SentTo(), (std::vector<std::uint32_t>{2, 3, 5}));
  EXPECT_EQ(g_vSent[0].ulKind, std::uint32_t(ObjDupProtocol::MSG_DELETE));
  EXPECT_EQ(m_pStore->FindAndRef(m_dohCar), nullptr);
}

// A dataset's three counters trace together whatever the trace level, and reset together: the running value,
// the average, the total and the samplings go to 0, the last period's value and its bounds stay.
TEST_F(FanOut, ADatasetsCountersTraceAndResetAllThree) {
  DuplicationSpaceTable::GetInstance()->Register(0, &m_oSpace0);
  DuplicatedObject* pCar = m_pStore->FindAndRef(m_dohCar);
  pCar->SetMasterStation(9);
  ASSERT_TRUE(m_pStore->Update(pCar, 1));  // "Position", to stations 2 and 3
  m_oCounters.Refresh();
  DataSetPerfCounters* pCounters = DataSetPerfCounters::Get("Position");
  pCounters->CountUpdate(4);  // after the period: only the running value has it
  {
    netduptest::TraceCapture capture;
    pCounters->TraceAll();
    EXPECT_EQ(capture.Count("Counter Position::"), 3u);
    EXPECT_TRUE(capture.Contains("Counter Position::Update:  2.00, T= 2.00, Mn=  2.00, Mx= 2.00, A= 2.00"));
    EXPECT_TRUE(capture.Contains("Counter Position::UpdateSent:  1.00, T= 1.00, Mn=  1.00, Mx= 1.00, A= 1.00"));
    EXPECT_TRUE(capture.Contains("Counter Position::UpdateMsgSent:  2.00, T= 2.00, Mn=  2.00, Mx= 2.00, A= 2.00"));
  }
  pCounters->ResetAll();
  const std::uint32_t aulLast[] = {2, 1, 2};
  for (std::uint32_t ul = 0; ul < DataSetPerfCounters::NB_COUNTERS; ++ul) {
    EXPECT_EQ(pCounters->GetValue(ul, RateCounter::TOTAL), 0u) << ul;
    EXPECT_EQ(pCounters->GetValue(ul, RateCounter::AVERAGE), 0u) << ul;
    EXPECT_EQ(pCounters->GetValue(ul, RateCounter::CURRENT), aulLast[ul]) << ul;
    EXPECT_EQ(pCounters->GetValue(ul, RateCounter::MAXIMUM), aulLast[ul]) << ul;
  }
  // The next period starts the samplings again, without what was counted before the reset.
  m_oCounters.Refresh();
  for (std::uint32_t ul = 0; ul < DataSetPerfCounters::NB_COUNTERS; ++ul) {
    EXPECT_EQ(pCounters->GetValue(ul, RateCounter::CURRENT), 0u) << ul;
    EXPECT_EQ(pCounters->GetValue(ul, RateCounter::MINIMUM), 0u) << ul;
    EXPECT_EQ(pCounters->GetValue(ul, RateCounter::TOTAL), 0u) << ul;
  }
  m_pStore->Release(m_dohCar);
}

TEST_F(FanOut, AnUnregisteredSpaceAddsNoStation) {
  DuplicationSpaceTable::GetInstance()->Register(0, &m_oSpace0);
  DuplicationSpaceTable::GetInstance()->Register(3, &m_oSpace3);
  DuplicationSpaceTable::GetInstance()->Unregister(3);
  DuplicatedObject* pCar = m_pStore->FindAndRef(m_dohCar);
  EXPECT_EQ(m_pStore->SendToDuplicas(pCar, *ObjDupProtocol::CreateDeleteMessage(m_dohCar)), 2u);
  EXPECT_EQ(SentTo(), (std::vector<std::uint32_t>{2, 3}));
  m_pStore->Release(m_dohCar);
  DuplicationSpaceTable::GetInstance()->Register(3, &m_oSpace3);
}

}  // namespace
