// Stations with object stores, each in a process of its own (netdup_objdup_node), on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "FreePort.h"
#include "LossyLine.h"
#include "NodeProcess.h"
#include "NodeReport.h"
#include "Utility/SystemError.h"

namespace {

class Station : public netduptest::NodeProcess {
 public:
  // The emulation device under every station's channels, kept clean until "lossy".
  explicit Station(bool bEmulate = false) : netduptest::NodeProcess(NETDUP_OBJDUP_NODE, "Racing", false, bEmulate ? "--emulate" : nullptr) {}
  // Asks until the answer is the expected one, or gives the last answer after the limit.
  std::string AskUntil(const std::string& strCommand, const std::string& strExpected,
                       std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto tEnd = std::chrono::steady_clock::now() + limit;
    std::string strAnswer;
    // Any answer line counts: "NONE" before an object arrives is an answer too, not a reason to wait on.
    while ((strAnswer = Ask(strCommand, "")) != strExpected && std::chrono::steady_clock::now() < tEnd)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return strAnswer;
  }
  // Creates the session on a port that nobody held a moment before, and gives the port (0 when it failed):
  // another program may bind that port first, and the station then answers that it could not make its
  // socket, so the session goes to another free port.
  std::uint16_t CreateSession() {
    const std::string strTaken = "FAIL " + netduptest::Hex(SYSTEMERROR_NET_SOCKET_CREATION);
    for (int iTry = 0; iTry < 3; ++iTry) {
      const std::uint16_t usPort = netduptest::FreeUdpPort();
      Send("primary " + std::to_string(usPort));
      std::string strAnswer;
      do strAnswer = WaitFor("");
      while (!strAnswer.empty() && strAnswer.rfind("ID", 0) != 0 && strAnswer.rfind("FAIL", 0) != 0);
      if (strAnswer == "ID 1") return usPort;
      if (strAnswer != strTaken) {
        ADD_FAILURE() << "the session did not start: \"" << strAnswer << "\"";
        return 0;
      }
    }
    ADD_FAILURE() << "every port the session was given was taken";
    return 0;
  }
};

std::string Car(const std::string& strHandle, const char* szRole, const std::string& strRest) {
  return "CAR " + strHandle + " " + szRole + " " + strRest;
}

TEST(ObjDupProcesses, ObjectsAreDiscoveredUpdatedCalledAndDeletedOnEveryStation) {
  Station oFirst, oSecond, oThird;
  const std::uint16_t usPort = oFirst.CreateSession();
  ASSERT_NE(usPort, 0);
  ASSERT_EQ(oSecond.Ask("join 127.0.0.1 " + std::to_string(usPort), "ID"), "ID 2");
  // An object made before the third station arrives is discovered by it when it joins.
  const std::string strCreated = oSecond.Ask("create", "CREATED");
  ASSERT_NE(strCreated, "");
  const std::string strCar = strCreated.substr(8);
  ASSERT_EQ(oThird.Ask("join 127.0.0.1 " + std::to_string(usPort), "ID"), "ID 3");
  for (Station* p : {&oFirst, &oSecond, &oThird}) EXPECT_EQ(p->AskUntil("peers", "PEERS 2"), "PEERS 2");

  for (Station* p : {&oFirst, &oThird}) EXPECT_EQ(p->AskUntil("show " + strCar, Car(strCar, "duplica", "0 0 0 0 0 0")),
                                                  Car(strCar, "duplica", "0 0 0 0 0 0"));
  // Updates in order: the last values hold everywhere.
  for (int i = 1; i <= 50; ++i)
    ASSERT_EQ(oSecond.Ask("set " + strCar + " " + std::to_string(i) + " " + std::to_string(-i) + " 2.5", "SET"), "SET 1");
  for (Station* p : {&oFirst, &oThird})
    EXPECT_EQ(p->AskUntil("show " + strCar, Car(strCar, "duplica", "50 -50 2.5 0 0 0")), Car(strCar, "duplica", "50 -50 2.5 0 0 0"));
  // A duplica may not update.
  EXPECT_EQ(oThird.Ask("set " + strCar + " 1 1 1", "SET"), "SET 0 e0030000");

  // A call from a duplica runs on the master with its arguments whole; the master may not call itself.
  EXPECT_EQ(oThird.Ask("steer " + strCar + " -1099511627776 3", "STEER"), "STEER 1");
  EXPECT_EQ(oSecond.AskUntil("show " + strCar, Car(strCar, "master", "50 -50 2.5 1 -1099511627776 3")),
            Car(strCar, "master", "50 -50 2.5 1 -1099511627776 3"));
  EXPECT_EQ(oSecond.Ask("steer " + strCar + " 1 1", "STEER"), "STEER 0 e0030001");

  // Deletion: refused on a duplica, a second time refused with its own code, then gone everywhere.
  EXPECT_EQ(oFirst.Ask("delete " + strCar, "DELETE"), "DELETE 0 e0030000");
  EXPECT_EQ(oSecond.Ask("delete " + strCar, "DELETE"), "DELETE 1");
  EXPECT_EQ(oSecond.Ask("delete " + strCar, "DELETE"), "DELETE 0 e0030002");
  EXPECT_EQ(oSecond.Ask("purge", "PURGED"), "PURGED");
  for (Station* p : {&oFirst, &oSecond, &oThird}) EXPECT_EQ(p->AskUntil("dos", "DOS 0"), "DOS 0");
  for (Station* p : {&oFirst, &oSecond, &oThird}) EXPECT_EQ(p->Ask("stats", "STATS").substr(0, 8), "STATS 0 ");

  // A station that leaves takes its objects with it.
  ASSERT_NE(oThird.Ask("create", "CREATED"), "");
  for (Station* p : {&oFirst, &oSecond}) ASSERT_EQ(p->AskUntil("dos", "DOS 1"), "DOS 1");
  oThird.Leave();
  EXPECT_EQ(oThird.WaitFor("LEFT", std::chrono::seconds(2)), "LEFT");
  for (Station* p : {&oFirst, &oSecond}) EXPECT_EQ(p->AskUntil("dos", "DOS 0"), "DOS 0");
}

// Three stations in one session, the second mastering a car that the others have discovered.
class ThreeStations : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::uint16_t usPort = oFirst.CreateSession();
    ASSERT_NE(usPort, 0);
    ASSERT_EQ(oSecond.Ask("join 127.0.0.1 " + std::to_string(usPort), "ID"), "ID 2");
    ASSERT_EQ(oThird.Ask("join 127.0.0.1 " + std::to_string(usPort), "ID"), "ID 3");
    for (Station* p : {&oFirst, &oSecond, &oThird}) ASSERT_EQ(p->AskUntil("peers", "PEERS 2"), "PEERS 2");
    const std::string strCreated = oSecond.Ask("create", "CREATED");
    ASSERT_NE(strCreated, "");
    strCar = strCreated.substr(8);
    for (Station* p : {&oFirst, &oThird}) ASSERT_EQ(p->AskUntil("dos", "DOS 1"), "DOS 1");
  }
  Station oFirst, oSecond, oThird;
  std::string strCar;
};

// Mastership moves on request: the new master updates, the old one has become a duplica, a third station
// follows both.
TEST_F(ThreeStations, AnObjectHandedToAnotherStationIsMasteredThere) {

  EXPECT_EQ(oSecond.Ask("emigrate " + strCar + " 7", "EMIGRATE"), "EMIGRATE 0 e0030006");
  EXPECT_EQ(oFirst.Ask("emigrate " + strCar + " 3", "EMIGRATE"), "EMIGRATE 0 e0030000");
  // The answer comes once the old master has become a duplica.
  EXPECT_EQ(oSecond.Ask("emigrate " + strCar + " 3", "EMIGRATE"), "EMIGRATE 1");
  EXPECT_EQ(oSecond.Ask("show " + strCar, "CAR"), Car(strCar, "duplica", "0 0 0 0 0 0"));
  EXPECT_EQ(oThird.AskUntil("show " + strCar, Car(strCar, "master", "0 0 0 0 0 0")), Car(strCar, "master", "0 0 0 0 0 0"));
  EXPECT_EQ(oSecond.Ask("set " + strCar + " 1 1 1", "SET"), "SET 0 e0030000");
  ASSERT_EQ(oThird.Ask("set " + strCar + " 8 9 1.5", "SET"), "SET 1");
  for (Station* p : {&oFirst, &oSecond})
    EXPECT_EQ(p->AskUntil("show " + strCar, Car(strCar, "duplica", "8 9 1.5 0 0 0")), Car(strCar, "duplica", "8 9 1.5 0 0 0"));
  // A call from another duplica now reaches the new master.
  EXPECT_EQ(oFirst.Ask("steer " + strCar + " 5 6", "STEER"), "STEER 1");
  EXPECT_EQ(oThird.AskUntil("show " + strCar, Car(strCar, "master", "8 9 1.5 1 5 6")), Car(strCar, "master", "8 9 1.5 1 5 6"));
}

// A station that never answers the request: the wait for the hand-over ends at its limit, and the object
// stays mastered where it was.
TEST_F(ThreeStations, AWaitForAHandOverThatIsNeverAnsweredEndsAtItsLimit) {
  ASSERT_EQ(oThird.Ask("deaf", "DEAF"), "DEAF");
  const auto tStart = std::chrono::steady_clock::now();
  EXPECT_EQ(oSecond.Ask("emigrate " + strCar + " 3 500", "EMIGRATE"), "EMIGRATE 0 e000000c");
  EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(500));
  EXPECT_EQ(oSecond.Ask("show " + strCar, "CAR"), Car(strCar, "master", "0 0 0 0 0 0"));
}

// Only an object's master may ask another station to take it over, and only the station it asked may then
// announce itself as the new master: the master refuses a third station's claim, counts it and restates
// itself, the other stations refuse a request in the master's name, and the object stays with its master.
TEST_F(ThreeStations, AStrayPeerCannotTakeAnObjectOver) {

  // The third station claims the object from its master, then asks the first to take it in the master's name.
  EXPECT_EQ(oThird.Ask("forge " + strCar + " 2 3", "FORGED"), "FORGED 2");
  EXPECT_EQ(oThird.Ask("ask " + strCar + " 2 1", "ASKED"), "ASKED 1");
  for (Station* p : {&oFirst, &oSecond}) EXPECT_EQ(p->AskUntil("stats", "STATS 1 0"), "STATS 1 0");
  for (Station* p : {&oFirst, &oSecond, &oThird}) EXPECT_EQ(p->AskUntil("master " + strCar, "MASTER 2"), "MASTER 2");
  EXPECT_EQ(oSecond.Ask("show " + strCar, "CAR"), Car(strCar, "master", "0 0 0 0 0 0"));
  EXPECT_EQ(oFirst.Ask("show " + strCar, "CAR"), Car(strCar, "duplica", "0 0 0 0 0 0"));
  // The first station still calls the second as the object's master, and the master's updates still hold.
  EXPECT_EQ(oFirst.Ask("steer " + strCar + " 4 5", "STEER"), "STEER 1");
  EXPECT_EQ(oSecond.AskUntil("show " + strCar, Car(strCar, "master", "0 0 0 1 4 5")), Car(strCar, "master", "0 0 0 1 4 5"));
  ASSERT_EQ(oSecond.Ask("set " + strCar + " 6 7 1", "SET"), "SET 1");
  for (Station* p : {&oFirst, &oThird})
    EXPECT_EQ(p->AskUntil("show " + strCar, Car(strCar, "duplica", "6 7 1 0 0 0")), Car(strCar, "duplica", "6 7 1 0 0 0"));
  // A real hand-over still goes through.
  EXPECT_EQ(oSecond.Ask("emigrate " + strCar + " 3", "EMIGRATE"), "EMIGRATE 1");
  EXPECT_EQ(oThird.AskUntil("show " + strCar, Car(strCar, "master", "6 7 1 0 0 0")), Car(strCar, "master", "6 7 1 0 0 0"));
}

// Sending refreshes the quality of every peer link, at most once per refresh interval.
TEST_F(ThreeStations, SendingRefreshesThePeerLinksQuality) {
  EXPECT_EQ(oSecond.Ask("quality 7", "QUALITY"), "QUALITY NONE");
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(oSecond.Ask("set " + strCar + " 1 1 1", "SET"), "SET 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  ASSERT_EQ(oSecond.Ask("set " + strCar + " 1 1 1", "SET"), "SET 1");
  for (const char* szPeer : {"1", "3"}) {
    const std::string strQuality = oSecond.Ask(std::string("quality ") + szPeer, "QUALITY");
    ASSERT_EQ(strQuality.substr(0, 8), "QUALITY ");
    EXPECT_GE(std::stoi(strQuality.substr(8)), 3) << szPeer;
  }
}

// A peer's point of view travels to the others, which measure distances from it, at most once a second
// for one object.
TEST(ObjDupProcesses, DistancesAreMeasuredFromAPeersObserver) {
  Station oFirst, oSecond;
  const std::uint16_t usPort = oFirst.CreateSession();
  ASSERT_NE(usPort, 0);
  ASSERT_EQ(oSecond.Ask("join 127.0.0.1 " + std::to_string(usPort), "ID"), "ID 2");
  for (Station* p : {&oFirst, &oSecond}) ASSERT_EQ(p->AskUntil("peers", "PEERS 1"), "PEERS 1");
  const std::string strFrom = oFirst.Ask("create", "CREATED").substr(8), strTo = oFirst.Ask("create", "CREATED").substr(8);
  ASSERT_EQ(oFirst.Ask("set " + strTo + " 7 0 0", "SET"), "SET 1");
  ASSERT_EQ(oSecond.AskUntil("dos", "DOS 2"), "DOS 2");
  EXPECT_EQ(oFirst.Ask("distance 2 " + strTo, "DISTANCE"), "DISTANCE -1 0");
  EXPECT_EQ(oSecond.Ask("observe " + strFrom, "OBSERVE"), "OBSERVE 1");
  EXPECT_EQ(oSecond.Ask("observe " + strFrom, "OBSERVE"), "OBSERVE 0 e000000e");
  EXPECT_EQ(oFirst.AskUntil("distance 2 " + strTo, "DISTANCE 7 1"), "DISTANCE 7 1");
  EXPECT_EQ(oFirst.Ask("distance 2 " + strTo, "DISTANCE"), "DISTANCE 7 1");
  // Another object in between starts the cache again.
  EXPECT_EQ(oFirst.Ask("distance 2 " + strFrom, "DISTANCE"), "DISTANCE 0 2");
  EXPECT_EQ(oFirst.Ask("distance 2 " + strTo, "DISTANCE"), "DISTANCE 7 3");
}

TEST(ObjDupProcesses, UpdatesOverALossyLateLineConvergeToTheMastersLastValues) {
  Station oFirst(true), oSecond(true), oThird(true);
  const std::uint16_t usPort = oFirst.CreateSession();
  ASSERT_NE(usPort, 0);
  ASSERT_EQ(oSecond.Ask("join 127.0.0.1 " + std::to_string(usPort), "ID"), "ID 2");
  ASSERT_EQ(oThird.Ask("join 127.0.0.1 " + std::to_string(usPort), "ID"), "ID 3");
  for (Station* p : {&oFirst, &oSecond, &oThird}) ASSERT_EQ(p->AskUntil("peers", "PEERS 2"), "PEERS 2");
  for (int i = 0; i < 20; ++i) ASSERT_NE(oFirst.Ask("create", "CREATED"), "");
  for (Station* p : {&oSecond, &oThird}) ASSERT_EQ(p->AskUntil("dos", "DOS 20"), "DOS 20");
  for (Station* p : {&oFirst, &oSecond, &oThird}) ASSERT_EQ(p->Ask("lossy", "LOSSY"), "LOSSY");

  ASSERT_EQ(oFirst.Ask("spray 50", "SPRAYED"), "SPRAYED 1000");
  // A station that falls behind tells what it refused and applied, and whether it still has its peers.
  for (Station* p : {&oFirst, &oSecond, &oThird})
    EXPECT_EQ(p->AskUntil("check 50", "CHECK 20", std::chrono::seconds(90)), "CHECK 20")
        << p->Ask("stats", "STATS") << ", " << p->Ask("peers", "PEERS");
  // The line lost some of what each station received: the updates and their acknowledgements.
  for (Station* p : {&oFirst, &oSecond, &oThird}) EXPECT_GT(netduptest::LostCount(p->Ask("lost", "LOST")), 0);
}

}  // namespace
