#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Facade/ProductFacade.h"
#include "Facade/ProductInfo.h"
#include "Facade/Subsystems.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DataSetPerfCounters.h"
#include "ObjDupTestClass.h"
#include "FreePort.h"
#include "Session/ApplicationCtrlInterface.h"
#include "Cluster/Node.h"
#include "Cluster/Cluster.h"
#include "Cluster/PeerNode.h"
#include "Cluster/NodeNetwork.h"
#include "Network/NetworkSubsystem.h"
#include "ObjDup/DOCtrlInterface.h"
#include "ObjDup/LoadBalancingActivity.h"
#include "ObjDup/Migration.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/DuplicationSpaceTable.h"
#include "ObjDup/WKHandle.h"
#include "Session/Application.h"
#include "Session/FailureRecovery.h"
#include "Session/NetworkSignature.h"
#include "Session/Station.h"
#include "Session/UserCommunications.h"
#include "Network/MessageParts.h"
#include "Utility/Message.h"
#include "TraceCapture.h"
#include "Utility/SystemError.h"

namespace {

std::uint32_t UtilityInstanceError() {
  try {
    UtilitySubsystem::GetInstance();
  } catch (const SystemError& e) {
    return e.GetCode();
  }
  return 0;
}

TEST(ProductInfoTest, TextsAndWords) {
  NetDupProductInfo oNetDup;
  EXPECT_STREQ("NetDup", oNetDup.GetName());
  EXPECT_EQ("Version 1.5 (Build 415, Ansi, Release)", oNetDup.GetFullText());
  EXPECT_EQ("Version 1.5 (Build 415)", oNetDup.GetBuildText());
  EXPECT_EQ(0x00010005u, oNetDup.GetVersionWord());
  EXPECT_EQ(0x019F0001u, oNetDup.GetBuildWord());
  ProductInfo oBase;
  EXPECT_EQ("Version 1.0 [Generic Product]", oBase.GetVersionText());
}

TEST(FacadeTest, TraceProductInfoWritesFourLinesAtLevelOne) {
  netduptest::TraceCapture oCapture(1);
  Trace::GetInstance()->ShowThreadID(false);
  NetDup::TraceProductInfo("Race");
  const auto vLines = oCapture.Lines();
  ASSERT_EQ(4u, vLines.size());
  EXPECT_EQ("NetDup, Version 1.5 (Build 415, Ansi, Release)", vLines[0]);
  EXPECT_FALSE(vLines[1].empty());
  EXPECT_EQ("Race", vLines[2]);
  EXPECT_EQ("", vLines[3]);
}

// The subsystems live exactly as long as a facade does, across two rounds; a second facade is refused
// and deleting it leaves the first one working.
TEST(FacadeTest, LifecycleSecondFacadeAndTeardown) {
  EXPECT_EQ(SYSTEMERROR_FACADE_NOT_INITIALIZED, UtilityInstanceError());
  for (int iRound = 0; iRound < 2; ++iRound) {
    auto pFirst = std::make_unique<NetDup>();
    ASSERT_TRUE(pFirst->IsValid());
    EXPECT_NE(nullptr, pFirst->GetNode());
    EXPECT_NE(nullptr, pFirst->GetStore());
    // The control interfaces are the context's: the program's object interface and the middleware's own.
    ASSERT_NE(nullptr, pFirst->GetDOCtrlInterface());
    EXPECT_EQ(pFirst->GetDOCtrlInterface(), UserDOCtrlInterface::GetInstance());
    ASSERT_NE(nullptr, CoreDOCtrlInterface::GetInstance());
    EXPECT_EQ(pFirst->GetStore(), CoreDOCtrlInterface::GetInstance()->GetDOS());
    // Each start numbers the well-known handles from 1 again.
    EXPECT_EQ(DOHandle::Make(APPLICATION_CLASSID, 1), ApplicationClass::s_whApplication.GetHandle());
    EXPECT_NE(nullptr, UtilitySubsystem::GetTaskScheduler());
    EXPECT_TRUE(NetworkSubsystem::IsStarted());
    {
      NetDup oSecond;
      EXPECT_FALSE(oSecond.IsValid());
    }
    EXPECT_EQ(1u, ProductFacade::GetFacadeCount());
    EXPECT_NE(nullptr, UtilitySubsystem::GetInstance());
    EXPECT_EQ(pFirst.get(), ControlInterface::GetInstance(INSTANCE_PRODUCT_FACADE));
    pFirst.reset();
    EXPECT_EQ(0u, ProductFacade::GetFacadeCount());
    EXPECT_EQ(SYSTEMERROR_FACADE_NOT_INITIALIZED, UtilityInstanceError());
    EXPECT_FALSE(NetworkSubsystem::IsStarted());
    EXPECT_FALSE(ApplicationClass::s_whApplication.IsInitialized());
    EXPECT_EQ(nullptr, UserDOCtrlInterface::GetInstance());
    EXPECT_EQ(nullptr, CoreDOCtrlInterface::GetInstance());
    char szText[64];
    SystemError::GetErrorText(0xE0010004, szText, sizeof szText);
    EXPECT_STREQ("Unknown error code", szText);
  }
}

// Space 0 is the factory's session space from the facade's start, with no stations until the session's
// root group is known; the facade's deletion removes it.
TEST(FacadeTest, SpaceZeroIsTheSessionSpaceWhileTheFacadeLives) {
  auto pFacade = std::make_unique<NetDup>();
  ASSERT_TRUE(pFacade->IsValid());
  DuplicationSpaceTable* pTable = DuplicationSpaceTable::GetInstance();
  auto* pSpace = dynamic_cast<GroupDuplicationSpace*>(pTable->Find(0));
  ASSERT_NE(nullptr, pSpace);
  EXPECT_EQ(INVALID_DOHANDLE, pSpace->GetStationGroup());
  ASSERT_TRUE(pFacade->GetApplicationCtrlInterface()->CreateLocalApplication());
  EXPECT_EQ(pSpace, pTable->Find(0));
  EXPECT_NE(INVALID_DOHANDLE, pSpace->GetStationGroup());
  pFacade.reset();
  EXPECT_EQ(nullptr, pTable->Find(0));
}

// A teardown that finds the session interface unbound already, or the process's signature gone, fails its
// check and still stops the middleware; an ordinary one fails none.
TEST(FacadeTest, TeardownChecksTheUnbindingAndTheSignature) {
  struct Case {
    bool bUnbind, bDropSignature;
    const char* szFailed;
  };
  for (const Case& c : {Case{false, false, nullptr}, Case{true, false, "false : System check failed (ProductFacade.cpp"},
                        Case{false, true, "false : System check failed (NetworkSignature.cpp"}}) {
    SCOPED_TRACE(c.bUnbind ? "unbound" : c.bDropSignature ? "no signature" : "ordinary");
    auto pFacade = std::make_unique<NetDup>();
    ASSERT_TRUE(pFacade->IsValid());
    if (c.bUnbind) {
      ASSERT_TRUE(pFacade->GetApplicationCtrlInterface()->DissociateDOS());
    }
    if (c.bDropSignature) DestroyLocalNetworkSignature();
    netduptest::TraceCapture oCapture;
    pFacade.reset();
    if (c.szFailed == nullptr)
      EXPECT_FALSE(oCapture.Contains("System check failed"));
    else
      EXPECT_EQ(1u, oCapture.Count(c.szFailed));
    EXPECT_EQ(SYSTEMERROR_FACADE_NOT_INITIALIZED, UtilityInstanceError());
  }
}

}  // namespace

namespace {

std::uint32_t LastErrorOf(bool bResult) { return bResult ? 0 : SystemError::GetLast(); }

// A station alone in its session: the transitions allowed from each state, and the code of the others.
TEST(SessionInterfaceTest, SystemStateTransitions) {
  NetDup oFacade;
  ASSERT_TRUE(oFacade.IsValid());
  ApplicationCtrlInterface* pApp = oFacade.GetApplicationCtrlInterface();
  ASSERT_EQ(pApp, ApplicationCtrlInterface::GetInstance());
  ASSERT_TRUE(pApp->CreateApplicationOnPort(netduptest::FreeUdpPort()));
  // The session's object comes first: a second creation finds it made.
  EXPECT_EQ(SYSTEMERROR_OBJDUP_WKHANDLE_ALREADY_CREATED, LastErrorOf(pApp->CreateApplicationOnPort(netduptest::FreeUdpPort())));
  EXPECT_TRUE(pApp->IsPrimary());
  EXPECT_EQ(1u, pApp->NbStations());
  EXPECT_EQ(pApp->GetStationID(), pApp->GetMasterStationID());
  EXPECT_EQ(0u, pApp->GetSystemState());
  const std::uint32_t E = SYSTEMERROR_DC_INVALID_STATE_TRANSITION;
  struct Step {
    bool (ApplicationCtrlInterface::*pfTransition)();
    std::uint32_t ulError, ulStateAfter;
  };
  const Step aSteps[] = {
      {&ApplicationCtrlInterface::SuspendApplication, E, 0}, {&ApplicationCtrlInterface::ResumeApplication, E, 0},
      {&ApplicationCtrlInterface::StartApplication, 0, 1},   {&ApplicationCtrlInterface::StartApplication, E, 1},
      {&ApplicationCtrlInterface::ResumeApplication, E, 1},  {&ApplicationCtrlInterface::SuspendApplication, 0, 2},
      {&ApplicationCtrlInterface::SuspendApplication, E, 2}, {&ApplicationCtrlInterface::ResumeApplication, 0, 1},
      {&ApplicationCtrlInterface::TerminateApplication, 0, 3}, {&ApplicationCtrlInterface::TerminateApplication, E, 3},
      {&ApplicationCtrlInterface::StartApplication, E, 3},
  };
  for (std::size_t ui = 0; ui < std::size(aSteps); ++ui) {
    SCOPED_TRACE(ui);
    EXPECT_EQ(aSteps[ui].ulError, LastErrorOf((pApp->*aSteps[ui].pfTransition)()));
    EXPECT_EQ(aSteps[ui].ulStateAfter, pApp->GetSystemState());
  }
  EXPECT_TRUE(pApp->SetUserDefinedState(77));
  EXPECT_EQ(77u, pApp->GetUserDefinedState());
}

TEST(SessionInterfaceTest, AnUnboundOrSecondInterfaceRefusesItsWork) {
  ApplicationCtrlInterface oUnbound;
  ASSERT_TRUE(oUnbound.IsValid());
  EXPECT_EQ(SYSTEMERROR_GEN_NETDUP_NOT_INITIALIZED, LastErrorOf(oUnbound.StartApplication()));
  EXPECT_EQ(INVALID_STATION_ID, oUnbound.GetStationID());
  EXPECT_EQ(0u, oUnbound.NbStations());
  // The facade's own default interface cannot register beside it: the facade is invalid.
  NetDup oFacade;
  EXPECT_FALSE(oFacade.IsValid());
  ApplicationCtrlInterface oSecond;
  EXPECT_FALSE(oSecond.IsValid());
  SystemError::ClearLast();
  EXPECT_FALSE(oSecond.StartApplication());
  EXPECT_EQ(nullptr, oSecond.GetLocalNetworkSignature());
  EXPECT_EQ(0u, SystemError::GetLast());
}

// A bound interface is not bound again: the second binding fails its check and changes nothing, so a
// station that joins afterwards gets one object of its own, and the interface unbinds once.
TEST(SessionInterfaceTest, ABoundInterfaceIsNotBoundAgain) {
  // Captured until the facade's threads have ended.
  netduptest::TraceCapture oCapture;
  NetDup oFacade;
  ASSERT_TRUE(oFacade.IsValid());
  ApplicationCtrlInterface* pApp = oFacade.GetApplicationCtrlInterface();
  ASSERT_TRUE(pApp->CreateLocalApplication());
  EXPECT_FALSE(pApp->AssociateDOS(oFacade.GetStore(), oFacade.GetNode()));
  EXPECT_EQ(1u, oCapture.Count("!m_pDOS : System check failed (ApplicationCtrlInterface.cpp"));
  EXPECT_EQ(oFacade.GetStore(), pApp->GetAssociatedDOS());
  PeerNode oJoiner(oFacade.GetNode()->GetCluster());
  oJoiner.SetID(5);
  oFacade.GetNode()->GetCluster()->NotifyNodeAdded(&oJoiner);
  EXPECT_EQ(2u, Stations::GetRootGroupMembers().size());
  EXPECT_TRUE(pApp->DissociateDOS());
  EXPECT_FALSE(pApp->DissociateDOS());
}

// A handler whose ReceiveMessages takes its time, and may unbind the interface from inside.
class SlowHandler : public UserApplicationCtrlInterface {
 public:
  std::atomic<int> iEntered{0}, iLeft{0};
  bool bUnbindInside = false;
  void ReceiveMessages(std::uint32_t, std::uint32_t, const std::uint8_t*) override {
    ++iEntered;
    if (bUnbindInside) {
      EXPECT_TRUE(DissociateDOS());
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ++iLeft;
  }
};

// A user message as it arrives from station 2, read position after the algorithm's key.
void DeliverUserMessage(UserCommunications& oAlgorithm) {
  AssembledMessage oMessage;
  oMessage.pMessage = std::make_unique<Message>();
  const std::uint8_t aucData[3] = {1, 2, 3};
  oMessage.pMessage->AddULong(2).AddULong(3).AddData(aucData, 3);
  oMessage.pMessage->Rewind();
  oAlgorithm.HandleMessage(oMessage);
}

// Unbinding waits for a message callback under way on another thread, and none starts afterwards: the
// program's handler and the store are never used while they are being unbound.
TEST(SessionInterfaceTest, UnbindingWaitsForAMessageUnderWay) {
  SlowHandler oHandler;
  NetDup oFacade(&oHandler);
  ASSERT_TRUE(oFacade.IsValid());
  ASSERT_TRUE(oHandler.CreateLocalApplication());
  UserCommunications oAlgorithm;
  std::thread oDispatch([&] { DeliverUserMessage(oAlgorithm); });
  while (oHandler.iEntered == 0) std::this_thread::yield();
  EXPECT_TRUE(oHandler.DissociateDOS());
  EXPECT_EQ(1, oHandler.iLeft.load());
  oDispatch.join();
  netduptest::TraceCapture oCapture;
  DeliverUserMessage(oAlgorithm);
  EXPECT_EQ(1, oHandler.iEntered.load());
  // Refused as a message whose key names no algorithm, not dropped unseen.
  EXPECT_EQ(1u, oCapture.Count("Cluster Dispatcher received an invalid algo key (80000)"));
  EXPECT_EQ(nullptr, oHandler.GetAssociatedDOS());
}

// A lone station's message to all goes nowhere and succeeds.
TEST(SessionInterfaceTest, AMessageToAllOfALoneStationSucceeds) {
  NetDup oFacade;
  ASSERT_TRUE(oFacade.IsValid());
  ASSERT_TRUE(oFacade.GetApplicationCtrlInterface()->CreateApplicationOnPort(netduptest::FreeUdpPort()));
  auto* pAlgorithm =
      static_cast<UserCommunications*>(oFacade.GetNode()->GetCluster()->GetAlgorithm(ALGO_USER_COMMUNICATIONS));
  ASSERT_NE(nullptr, pAlgorithm);
  const std::uint8_t aucData[2] = {'@', 0};
  EXPECT_TRUE(pAlgorithm->SendToAll(sizeof aucData, aucData));
  EXPECT_TRUE(oFacade.GetApplicationCtrlInterface()->BroadcastUserMessage(sizeof aucData, aucData));
}

// A handler may unbind from inside its own callback: the unbinding does not wait for itself.
TEST(SessionInterfaceTest, AHandlerMayUnbindFromItsOwnCallback) {
  SlowHandler oHandler;
  oHandler.bUnbindInside = true;
  NetDup oFacade(&oHandler);
  ASSERT_TRUE(oFacade.IsValid());
  ASSERT_TRUE(oHandler.CreateLocalApplication());
  UserCommunications oAlgorithm;
  std::thread oDispatch([&] { DeliverUserMessage(oAlgorithm); });
  oDispatch.join();
  EXPECT_EQ(1, oHandler.iLeft.load());
  EXPECT_EQ(nullptr, oHandler.GetAssociatedDOS());
}

// The program deletes its handler before the facade: the facade's teardown does not touch it.
TEST(SessionInterfaceTest, AHandlerDeletedBeforeTheFacadeIsNotUsed) {
  auto pHandler = std::make_unique<UserApplicationCtrlInterface>();
  NetDup oFacade(pHandler.get());
  ASSERT_TRUE(oFacade.IsValid());
  ASSERT_TRUE(pHandler->CreateApplicationOnPort(netduptest::FreeUdpPort()));
  pHandler.reset();
  EXPECT_EQ(nullptr, ApplicationCtrlInterface::GetInstance());
}

}  // namespace

namespace {

// A session of this station alone: its objects are made, nothing listens for joiners, and a second
// creation is refused.
TEST(SessionInterfaceTest, ALocalSessionListensToNothing) {
  NetDup oFacade;
  ASSERT_TRUE(oFacade.IsValid());
  ApplicationCtrlInterface* pApp = oFacade.GetApplicationCtrlInterface();
  ASSERT_TRUE(pApp->CreateLocalApplication());
  EXPECT_EQ(nullptr, oFacade.GetNode()->GetCluster()->GetChannel());
  EXPECT_EQ(nullptr, oFacade.GetNode()->GetNetwork()->GetChannel(DuplicatedObjectStore::UPDATE_CHANNEL_NUMBER));
  EXPECT_TRUE(pApp->IsPrimary());
  EXPECT_EQ(1u, pApp->GetStationID());
  DuplicatedObject* pApplication = oFacade.GetStore()->FindAndRef(ApplicationClass::s_whApplication);
  ASSERT_NE(nullptr, pApplication);
  EXPECT_TRUE(pApplication->IsADuplicationMaster());
  oFacade.GetStore()->Release(pApplication->GetHandle());
  EXPECT_TRUE(pApp->StartApplication());
  EXPECT_EQ(1u, pApp->GetSystemState());
  EXPECT_EQ(SYSTEMERROR_OBJDUP_WKHANDLE_ALREADY_CREATED, LastErrorOf(pApp->CreateLocalApplication()));
  // The station's own object is the root group's only member.
  const DOHandle dohOwn = Stations::GetLocalStation();
  ASSERT_EQ(STATION_CLASSID, dohOwn.GetClassID());
  EXPECT_EQ(std::vector<std::uint32_t>{dohOwn.GetValue()}, Stations::GetRootGroupMembers());
  DuplicatedObject* pOwn = oFacade.GetStore()->FindAndRef(dohOwn);
  ASSERT_NE(nullptr, pOwn);
  EXPECT_EQ(1u, StationDO::From(pOwn)->ulStationID.load());
  EXPECT_TRUE(pOwn->IsADuplicationMaster());
  oFacade.GetStore()->Release(dohOwn);
}

// A session whose port is taken does not start, and leaves nothing behind: the next port works.
TEST(SessionInterfaceTest, ACreationOnATakenPortCanBeRetriedOnAnother) {
  NetDup oFacade;
  ASSERT_TRUE(oFacade.IsValid());
  const std::uint16_t usTaken = netduptest::FreeUdpPort();
  const int iSocket = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(iSocket, 0);
  sockaddr_in oAddress{};
  oAddress.sin_family = AF_INET;
  oAddress.sin_port = htons(usTaken);
  oAddress.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(0, bind(iSocket, reinterpret_cast<sockaddr*>(&oAddress), sizeof oAddress));
  ApplicationCtrlInterface* pApp = oFacade.GetApplicationCtrlInterface();
  EXPECT_FALSE(pApp->CreateApplicationOnPort(usTaken));
  EXPECT_FALSE(oFacade.GetStore()->Contains(ApplicationClass::s_whApplication));
  EXPECT_FALSE(pApp->GetLocalNetworkSignature()->GetHostFlag());
  close(iSocket);
  EXPECT_TRUE(pApp->CreateApplicationOnPort(netduptest::FreeUdpPort())) << std::hex << SystemError::GetLast();
  EXPECT_TRUE(pApp->IsPrimary());
  EXPECT_EQ(1u, pApp->NbStations());
}

TEST(SessionInterfaceTest, TheSessionClassesKnowTheirKinds) {
  NetDup oFacade;
  ASSERT_TRUE(oFacade.IsValid());
  struct Case {
    std::uint32_t ulClassID;
    std::vector<std::uint32_t> vKinds;
  };
  // Every dataset of theirs has its counters, under the dataset's name.
  for (const char* szDataSet : {"StationInfo", "ApplicationInfo", "ApplicationState", "UserDefinedState", "DOGroupMembers"})
    EXPECT_TRUE(DataSetPerfCounters::Get(szDataSet)->IsRegistered()) << szDataSet;
  for (const Case& c : {Case{STATION_CLASSID, {2, 1}}, Case{APPLICATION_CLASSID, {3, 1}}, Case{STATION_GROUP_CLASSID, {5, 4, 1}}}) {
    const DOClass* pClass = DOClassesTable::Get(c.ulClassID);
    ASSERT_NE(nullptr, pClass);
    for (std::uint32_t ulKind = 1; ulKind <= 7; ++ulKind) {
      const bool bKind = std::find(c.vKinds.begin(), c.vKinds.end(), ulKind) != c.vKinds.end();
      EXPECT_EQ(bKind, pClass->IsAKindOf(ulKind)) << c.ulClassID << " of kind " << ulKind;
      // A class matches its own ID and its bases', as it is a kind of them.
      EXPECT_EQ(bKind, pClass->MatchesClass(ulKind)) << c.ulClassID << " matching " << ulKind;
    }
  }
}

// The well-known object is made once per station, and a station that made one joins nothing: it is
// refused before any traffic.
TEST(SessionInterfaceTest, WellKnownObjectsAreMadeOnceAndForbidAJoin) {
  NetDup oFacade;
  ASSERT_TRUE(oFacade.IsValid());
  CoreDOCtrlInterface* pCore = CoreDOCtrlInterface::GetInstance();
  ASSERT_NE(nullptr, pCore);
  DuplicatedObject* pDO = pCore->CreateWellKnownDO(ApplicationClass::s_whApplication);
  ASSERT_NE(nullptr, pDO);
  EXPECT_EQ(ApplicationClass::s_whApplication.GetHandle(), pDO->GetHandle());
  EXPECT_EQ(1u, pDO->GetMasterStation());
  SystemError::ClearLast();
  EXPECT_EQ(nullptr, pCore->CreateWellKnownDO(ApplicationClass::s_whApplication));
  EXPECT_EQ(SYSTEMERROR_OBJDUP_WKHANDLE_ALREADY_CREATED, SystemError::GetLast());
  DOClassesTable::Get(APPLICATION_CLASSID)->DeleteInstance(pDO);
  ApplicationCtrlInterface* pApp = oFacade.GetApplicationCtrlInterface();
  EXPECT_EQ(SYSTEMERROR_OBJDUP_INVALID_WKHANDLE_CREATION, LastErrorOf(pApp->JoinApplication("127.0.0.1", 9)));
  EXPECT_EQ(CLUSTER_ROLE_NONE, oFacade.GetNode()->GetRole());
}

// A well-known object made in a session has its handle's ID and takes none from the session's range: the
// objects made before and after it are numbered one after the other.
TEST(SessionInterfaceTest, AWellKnownObjectMadeInASessionTakesNoObjectID) {
  NetDup oFacade;
  ASSERT_TRUE(oFacade.IsValid());
  ASSERT_TRUE(oFacade.GetApplicationCtrlInterface()->CreateLocalApplication());
  DOClassesTable::Register(netduptest::TEST_CLASSID, new netduptest::TestCarClass);
  // Listed until the facade's teardown forgets every handle.
  static WKHandle s_whCar;
  s_whCar.Init(netduptest::TEST_CLASSID);
  UserDOCtrlInterface* pUser = oFacade.GetDOCtrlInterface();
  DuplicatedObject* pBefore = pUser->CreateDO(netduptest::TEST_CLASSID);
  DuplicatedObject* pWellKnown = pUser->CreateWellKnownDO(s_whCar);
  DuplicatedObject* pAfter = pUser->CreateDO(netduptest::TEST_CLASSID);
  ASSERT_NE(nullptr, pBefore);
  ASSERT_NE(nullptr, pWellKnown);
  ASSERT_NE(nullptr, pAfter);
  EXPECT_EQ(s_whCar.GetHandle(), pWellKnown->GetHandle());
  EXPECT_EQ(1u, pWellKnown->GetMasterStation());
  EXPECT_TRUE(s_whCar.IsCreated());
  EXPECT_EQ(pBefore->GetHandle().GetObjectID() + 1, pAfter->GetHandle().GetObjectID());
  for (DuplicatedObject* pDO : {pBefore, pWellKnown, pAfter}) DOClassesTable::Get(netduptest::TEST_CLASSID)->DeleteInstance(pDO);
}

// The creator of a session that then joins another is refused for its session's object, before its node
// sends the host anything; its own session goes on.
TEST(SessionInterfaceTest, ACreatorThatJoinsIsRefusedBeforeAnyTraffic) {
  NetDup oFacade;
  ASSERT_TRUE(oFacade.IsValid());
  ApplicationCtrlInterface* pApp = oFacade.GetApplicationCtrlInterface();
  ASSERT_TRUE(pApp->CreateApplicationOnPort(netduptest::FreeUdpPort()));
  const int iHost = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(iHost, 0);
  sockaddr_in oAddress{};
  oAddress.sin_family = AF_INET;
  oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(iHost, reinterpret_cast<sockaddr*>(&oAddress), sizeof oAddress));
  socklen_t ulLength = sizeof oAddress;
  ASSERT_EQ(0, getsockname(iHost, reinterpret_cast<sockaddr*>(&oAddress), &ulLength));
  EXPECT_EQ(SYSTEMERROR_OBJDUP_INVALID_WKHANDLE_CREATION, LastErrorOf(pApp->JoinApplication("127.0.0.1", ntohs(oAddress.sin_port))));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  char acDatagram[64];
  EXPECT_LT(recv(iHost, acDatagram, sizeof acDatagram, 0), 0);
  close(iHost);
  EXPECT_TRUE(pApp->IsPrimary());
  EXPECT_EQ(1u, pApp->NbStations());
}

// A station's object whose station has no peer store here stays unconnected, with the lookup's warning, and
// nothing is sent to it.
TEST(SessionInterfaceTest, AStationWithoutAPeerStoreIsNotFound) {
  NetDup oFacade;
  ASSERT_TRUE(oFacade.IsValid());
  ASSERT_TRUE(oFacade.GetApplicationCtrlInterface()->CreateLocalApplication());
  StationDO oStranger;
  oStranger.ulStationID = 9;
  SystemError::ClearLast();
  EXPECT_FALSE(oStranger.pLink->IsConnected());
  EXPECT_EQ(SYSTEMERROR_GEN_ITEM_NOT_FOUND, SystemError::GetLast());
  SystemError::ClearLast();
  Message oMessage;
  oMessage.AddULong(1);
  EXPECT_FALSE(oStranger.pLink->SendMessage(oMessage, true));
  EXPECT_EQ(SYSTEMERROR_GEN_ITEM_NOT_FOUND, SystemError::GetLast());
}

// Objects of the program's classes need a session before they are published; waiting for an object that
// never comes ends with the time-out's code.
TEST(SessionInterfaceTest, PublicationNeedsASessionAndAWaitEnds) {
  NetDup oFacade;
  ASSERT_TRUE(oFacade.IsValid());
  UserDOCtrlInterface* pUser = oFacade.GetDOCtrlInterface();
  DOClassesTable::Register(netduptest::TEST_CLASSID, new netduptest::TestCarClass);
  DuplicatedObject* pDO = pUser->CreateDO(netduptest::TEST_CLASSID);
  ASSERT_NE(nullptr, pDO);
  EXPECT_EQ(SYSTEMERROR_DC_NOT_INITIALIZED, LastErrorOf(pUser->PublishDO(pDO)));
  ASSERT_TRUE(oFacade.GetApplicationCtrlInterface()->CreateLocalApplication());
  ASSERT_TRUE(pUser->PublishDO(pDO));
  EXPECT_TRUE(pUser->WaitForDO(pDO->GetHandle(), 250));
  EXPECT_EQ(SYSTEMERROR_GEN_TIMEOUT, LastErrorOf(pUser->WaitForDO(DOHandle::Make(7, 999), 250)));
}

// A station's roles follow its own node. A joiner has its ID from the join's acceptance on: what arrives
// before its session has started is filed as a duplica of its master's, never offered as its own. Once it
// left, it is in no session again: an object it makes before its next one is its own.
TEST(SessionInterfaceTest, AStationsRolesFollowItsNodeAsItJoinsAndAfterItLeft) {
  const DOHandle dohCar = DOHandle::Make(netduptest::TEST_CLASSID, 300);
  {
    NetDup oFacade;
    ASSERT_TRUE(oFacade.IsValid());
    DOClassesTable::Register(netduptest::TEST_CLASSID, new netduptest::TestCarClass);
    DuplicatedObjectStore& oStore = *oFacade.GetStore();
    oFacade.GetNode()->SetID(2);
    AssembledMessage oDiscovery;
    oDiscovery.pMessage = ObjDupProtocol::CreateDiscoveryMessage(dohCar, 1);
    oDiscovery.pMessage->AddLong(3).AddLong(4).AddFloat(1.5f);
    oStore.HandleMessage(oDiscovery);
    ASSERT_TRUE(oStore.Contains(dohCar));
    EXPECT_EQ(DuplicatedObjectStore::ROLE_DUPLICA,
              oStore.GetDOSBP().GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)->GetProperty(dohCar));
    oStore.SessionStarted();
    ASSERT_EQ(2u, DuplicatedObject::GetLocalStationID());
  }
  NetDup oFacade;
  ASSERT_TRUE(oFacade.IsValid());
  DOClassesTable::Register(netduptest::TEST_CLASSID, new netduptest::TestCarClass);
  DuplicatedObject* pDO = oFacade.GetDOCtrlInterface()->CreateDO(netduptest::TEST_CLASSID);
  ASSERT_NE(nullptr, pDO);
  EXPECT_TRUE(pDO->IsADuplicationMaster());
  DOClassesTable::Get(netduptest::TEST_CLASSID)->DeleteInstance(pDO);
}

TEST(SessionInterfaceTest, SkipVersionCheckNeedsABoundInterface) {
  ApplicationCtrlInterface oUnbound;
  EXPECT_FALSE(oUnbound.SkipVersionCheck());
  EXPECT_EQ(SYSTEMERROR_GEN_NETDUP_NOT_INITIALIZED, SystemError::GetLast());
}

}  // namespace

namespace {

// A station alone in its session with one published object of the test class.
struct LocalSession {
  NetDup oFacade;
  DuplicatedObject* pDO = nullptr;
  LocalSession() {
    if (!oFacade.IsValid() || !oFacade.GetApplicationCtrlInterface()->CreateLocalApplication()) return;
    DOClassesTable::Register(netduptest::TEST_CLASSID, new netduptest::TestCarClass);
    DuplicatedObject* pNew = oFacade.GetDOCtrlInterface()->CreateDO(netduptest::TEST_CLASSID);
    if (oFacade.GetDOCtrlInterface()->PublishDO(pNew)) pDO = pNew;
  }
};

// Alone in its session, a station has nowhere to send an object; a refusing object is not even asked
// twice, and a forced emigration still finds no peer.
TEST(MigrationTest, AnObjectOfALoneStationCannotEmigrate) {
  LocalSession oSession;
  ASSERT_NE(nullptr, oSession.pDO);
  DuplicatedObjectStore& oStore = *oSession.oFacade.GetStore();
  DuplicatedObject* pDO = oSession.pDO;
  SystemError::ClearLast();
  EXPECT_FALSE(Migration::Emigrate(oStore, pDO, Migration::MIGRATE_TO_ANY_LOCATION, Migration::REASON_LOAD_BALANCING));
  EXPECT_EQ(0u, SystemError::GetLast());
  std::uint32_t ulNewMaster = 77;
  EXPECT_FALSE(Migration::Emigrate(oStore, pDO, Migration::MIGRATE_TO_ANY_LOCATION,
                                   Migration::REASON_REQUEST | Migration::APPROVED, &ulNewMaster));
  EXPECT_EQ(SYSTEMERROR_OBJDUP_CANNOT_EMIGRATE, SystemError::GetLast());
  EXPECT_EQ(77u, ulNewMaster);
  EXPECT_TRUE(pDO->IsADuplicationMaster());
  // The session's object is well known: it leaves with its station without asking its class.
  DuplicatedObject* pApplication = oStore.FindAndRef(ApplicationClass::s_whApplication);
  ASSERT_NE(nullptr, pApplication);
  EXPECT_TRUE(Migration::ApproveEmigration(pApplication, Migration::REASON_LEAVE));
  EXPECT_FALSE(Migration::ApproveEmigration(pApplication, Migration::REASON_LOAD_BALANCING));
  oStore.Release(pApplication->GetHandle());
}

// A master change that names other stations only records the new master; one that names this station
// as the new master promotes the copy, and one away from it demotes it.
TEST(MigrationTest, MasterChangesRecordPromoteAndDemote) {
  LocalSession oSession;
  ASSERT_NE(nullptr, oSession.pDO);
  DuplicatedObjectStore& oStore = *oSession.oFacade.GetStore();
  DuplicatedObject* pDO = oSession.pDO;
  EXPECT_TRUE(Migration::ChangeMaster(oStore, pDO, 1, 4));
  EXPECT_TRUE(pDO->IsADuplica());
  EXPECT_TRUE(Migration::ChangeMaster(oStore, pDO, 4, 5));
  EXPECT_EQ(5u, pDO->GetMasterStation());
  EXPECT_TRUE(Migration::ChangeMaster(oStore, pDO, 5, 1));
  EXPECT_TRUE(pDO->IsADuplicationMaster());
}

// A primary recovering a failed station's objects counts a fault for each one whose class it asks: the
// session's well-known objects are taken over without asking, and count nothing.
TEST(FailureRecoveryTest, OnlyTheObjectsWhoseClassIsAskedCountAsFaults) {
  LocalSession oSession;
  ASSERT_NE(nullptr, oSession.pDO);
  DuplicatedObjectStore& oStore = *oSession.oFacade.GetStore();
  // Listed until the facade's teardown forgets every handle.
  static WKHandle s_whCar;
  s_whCar.Init(netduptest::TEST_CLASSID);
  const DOHandle dohCar = DOHandle::Make(netduptest::TEST_CLASSID, 300);
  for (const DOHandle doh : {s_whCar.GetHandle(), dohCar}) {
    AssembledMessage oDiscovery;
    oDiscovery.pMessage = ObjDupProtocol::CreateDiscoveryMessage(doh, 5);
    oDiscovery.pMessage->AddLong(3).AddLong(4).AddFloat(1.5f);
    oStore.HandleMessage(oDiscovery);
    ASSERT_TRUE(oStore.Contains(doh));
  }
  FailureRecoveryMecanism oRecovery;
  oRecovery.Associate(&oStore, oSession.oFacade.GetNode());
  const std::uint32_t ulFaults = oStore.GetProtocol().GetFaultsCounter().GetValue();
  // The test car's class refuses: only the well-known object is taken over.
  EXPECT_EQ(1u, oRecovery.RecoverObjectsOf(5));
  EXPECT_EQ(ulFaults + 1, oStore.GetProtocol().GetFaultsCounter().GetValue());
  EXPECT_FALSE(oStore.Contains(dohCar));
  DuplicatedObject* pWellKnown = oStore.FindAndRef(s_whCar);
  ASSERT_NE(nullptr, pWellKnown);
  EXPECT_TRUE(pWellKnown->IsADuplicationMaster());
  oStore.Release(s_whCar);
}

TEST(LoadBalancingTest, LoadsAreRatedAgainstTheDesiredShare) {
  struct Case {
    double dActual, dDesired;
    Load::State eState;
  };
  for (const Case& c : {Case{3.5, 4, Load::LOW}, Case{3.6, 4, Load::FAIR}, Case{4.4, 4, Load::FAIR},
                        Case{4.5, 4, Load::HIGH}, Case{10, 4, Load::HIGH}})
    EXPECT_EQ(c.eState, Load::Rate(c.dActual, c.dDesired)) << c.dActual << " of " << c.dDesired;
}

// Over 90% of an even share is too much; exactly 90% is not.
TEST(LoadBalancingTest, AStationIsOverloadedAboveNinetyPercentOfTheAverage) {
  struct Case {
    std::uint32_t ulMasters, ulDuplicas, ulStations;
    bool bOverloaded;
  };
  for (const Case& c : {Case{10, 2, 3, true}, Case{9, 91, 10, false}, Case{10, 90, 10, true}, Case{0, 0, 1, false},
                        Case{1, 0, 1, true}})
    EXPECT_EQ(c.bOverloaded, Load::IsOverloaded(c.ulMasters, c.ulDuplicas, c.ulStations))
        << c.ulMasters << " of " << c.ulMasters + c.ulDuplicas << " on " << c.ulStations;
}

// One step on the caller's thread is refused while the activity runs periodically.
TEST(LoadBalancingTest, ASingleStepWaitsForThePeriodicRunToStop) {
  NetDup oFacade;
  ASSERT_TRUE(oFacade.IsValid());
  ASSERT_NE(nullptr, LoadBalancingActivity::GetInstance());
  ASSERT_TRUE(oFacade.GetApplicationCtrlInterface()->CreateLocalApplication());
  EXPECT_TRUE(oFacade.RunLoadBalancingOnce());
  ASSERT_TRUE(oFacade.StartLoadBalancing(50));
  EXPECT_EQ(SYSTEMERROR_GEN_INVALID_OPERATION, LastErrorOf(oFacade.RunLoadBalancingOnce()));
  oFacade.StopLoadBalancing();
  EXPECT_TRUE(oFacade.RunLoadBalancingOnce());
  // Started again, it is stopped by the facade's teardown.
  EXPECT_TRUE(oFacade.StartLoadBalancing(50));
}

}  // namespace
