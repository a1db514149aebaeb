// A facade deleted while one of the middleware's threads does not end (a cluster handler, an object
// handler, a fault thread) waits for it within its limit, says so, and frees nothing that thread still
// uses: the thread goes on through the kept objects once it is let go (AddressSanitizer would report any
// of them freed), and nothing kept is reported lost at exit. Each case runs in a process of its own, since
// a give-up leaves that process's middleware unable to start again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "Cluster/DCAlgorithm.h"
#include "Cluster/Node.h"
#include "Facade/ProductFacade.h"
#include "Gate.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DOCtrlInterface.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/ObjDupProtocol.h"
#include "ObjDupTestClass.h"
#include "Session/ApplicationCtrlInterface.h"
#include "TraceCapture.h"
#include "Utility/Abandoned.h"
#include "Utility/Message.h"

namespace {

constexpr std::uint32_t LIMIT_MS = 300;

using netduptest::Gate;

// An object interface whose discovery callback, run on the store's dispatch, does not return until let go.
class StuckDiscovery : public UserDOCtrlInterface {
 public:
  void DiscoveryEvent(DOHandle) override { oGate.Wait(); }
  Gate oGate;
};

// A cluster algorithm whose handler does not return until let go.
class StuckAlgorithm : public DCAlgorithm {
 public:
  static constexpr std::uint32_t KEY = 0x70000;
  bool HandleMessage(AssembledMessage&) override {
    oGate.Wait();
    return true;
  }
  Gate oGate;
};

void DeclareTestCar() { DOClassesTable::Register(netduptest::TEST_CLASSID, new netduptest::TestCarClass); }

// Deletes the facade while the stuck thread runs: it gives up within a few limits, says which wait gave
// up and that the session's objects are kept, and keeps at least the store and the node.
void DeleteWhileStuck(NetDup* pFacade, const char* szWait, const netduptest::TraceCapture& oCapture) {
  const std::size_t ulKept = Abandoned::Count();
  const auto tStart = std::chrono::steady_clock::now();
  delete pFacade;
  EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(5));
  EXPECT_TRUE(oCapture.Contains(szWait)) << szWait;
  EXPECT_TRUE(oCapture.Contains("A thread of the middleware did not end"));
  EXPECT_GE(Abandoned::Count(), ulKept + 2);
}

// The middleware stays spent for the rest of the process.
void ExpectNoRestart(const netduptest::TraceCapture& oCapture) {
  NetDup oNext;
  EXPECT_FALSE(oNext.IsValid());
  EXPECT_TRUE(oCapture.Contains("The middleware was left to threads that did not end"));
}

// Runs the case in a process of its own; its failures fail the exit code. The trace is captured from the
// start and never released: the threads kept alive may trace until the process ends.
void InOwnProcess(const std::function<void(const netduptest::TraceCapture&)>& fCase) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ProductFacade::SetThreadWaitLimit(LIMIT_MS);
        static auto* pCapture = new netduptest::TraceCapture();
        fCase(*pCapture);
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(LateThread, AClusterHandlerThatDoesNotEndKeepsTheNodeAndItsAlgorithms) {
  InOwnProcess([](const netduptest::TraceCapture& oCapture) {
    auto* pFacade = new NetDup();
    ASSERT_TRUE(pFacade->IsValid());
    ASSERT_TRUE(pFacade->GetApplicationCtrlInterface()->CreateLocalApplication());
    ClusterDispatcher& oDispatcher = pFacade->GetNode()->GetCluster()->GetDispatcher();
    StuckAlgorithm oAlgorithm;
    oDispatcher.RegisterAlgorithm(StuckAlgorithm::KEY, &oAlgorithm);
    std::thread oHandler([&] {
      AssembledMessage oMessage;
      oMessage.pMessage = std::make_unique<Message>();
      oMessage.pMessage->AddULong(StuckAlgorithm::KEY);
      oDispatcher.HandleMessage(oMessage);
    });
    oAlgorithm.oGate.WaitForWaiter();
    DeleteWhileStuck(pFacade, "Gave up waiting 300 ms for the cluster messages in dispatch (a handler still runs)", oCapture);
    // Let go, the handler ends in the dispatcher that was kept.
    oAlgorithm.oGate.Open();
    oHandler.join();
    EXPECT_FALSE(oDispatcher.InHandler());
    ExpectNoRestart(oCapture);
  });
}

TEST(LateThread, AnObjectHandlerThatDoesNotEndKeepsTheStore) {
  InOwnProcess([](const netduptest::TraceCapture& oCapture) {
    ProductFacade::SetClassDeclaration(DeclareTestCar);
    StuckDiscovery oInterface;
    auto* pFacade = new NetDup(nullptr, &oInterface);
    ASSERT_TRUE(pFacade->IsValid());
    ASSERT_TRUE(pFacade->GetApplicationCtrlInterface()->CreateLocalApplication());
    DuplicatedObjectStore* pStore = pFacade->GetStore();
    const DOHandle doh = DOHandle::Make(netduptest::TEST_CLASSID, 300);
    std::thread oHandler([&] {
      auto pDiscovery = ObjDupProtocol::CreateDiscoveryMessage(doh, 4);
      pDiscovery->AddLong(1).AddLong(2).AddFloat(1.5f);
      pStore->GetProtocol().HandleMessage(*pDiscovery);
    });
    oInterface.oGate.WaitForWaiter();
    DeleteWhileStuck(pFacade, "Gave up waiting 300 ms for 1 object messages in dispatch", oCapture);
    // Let go, the handler ends its discovery in the store that was kept.
    oInterface.oGate.Open();
    oHandler.join();
    EXPECT_EQ(pStore->GetProtocol().GetDispatchInProgress(), 0u);
    ExpectNoRestart(oCapture);
  });
}

TEST(LateThread, AFaultThreadThatDoesNotEndKeepsTheClusterAndTheStore) {
  InOwnProcess([](const netduptest::TraceCapture& oCapture) {
    auto* pFacade = new NetDup();
    ASSERT_TRUE(pFacade->IsValid());
    ASSERT_TRUE(pFacade->GetApplicationCtrlInterface()->CreateLocalApplication());
    Cluster* pCluster = pFacade->GetNode()->GetCluster();
    DuplicatedObjectStore* pStore = pFacade->GetStore();
    Gate oGate;
    // Counted as the cluster counts a fault thread; let go, it reads the cluster and the store as one does.
    pCluster->ThreadStarted();
    std::thread oFault([&] {
      oGate.Wait();
      EXPECT_EQ(pCluster->GetLocalID(), 1u);
      EXPECT_EQ(pStore->GetStationID(), 1u);
      pCluster->ThreadEnded();
    });
    oGate.WaitForWaiter();
    DeleteWhileStuck(pFacade, "Gave up waiting 300 ms for 1 fault threads", oCapture);
    oGate.Open();
    oFault.join();
    ExpectNoRestart(oCapture);
  });
}

}  // namespace
