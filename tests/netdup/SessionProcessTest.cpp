// Sessions of stations built through the facade, one process each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FreePort.h"
#include "LossyLine.h"
#include "NodeProcess.h"

namespace {

using netduptest::IndexOf;
using netduptest::NodeProcess;


std::string HandleOf(const std::string& strPublished) { return strPublished.substr(strPublished.find(' ') + 1); }

// Asks until the answer is the expected one (the change travels between processes), or gives up.
std::string AskUntil(NodeProcess& oNode, const std::string& strCommand, const std::string& strExpected) {
  std::string strAnswer;
  for (int i = 0; i < 200; ++i) {
    strAnswer = oNode.Ask(strCommand, strExpected.substr(0, strExpected.find(' ')));
    if (strAnswer == strExpected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return strAnswer;
}

TEST(SessionProcesses, JoinersHearTheStartAKilledStationsObjectsAreRecoveredAndTheCreatorLeavesInOrder) {
  const std::uint16_t usPort = netduptest::FreeUdpPort();
  NodeProcess oCreator(NETDUP_SESSION_NODE, "Racing");
  NodeProcess oSecond(NETDUP_SESSION_NODE, "Racing");
  auto pThird = std::make_unique<NodeProcess>(NETDUP_SESSION_NODE, "Racing");
  ASSERT_EQ(oCreator.Ask("create " + std::to_string(usPort), "ID"), "ID 1");
  ASSERT_EQ(oSecond.Ask("join " + std::to_string(usPort), "ID"), "ID 2");
  ASSERT_EQ(pThird->Ask("join " + std::to_string(usPort), "ID"), "ID 3");
  EXPECT_EQ(AskUntil(oCreator, "stations", "STATIONS 3"), "STATIONS 3");
  EXPECT_EQ(AskUntil(oSecond, "stations", "STATIONS 3"), "STATIONS 3");
  EXPECT_EQ(oCreator.Ask("others", "OTHERS"), "OTHERS 2,3");
  EXPECT_EQ(AskUntil(*pThird, "others", "OTHERS 1,2"), "OTHERS 1,2");
  // Every station's object is in the session's root group, the creator's first, each mastered by its
  // own station.
  for (NodeProcess* pNode : {&oCreator, &oSecond, pThird.get()})
    EXPECT_EQ(AskUntil(*pNode, "group", "GROUP 1,2,3 1"), "GROUP 1,2,3 1");

  // The start reaches each joiner once; the creator, which made it, hears nothing.
  ASSERT_EQ(oCreator.Ask("start", "START"), "START 1");
  EXPECT_EQ(oSecond.WaitFor("SYSUPDATE"), "SYSUPDATE 1");
  EXPECT_EQ(pThird->WaitFor("SYSUPDATE"), "SYSUPDATE 1");
  EXPECT_EQ(oSecond.Ask("state", "STATE"), "STATE 1 1");
  EXPECT_EQ(pThird->Ask("state", "STATE"), "STATE 1 1");
  EXPECT_EQ(oCreator.Ask("state", "STATE"), "STATE 1 0");
  // A second start is a wrong transition and changes nothing.
  EXPECT_EQ(oCreator.Ask("start", "START"), "START 0 e0020007");
  // The user-defined state: each write is heard once by each joiner, the same value again too, and it
  // is no change of the system state.
  ASSERT_EQ(oCreator.Ask("userstate 5", "USERSTATE"), "USERSTATE 1");
  EXPECT_EQ(oSecond.WaitFor("USERUPDATE"), "USERUPDATE 1 5");
  ASSERT_EQ(oCreator.Ask("userstate 5", "USERSTATE"), "USERSTATE 1");
  EXPECT_EQ(oSecond.WaitFor("USERUPDATE"), "USERUPDATE 2 5");
  EXPECT_EQ(pThird->WaitFor("USERUPDATE"), "USERUPDATE 1 5");
  EXPECT_EQ(pThird->WaitFor("USERUPDATE"), "USERUPDATE 2 5");
  EXPECT_EQ(oSecond.Ask("state", "STATE"), "STATE 1 1");

  // The third station's objects: one that approves recovery, one that refuses it.
  const std::string strApproving = HandleOf(pThird->Ask("publish 1", "PUBLISHED"));
  const std::string strRefusing = HandleOf(pThird->Ask("publish 0", "PUBLISHED"));
  EXPECT_EQ(AskUntil(oSecond, "find " + strApproving, "FIND " + strApproving + " 3"), "FIND " + strApproving + " 3");
  EXPECT_EQ(AskUntil(oCreator, "find " + strRefusing, "FIND " + strRefusing + " 3"), "FIND " + strRefusing + " 3");

  pThird->Kill();
  EXPECT_EQ(oCreator.WaitFor("EVENT 2", std::chrono::seconds(30)), "EVENT 2 3");
  EXPECT_EQ(oSecond.WaitFor("EVENT 2", std::chrono::seconds(30)), "EVENT 2 3");
  // The lowest station left takes the approving object over; the refusing one is gone everywhere.
  for (NodeProcess* pNode : {&oCreator, &oSecond}) {
    EXPECT_EQ(AskUntil(*pNode, "find " + strApproving, "FIND " + strApproving + " 1"), "FIND " + strApproving + " 1");
    EXPECT_EQ(AskUntil(*pNode, "find " + strRefusing, "FIND " + strRefusing + " NONE"), "FIND " + strRefusing + " NONE");
  }
  EXPECT_EQ(AskUntil(oSecond, "stations", "STATIONS 2"), "STATIONS 2");
  EXPECT_EQ(oSecond.Ask("state", "STATE"), "STATE 1 1");
  // The failed station's object left the group everywhere.
  for (NodeProcess* pNode : {&oCreator, &oSecond}) EXPECT_EQ(AskUntil(*pNode, "group", "GROUP 1,2 1"), "GROUP 1,2 1");

  // The creator leaves in order: the other station sees it go and keeps the session's state.
  oCreator.Leave();
  EXPECT_NE(oCreator.WaitFor("LEFT", std::chrono::seconds(1)), "");
  // Its sanitizers found nothing: no object or peer was used after it had gone.
  EXPECT_EQ(0, oCreator.ExitCode());
  EXPECT_EQ(oSecond.WaitFor("EVENT 1", std::chrono::seconds(30)), "EVENT 1 1");
  EXPECT_EQ(AskUntil(oSecond, "find " + strApproving, "FIND " + strApproving + " 2"), "FIND " + strApproving + " 2");
  EXPECT_EQ(oSecond.Ask("state", "STATE"), "STATE 1 1");
  EXPECT_EQ(AskUntil(oSecond, "stations", "STATIONS 1"), "STATIONS 1");
  EXPECT_EQ(AskUntil(oSecond, "group", "GROUP 2 1"), "GROUP 2 1");
  oSecond.Leave();
  EXPECT_EQ(0, oSecond.ExitCode());
}

// Whether the node has said that exact line, reading its answers until it has or the limit passes.
bool Said(NodeProcess& oNode, const std::string& strLine, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto tEnd = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto& vecLines = oNode.Lines();
    if (std::find(vecLines.begin(), vecLines.end(), strLine) != vecLines.end()) return true;
    if (std::chrono::steady_clock::now() > tEnd) return false;
    oNode.Ask("state", "STATE");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The creator killed: each of the two others hears the new primary promoted (kind 3, the lowest station
// left) before it hears the old primary's failure (kind 2), and neither forgets the new primary. The
// middleware's threads carry their names as the system lists them (cut to 15 characters), the fault's
// thread while it works.
TEST(SessionProcesses, AKilledCreatorsSuccessorIsAnnouncedBeforeItsFailure) {
  const std::uint16_t usPort = netduptest::FreeUdpPort();
  auto pCreator = std::make_unique<NodeProcess>(NETDUP_SESSION_NODE, "Racing");
  NodeProcess oSecond(NETDUP_SESSION_NODE, "Racing"), oThird(NETDUP_SESSION_NODE, "Racing");
  ASSERT_EQ(pCreator->Ask("create " + std::to_string(usPort), "ID"), "ID 1");
  ASSERT_EQ(oSecond.Ask("join " + std::to_string(usPort), "ID"), "ID 2");
  ASSERT_EQ(oThird.Ask("join " + std::to_string(usPort), "ID"), "ID 3");
  for (NodeProcess* pNode : {&oSecond, &oThird}) ASSERT_EQ(AskUntil(*pNode, "stations", "STATIONS 3"), "STATIONS 3");
  const std::string strThreads = oSecond.Ask("threads", "THREADS");
  for (const char* szName : {"CallbackDispatc", "DispatchManager", "TaskScheduler"})
    EXPECT_NE(strThreads.find(szName), std::string::npos) << szName << " in " << strThreads;
  EXPECT_EQ(strThreads.find("Fault Processin"), std::string::npos);
  pCreator->Kill();
  // A silent primary is a communication problem first, which its thread works on for seconds.
  // It comes once the primary's silence outlasts the time-out: asked for until then, within a bound of time.
  std::string strDuringFault;
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (strDuringFault.find("Fault Processin") == std::string::npos && std::chrono::steady_clock::now() < tEnd) {
    strDuringFault = oThird.Ask("threads", "THREADS");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_NE(strDuringFault.find("Fault Processin"), std::string::npos) << strDuringFault;
  for (NodeProcess* pNode : {&oSecond, &oThird}) {
    ASSERT_TRUE(Said(*pNode, "EVENT 2 1"));
    const auto& vecLines = pNode->Lines();
    const auto itPromoted = std::find(vecLines.begin(), vecLines.end(), "EVENT 3 2");
    const auto itFailed = std::find(vecLines.begin(), vecLines.end(), "EVENT 2 1");
    EXPECT_LT(itPromoted, itFailed);
    EXPECT_EQ(std::count(vecLines.begin(), vecLines.end(), "EVENT 3 2"), 1);
    EXPECT_EQ(AskUntil(*pNode, "stations", "STATIONS 2"), "STATIONS 2");
  }
}

// The program's callback over a selection runs on exactly the objects of that selection, on every station:
// its masters, its duplicas, or all of its objects, in handle order; one object outside the selection is
// not found.
TEST(SessionProcesses, ASelectionCallReachesExactlyTheSelectedObjectsOnEveryStation) {
  const std::uint16_t usPort = netduptest::FreeUdpPort();
  NodeProcess oFirst(NETDUP_SESSION_NODE, "Racing"), oSecond(NETDUP_SESSION_NODE, "Racing");
  ASSERT_EQ(oFirst.Ask("create " + std::to_string(usPort), "ID"), "ID 1");
  ASSERT_EQ(oSecond.Ask("join " + std::to_string(usPort), "ID"), "ID 2");
  const std::string strA = HandleOf(oFirst.Ask("publish 1", "PUBLISHED")), strB = HandleOf(oFirst.Ask("publish 0", "PUBLISHED"));
  const std::string strC = HandleOf(oSecond.Ask("publish 1", "PUBLISHED"));
  for (NodeProcess* pNode : {&oFirst, &oSecond})
    for (const auto& [strHandle, strMaster] : {std::pair{strA, "1"}, {strB, "1"}, {strC, "2"}})
      ASSERT_EQ(AskUntil(*pNode, "find " + strHandle, "FIND " + strHandle + " " + strMaster), "FIND " + strHandle + " " + strMaster);
  // In handle order: the class ID is the handle's top, so B (class 8) comes after A and C (class 7).
  EXPECT_EQ(oFirst.Ask("call masters", "CALLED"), "CALLED " + strA + "," + strB);
  EXPECT_EQ(oFirst.Ask("call duplicas", "CALLED"), "CALLED " + strC);
  EXPECT_EQ(oFirst.Ask("call all", "CALLED"), "CALLED " + strA + "," + strC + "," + strB);
  EXPECT_EQ(oSecond.Ask("call masters", "CALLED"), "CALLED " + strC);
  EXPECT_EQ(oSecond.Ask("call duplicas", "CALLED"), "CALLED " + strA + "," + strB);
  const std::string strObjectOfC = std::to_string(std::stoul(strC) & 0x3FFFFF);
  EXPECT_EQ(oSecond.Ask("callone masters " + strC, "CALLONE"), "CALLONE " + strObjectOfC);
  EXPECT_EQ(oSecond.Ask("callone duplicas " + strC, "CALLONE"), "CALLONE -1");
  EXPECT_EQ(oFirst.Ask("callone duplicas " + strC, "CALLONE"), "CALLONE " + strObjectOfC);
}

// A client that deletes its objects and quits at once, over a line that loses a tenth of its packets: the
// deletions still in retransmission reach the host before the client's departure is applied, so the host
// deletes the objects and never takes them over as a failed station's. Fifty objects, so that the line
// surely loses some: without a loss the host receives 156 datagrams from there on, which all get through
// once in about fourteen million runs (0.9^156).
TEST(SessionProcesses, ObjectsDeletedByAClientThatQuitsOverALossyLineAreNeverRecovered) {
  const std::uint16_t usPort = netduptest::FreeUdpPort();
  NodeProcess oHost(NETDUP_SESSION_NODE, "Racing", false, "--emulate");
  NodeProcess oClient(NETDUP_SESSION_NODE, "Racing", false, "--emulate");
  ASSERT_EQ(oHost.Ask("create " + std::to_string(usPort), "ID"), "ID 1");
  ASSERT_EQ(oClient.Ask("join " + std::to_string(usPort), "ID"), "ID 2");
  std::vector<std::string> vecHandles;
  for (int i = 0; i < 50; ++i) vecHandles.push_back(HandleOf(oClient.Ask("publish 1", "PUBLISHED")));
  for (const std::string& strHandle : vecHandles)
    ASSERT_EQ(AskUntil(oHost, "find " + strHandle, "FIND " + strHandle + " 2"), "FIND " + strHandle + " 2");
  for (NodeProcess* pNode : {&oHost, &oClient}) ASSERT_EQ(pNode->Ask("lossy", "LOSSY"), "LOSSY");
  for (const std::string& strHandle : vecHandles) EXPECT_EQ(oClient.Ask("delete " + strHandle, "DELETED"), "DELETED 1");
  oClient.Leave();
  EXPECT_EQ(0, oClient.ExitCode());
  EXPECT_EQ(oHost.WaitFor("EVENT 1", std::chrono::seconds(40)), "EVENT 1 2");
  for (const std::string& strHandle : vecHandles)
    EXPECT_EQ(oHost.Ask("find " + strHandle, "FIND"), "FIND " + strHandle + " NONE");
  EXPECT_EQ(AskUntil(oHost, "stations", "STATIONS 1"), "STATIONS 1");
  // The line lost some of what the host received.
  EXPECT_GT(netduptest::LostCount(oHost.Ask("lost", "LOST")), 0);
}

// The station that masters far more than its share hands the excess to the stations below it, each up to
// the even share; the moved objects change master on every station.
TEST(SessionProcesses, LoadBalancingMovesTheExcessToTheStationsBelowTheAverage) {
  const std::uint16_t usPort = netduptest::FreeUdpPort();
  NodeProcess oCreator(NETDUP_SESSION_NODE, "Racing"), oSecond(NETDUP_SESSION_NODE, "Racing"),
      oThird(NETDUP_SESSION_NODE, "Racing");
  ASSERT_EQ(oCreator.Ask("create " + std::to_string(usPort), "ID"), "ID 1");
  ASSERT_EQ(oSecond.Ask("join " + std::to_string(usPort), "ID"), "ID 2");
  ASSERT_EQ(oThird.Ask("join " + std::to_string(usPort), "ID"), "ID 3");
  EXPECT_EQ(AskUntil(oCreator, "stations", "STATIONS 3"), "STATIONS 3");
  ASSERT_EQ(oCreator.Ask("publishmany 10", "PUBLISHED"), "PUBLISHED 10");
  const std::string strOfSecond = HandleOf(oSecond.Ask("publish 1", "PUBLISHED"));
  const std::string strOfThird = HandleOf(oThird.Ask("publish 1", "PUBLISHED"));
  // Every station must see every object before the counts mean anything: the creator that has not yet
  // heard of a peer's object counts that peer's load as 0 and sends it one too many.
  const std::string strLast = HandleOf(oCreator.Ask("publish 1", "PUBLISHED"));
  for (NodeProcess* pNode : {&oSecond, &oThird})
    ASSERT_EQ(AskUntil(*pNode, "find " + strLast, "FIND " + strLast + " 1"), "FIND " + strLast + " 1");
  ASSERT_EQ(AskUntil(oCreator, "find " + strOfSecond, "FIND " + strOfSecond + " 2"), "FIND " + strOfSecond + " 2");
  ASSERT_EQ(AskUntil(oCreator, "find " + strOfThird, "FIND " + strOfThird + " 3"), "FIND " + strOfThird + " 3");
  // 11 here, 1 on each peer: the share is 13 / 3 = 4 (truncated), so 3 go to each peer.
  EXPECT_EQ(oCreator.Ask("balance", "BALANCED"), "BALANCED");
  EXPECT_EQ(AskUntil(oCreator, "masters", "MASTERS 5"), "MASTERS 5");
  EXPECT_EQ(AskUntil(oSecond, "masters", "MASTERS 4"), "MASTERS 4");
  EXPECT_EQ(AskUntil(oThird, "masters", "MASTERS 4"), "MASTERS 4");
  // Balanced now: a second step moves nothing.
  EXPECT_EQ(oCreator.Ask("balance", "BALANCED"), "BALANCED");
  EXPECT_EQ(oCreator.Ask("masters", "MASTERS"), "MASTERS 5");
  // A joiner leaves in order: the session object's master removes it from the group at its request, and
  // its objects go to the first other station.
  oThird.Leave();
  EXPECT_EQ(0, oThird.ExitCode());
  for (NodeProcess* pNode : {&oCreator, &oSecond}) EXPECT_EQ(AskUntil(*pNode, "group", "GROUP 1,2 1"), "GROUP 1,2 1");
  EXPECT_EQ(AskUntil(oCreator, "masters", "MASTERS 9"), "MASTERS 9");
  EXPECT_EQ(oSecond.Ask("masters", "MASTERS"), "MASTERS 4");
  for (NodeProcess* pNode : {&oSecond, &oCreator}) {
    pNode->Leave();
    EXPECT_EQ(0, pNode->ExitCode());
  }
}

TEST(SessionProcesses, AuthenticationDataOverItsLimitIsRefused) {
  NodeProcess oNode(NETDUP_SESSION_NODE, "Racing");
  EXPECT_EQ(oNode.Ask("auth 2049", "AUTH"), "AUTH 0 e001000b");
  EXPECT_EQ(oNode.Ask("auth 2048", "AUTH"), "AUTH 1");
  ASSERT_EQ(oNode.Ask("create " + std::to_string(netduptest::FreeUdpPort()), "ID"), "ID 1");
  EXPECT_EQ(oNode.Ask("auth 4", "AUTH"), "AUTH 0 e0020008");
}

// The host answers scans under its session's name; a search for another name finds sessions but not it.
TEST(SessionProcesses, ASessionIsFoundByNameOnTheLANAndJoined) {
  const std::uint16_t usPort = netduptest::FreeUdpPort();
  NodeProcess oHost(NETDUP_SESSION_NODE, "Racing"), oGuest(NETDUP_SESSION_NODE, "Racing");
  ASSERT_EQ(oHost.Ask("host Grid " + std::to_string(usPort), "ID"), "ID 1");
  EXPECT_EQ(oGuest.Ask("joinname Other " + std::to_string(usPort), "FAIL"), "FAIL e0010011");
  EXPECT_EQ(oGuest.Ask("joinname Grid " + std::to_string(usPort), "ID"), "ID 2");
  EXPECT_EQ(oHost.WaitFor("EVENT 0"), "EVENT 0 2");
  // User messages both ways, to one station and to all.
  EXPECT_EQ(oGuest.Ask("say 1 hello", "SAY"), "SAY 1");
  EXPECT_EQ(oHost.WaitFor("MESSAGE"), "MESSAGE 2 hello");
  EXPECT_EQ(oHost.Ask("say 0 go", "SAY"), "SAY 1");
  EXPECT_EQ(oGuest.WaitFor("MESSAGE"), "MESSAGE 1 go");
  // The guest's point of view is one of its objects: the host measures its own objects from it.
  const std::string strEye = HandleOf(oGuest.Ask("publish 1", "PUBLISHED"));
  ASSERT_EQ(oGuest.Ask("observe " + strEye, "OBSERVE"), "OBSERVE 1");
  ASSERT_EQ(oHost.Ask("publishmany 3", "PUBLISHED"), "PUBLISHED 3");
  const std::string strLast = HandleOf(oHost.Ask("publish 1", "PUBLISHED"));
  const int iExpected = std::abs(int(std::stoul(strLast) - std::stoul(strEye)));
  EXPECT_EQ(AskUntil(oHost, "distance 2 " + strLast, "DISTANCE " + std::to_string(iExpected)),
            "DISTANCE " + std::to_string(iExpected));
  // Unknown: a station that is not there, an object that is not here.
  EXPECT_EQ(oHost.Ask("distance 7 " + strLast, "DISTANCE"), "DISTANCE -1");
  EXPECT_EQ(oHost.Ask("distance 2 " + std::to_string(std::stoul(strLast) + 100), "DISTANCE"), "DISTANCE -1");
  for (NodeProcess* pNode : {&oGuest, &oHost}) {
    pNode->Leave();
    EXPECT_EQ(0, pNode->ExitCode());
  }
}

// A joiner that leaves in order: its object whose class agrees is handed to the station that stays, the
// other is deleted there, and the session's objects stay with their master.
TEST(SessionProcesses, AStationThatLeavesHandsOverWhatAgreesAndDeletesTheRestEverywhere) {
  const std::uint16_t usPort = netduptest::FreeUdpPort();
  NodeProcess oHost(NETDUP_SESSION_NODE, "Racing"), oGuest(NETDUP_SESSION_NODE, "Racing");
  ASSERT_EQ(oHost.Ask("create " + std::to_string(usPort), "ID"), "ID 1");
  ASSERT_EQ(oGuest.Ask("join " + std::to_string(usPort), "ID"), "ID 2");
  const std::string strApproving = HandleOf(oGuest.Ask("publish 1", "PUBLISHED"));
  const std::string strRefusing = HandleOf(oGuest.Ask("publish 0", "PUBLISHED"));
  for (const std::string& strHandle : {strApproving, strRefusing})
    ASSERT_EQ(AskUntil(oHost, "find " + strHandle, "FIND " + strHandle + " 2"), "FIND " + strHandle + " 2");
  oGuest.Leave();
  EXPECT_EQ(0, oGuest.ExitCode());
  EXPECT_EQ(oHost.WaitFor("EVENT 1", std::chrono::seconds(30)), "EVENT 1 2");
  EXPECT_EQ(AskUntil(oHost, "find " + strApproving, "FIND " + strApproving + " 1"), "FIND " + strApproving + " 1");
  EXPECT_EQ(AskUntil(oHost, "find " + strRefusing, "FIND " + strRefusing + " NONE"), "FIND " + strRefusing + " NONE");
  EXPECT_EQ(AskUntil(oHost, "group", "GROUP 1 1"), "GROUP 1 1");
  oHost.Leave();
  EXPECT_EQ(0, oHost.ExitCode());
}

// A second copy of the game whose hosting failed on the first copy's port joins the first copy's session:
// its objects take the IDs the host gives, not the range it took for the session it could not start, so
// no object of it takes a handle of the host's and every station sees it.
TEST(SessionProcesses, AStationWhoseHostingFailedOnATakenPortJoinsAndGetsItsObjectIDsFromTheHost) {
  const std::uint16_t usPort = netduptest::FreeUdpPort();
  NodeProcess oHost(NETDUP_SESSION_NODE, "Racing"), oSecond(NETDUP_SESSION_NODE, "Racing");
  ASSERT_EQ(oHost.Ask("create " + std::to_string(usPort), "ID"), "ID 1");
  ASSERT_NE(oSecond.Ask("create " + std::to_string(usPort), "FAIL"), "");
  ASSERT_EQ(oSecond.Ask("join " + std::to_string(usPort), "ID"), "ID 2");
  const std::string strOfHost = HandleOf(oHost.Ask("publish 1", "PUBLISHED"));
  const std::string strOfSecond = HandleOf(oSecond.Ask("publish 1", "PUBLISHED"));
  // The host hands out object IDs one after the other: the joiner's object has the next one.
  EXPECT_EQ(std::stoul(strOfSecond), std::stoul(strOfHost) + 1);
  for (NodeProcess* pNode : {&oHost, &oSecond}) {
    EXPECT_EQ(AskUntil(*pNode, "find " + strOfHost, "FIND " + strOfHost + " 1"), "FIND " + strOfHost + " 1");
    EXPECT_EQ(AskUntil(*pNode, "find " + strOfSecond, "FIND " + strOfSecond + " 2"), "FIND " + strOfSecond + " 2");
  }
  for (NodeProcess* pNode : {&oSecond, &oHost}) {
    pNode->Leave();
    EXPECT_EQ(0, pNode->ExitCode());
  }
}

// A joiner asks the host for each of its objects' IDs: the ID of the range it receives is allocated from
// it and traced as one of a range of its own would be.
TEST(SessionProcesses, AJoinerAllocatesTheIDOfTheRangeItReceivesAndTracesIt) {
  const std::uint16_t usPort = netduptest::FreeUdpPort();
  NodeProcess oHost(NETDUP_SESSION_NODE, "Racing");
  // The joiner traces its IDs (the creation level) on its standard output.
  setenv("SESSION_NODE_TRACE", "0x10", 1);
  NodeProcess oGuest(NETDUP_SESSION_NODE, "Racing");
  unsetenv("SESSION_NODE_TRACE");
  ASSERT_EQ(oHost.Ask("create " + std::to_string(usPort), "ID"), "ID 1");
  ASSERT_EQ(oGuest.Ask("join " + std::to_string(usPort), "ID"), "ID 2");
  const std::string strID = std::to_string(std::stoul(HandleOf(oGuest.Ask("publish 1", "PUBLISHED"))) & 0x3FFFFF);
  // The joiner's lines in the order it wrote them; a trace line starts with its thread's ID.
  const std::vector<std::string> vecLines = oGuest.Lines();
  const std::size_t uiReceived = IndexOf(vecLines, "Received a new ID range: <" + strID + "," + strID + ">");
  const std::size_t uiAllocated = IndexOf(vecLines, "Allocated the ID " + strID + " in the CatID context <0,1>");
  EXPECT_LT(uiReceived, vecLines.size());
  EXPECT_LT(uiAllocated, vecLines.size());
  EXPECT_LT(uiReceived, uiAllocated);
  for (NodeProcess* pNode : {&oGuest, &oHost}) {
    pNode->Leave();
    EXPECT_EQ(0, pNode->ExitCode());
  }
}

// A station that joined a session and left it creates the next one: it files its own session object as
// its master, so a station that joins it gets that object and completes its join.
TEST(SessionProcesses, AStationThatLeftASessionItJoinedCreatesTheNextOneAndIsJoined) {
  const std::uint16_t usFirst = netduptest::FreeUdpPort();
  NodeProcess oFirstHost(NETDUP_SESSION_NODE, "Racing"), oStation(NETDUP_SESSION_NODE, "Racing"),
      oGuest(NETDUP_SESSION_NODE, "Racing");
  ASSERT_EQ(oFirstHost.Ask("create " + std::to_string(usFirst), "ID"), "ID 1");
  ASSERT_EQ(oStation.Ask("join " + std::to_string(usFirst), "ID"), "ID 2");
  EXPECT_EQ(oStation.Ask("sessionrole", "SESSIONROLE"), "SESSIONROLE duplica");
  ASSERT_EQ(oStation.Ask("restart", "RESTARTED"), "RESTARTED");
  EXPECT_EQ(oFirstHost.WaitFor("EVENT 1", std::chrono::seconds(30)), "EVENT 1 2");
  const std::uint16_t usSecond = netduptest::FreeUdpPort();
  ASSERT_EQ(oStation.Ask("create " + std::to_string(usSecond), "ID"), "ID 1");
  EXPECT_EQ(oStation.Ask("sessionrole", "SESSIONROLE"), "SESSIONROLE master");
  ASSERT_EQ(oGuest.Ask("join " + std::to_string(usSecond), "ID"), "ID 2");
  EXPECT_EQ(oGuest.Ask("sessionrole", "SESSIONROLE"), "SESSIONROLE duplica");
  for (NodeProcess* pNode : {&oStation, &oGuest}) EXPECT_EQ(AskUntil(*pNode, "group", "GROUP 1,2 1"), "GROUP 1,2 1");
  for (NodeProcess* pNode : {&oGuest, &oStation, &oFirstHost}) {
    pNode->Leave();
    EXPECT_EQ(0, pNode->ExitCode());
  }
}

}  // namespace
