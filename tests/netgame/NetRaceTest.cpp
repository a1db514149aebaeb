#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "gfx/Random.h"
#include "FakeNetLink.h"
#include "ObjDup/DOClass.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/MethodIDFactory.h"
#include "Utility/Message.h"
#include "core/FrameTime.h"
#include "core/GameState.h"
#include "netgame/NetDupLink.h"
#include "netgame/NetGameRecord.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceHooks.h"
#include "netgame/NetRaceState.h"
#include "netgame/NetSilence.h"
#include "netgame/NetWait.h"
#include "netgame/TNetObjectClasses.h"
#include "netgame/TNetObjects.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"
#include "os/Clock.h"
#include "support/LogCapture.h"

namespace {

// A session whose clock the test sets. Asked to, the other stations answer the host's "!" with
// their ">" at once, as clients that start their race on hearing the deal.
class TClockedLink : public TFakeNetLink {
 public:
  // Running, the clock goes on from now as the wall clock does.
  uint64_t ClusterTime() override {
    if (!running) return now;
    using namespace std::chrono;
    return now + static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - runningSince).count());
  }
  void Run() {
    runningSince = std::chrono::steady_clock::now();
    running = true;
  }
  uint32_t NbStations() override {
    ++looks;
    return TFakeNetLink::NbStations();
  }
  bool BroadcastUserMessage(const void* data, uint32_t size) override {
    const bool sent = TFakeNetLink::BroadcastUserMessage(data, size);
    if (othersStart && *static_cast<const char*>(data) == '!') SendFromOthers(">");
    if (said) said(std::string(static_cast<const char*>(data), size ? size - 1 : 0));
    return sent;
  }
  void SendFromOthers(const char* message) {
    for (uint32_t other : gNetStations)
      if (other != 0 && other != station)
        gNetSessionHandler->ReceiveMessages(other, static_cast<uint32_t>(std::strlen(message) + 1),
                                            reinterpret_cast<const uint8_t*>(message));
  }
  std::atomic<uint64_t> now{1000};
  std::atomic<bool> running{false};
  std::chrono::steady_clock::time_point runningSince;
  // How often this station has asked how many stations the session has, as its waits do each time
  // they look.
  std::atomic<int> looks{0};
  bool othersStart = false;
  // Hears each message this station broadcasts, without its zero.
  std::function<void(const std::string&)> said;
};

TClockedLink* gClockedLink = nullptr;
uint32_t gStation = 2;
uint32_t gStations = 2;

TNetLink* MakeClockedLink() {
  gClockedLink = new TClockedLink;
  gClockedLink->station = gStation;
  gClockedLink->stations = gStations;
  return gClockedLink;
}

struct TApplied {
  uint8_t player;
  uint64_t missile;
  std::vector<float> state;
  float delay;
  float age;
};
std::vector<TGameEvent> gEventsApplied;
std::vector<TApplied> gMotionApplied;
float gLocalState[10] = {1, 2, 3, 4, 5, 6, 0.1f, 0.2f, 0.3f, 0.9f};
bool gHasLocalPod = true;

// One station of the test's making: its calls go through the classes' wire form to the duplicas
// of another station's objects, which this same process receives. The duplicas are the objects
// of the player the calls say.
class NetRace : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { DeclareNetClasses(); }
  static void TearDownTestSuite() {
    DOClassesTable::Destroy();
    MethodIDFactory::GetInstance().Reset();
  }
  void SetUp() override {
    gStation = 2;
    gStations = 2;
    gNetLinkFactory = MakeClockedLink;
    ASSERT_EQ(TNetworkManager::init(), 1);
    CreateDuplicas();
    NetObjects::SetCallHook([this](uint32_t classID, const char* method, Message& arguments) {
      calls.emplace_back(method);
      handled = DOClassesTable::Get(classID)->DispatchMethodCall(
          duplicas[classID], MethodIDFactory::GetInstance().GetMethodID(method), arguments);
    });
    gNetRaceHooks = {};
    gNetRaceHooks.raceLoaded = [] { return true; };
    gNetRaceHooks.applyEvent = [](const TGameEvent& e) { gEventsApplied.push_back(e); };
    gNetRaceHooks.localPodState = [](float state[10]) {
      std::memcpy(state, gLocalState, sizeof gLocalState);
      return gHasLocalPod;
    };
    gNetRaceHooks.applyMotion = [](uint8_t player, uint64_t missile, const float state[10], float delay, float age) {
      gMotionApplied.push_back({player, missile, std::vector<float>(state, state + 10), delay, age});
    };
    gEventsApplied.clear();
    gMotionApplied.clear();
    gHasLocalPod = true;
    gGameState = 7;
    gNetLocalPlayer = 2;
  }
  void TearDown() override {
    NetObjects::SetCallHook(nullptr);
    gNetRaceHooks = {};
    TNetworkManager::terminate();
    gNetLinkFactory = CreateNetDupLink;
    for (auto& [id, object] : duplicas) DOClassesTable::Get(id)->DeleteInstance(object);
    duplicas.clear();
    gGameState = 0;
  }
  void CreateDuplicas() {
    for (uint32_t id : {kNetPodClassID, kNetGameClassID, kNetPlayerClassID, kNetPlayerAttributesClassID})
      duplicas[id] = DOClassesTable::Get(id)->CreateInstance();
  }
  // This station again, as the host of a game of two stations.
  void RestartAsHost() {
    TearDown();
    gStation = 1;
    gStations = 2;
    gNetLinkFactory = MakeClockedLink;
    ASSERT_EQ(TNetworkManager::init(), 1);
    CreateDuplicas();
  }
  template <typename T>
  T& Duplica(uint32_t id) {
    return *reinterpret_cast<T*>(duplicas[id]);
  }
  // A call as another station's master would make it, with arguments the test writes.
  bool Call(uint32_t classID, const char* method, const std::function<void(Message&)>& fill) {
    Message m;
    fill(m);
    m.Rewind();
    return DOClassesTable::Get(classID)->DispatchMethodCall(duplicas[classID],
                                                            MethodIDFactory::GetInstance().GetMethodID(method), m);
  }
  // The host, station 1, deals a race to itself and this station: its infos of both players and its
  // race start.
  static void HearTheHostsDeal() {
    gClockedLink->master = 1;
    for (const char* message : {":\x01\x01\x01\x01Host", ":\x02\x02\x01\x02" "Client", "!0"})
      gNetSessionHandler->ReceiveMessages(1, static_cast<uint32_t>(std::strlen(message) + 1),
                                          reinterpret_cast<const uint8_t*>(message));
  }
  static void Hear(uint32_t from, const std::string& message) {
    gNetSessionHandler->ReceiveMessages(from, static_cast<uint32_t>(message.size() + 1),
                                        reinterpret_cast<const uint8_t*>(message.c_str()));
  }
  // The host's deal of a race of three: its infos, station 3 at player 3, or at player 2 with this
  // station at 3 (swapped); its race start apart.
  static void HearTheDealOfThree(bool swapped) {
    gClockedLink->master = 1;
    Hear(1, ":\x01\x01\x01\x01Host");
    Hear(1, swapped ? ":\x02\x03\x01\x02Third" : ":\x02\x02\x01\x02" "Client");
    Hear(1, swapped ? ":\x03\x02\x01\x03" "Client" : ":\x03\x03\x01\x03Third");
  }
  // Station 3's Player object as its calls reach this station: its setPlayer at its race start, and
  // its player's death.
  void Station3SetsItsPlayer(uint32_t player) {
    duplicas[kNetPlayerClassID]->SetMasterStation(3);
    Call(kNetPlayerClassID, "setPlayer", [player](Message& m) { m.AddULong(player); });
  }
  void Station3Dies(int64_t player) {
    Call(kNetPlayerClassID, "update",
         [player](Message& m) { m.AddInt64(player).AddUChar(kGameEventDead).AddInt64(0); });
  }
  // The host's Player object's setPlayer is heard, as each station calls it at its race start before
  // that race's events.
  static void TheHostSetsItsPlayer() { NetSenderStarts(1, kNetObjectChannel); }
  // This station races the host's deal, and hears the host deal the next race and start it.
  static void RaceWithTheNextDealHeard() {
    NetObjects::SetCallHook([](uint32_t, const char*, Message&) {});  // this station's own calls stay here
    HearTheHostsDeal();
    TheHostSetsItsPlayer();
    TNetworkManager::gameInit();
    HearTheHostsDeal();  // the next race's
    TheHostSetsItsPlayer();
  }
  // This station again, as station of a game of that many stations, whose host is station 1.
  // The host of a published game of 8 places, in its room with station 3, ready to load.
  static void HostWithStation3Ready() {
    std::lock_guard lock(gNetTablesLock);
    for (uint32_t station : {1u, 3u}) {
      gNetStations[station == 1 ? 0 : 1] = station;
      TNetPlayerRecord record;
      record.status = station == 1 ? 2 : 1;
      AddNetPlayerRecord(station, 0, record);
    }
    gNetCurrentGame = {};
    gNetCurrentGame.players = 2;
    gNetCurrentGame.maxPlayers = 8;
    gNetHasCurrentGame = true;
    gNetLocalPlayer = 1;
    gNetLocalStatus = 2;  // as createGame leaves it
  }
  void Restart(uint32_t station, uint32_t stations) {
    TearDown();
    gStation = station;
    gStations = stations;
    gNetLinkFactory = MakeClockedLink;
    ASSERT_EQ(TNetworkManager::init(), 1);
    gClockedLink->master = 1;
    CreateDuplicas();
    gNetRaceHooks.raceLoaded = [] { return true; };
    gNetRaceHooks.applyEvent = [](const TGameEvent& e) { gEventsApplied.push_back(e); };
    gNetRaceHooks.localPodState = [](float state[10]) {
      std::memcpy(state, gLocalState, sizeof gLocalState);
      return true;
    };
    gGameState = 7;
    gEventsApplied.clear();
    // This station's own calls stay here: the duplicas are the other stations'.
    NetObjects::SetCallHook([](uint32_t, const char*, Message&) {});
  }
  // The host's deal of a race of three stations, each the player of its number, as station self
  // hears it: its own number and grid place, every player's infos, the race start.
  static void HearTheDealOfThreeAs(uint32_t self) {
    Hear(1, std::string("*") + static_cast<char>(self) + static_cast<char>(self) + "~d~");
    for (const char* infos : {":\x01\x01\x01\x01Host", ":\x02\x02\x01\x02Two", ":\x03\x03\x01\x03Three"}) Hear(1, infos);
    Hear(1, "!0");
  }
  // What a station said, in the order it said it: its messages, and its Player object's calls.
  struct TWord {
    std::string message;  // empty for a call
    std::string method;
    int64_t first = 0, second = 0;
    uint8_t kind = 0;
  };
  // Records what this station says from now on into words.
  void RecordWords(std::vector<TWord>& words) {
    static std::vector<TWord>* sWords = nullptr;
    sWords = &words;
    gClockedLink->said = [](const std::string& message) { sWords->push_back({message, "", 0, 0, 0}); };
    NetObjects::SetCallHook([](uint32_t classID, const char* method, Message& m) {
      if (classID != kNetPlayerClassID) return;
      TWord word{"", method, 0, 0, 0};
      if (word.method == "setPlayer") {
        uint32_t player = 0;
        m.ExtractULong(player);
        word.first = player;
      } else {
        m.ExtractInt64(word.first);
        m.ExtractUChar(word.kind);
        m.ExtractInt64(word.second);
      }
      sWords->push_back(word);
    });
  }
  // Station 3's words reach this station, in the order it said them.
  void HearStation3(const std::vector<TWord>& words) {
    for (const TWord& w : words) {
      if (!w.message.empty()) Hear(3, w.message);
      else if (w.method == "setPlayer") Station3SetsItsPlayer(static_cast<uint32_t>(w.first));
      else Call(kNetPlayerClassID, "update", [&](Message& m) { m.AddInt64(w.first).AddUChar(w.kind).AddInt64(w.second); });
    }
  }
  static std::vector<std::string> Describe(const std::vector<TWord>& words) {
    std::vector<std::string> text;
    for (const TWord& w : words) {
      if (w.message == "@") continue;  // a notice that the room changed
      text.push_back(!w.message.empty()      ? w.message
                     : w.method == "setPlayer" ? "setPlayer " + std::to_string(w.first)
                                               : "event " + std::to_string(w.kind) + " " + std::to_string(w.first));
    }
    return text;
  }
  // Station 3 holds player 3, as the host dealt it, and its objects' calls reach this station.
  void Station3IsPlayer3() {
    for (uint32_t id : {kNetPodClassID, kNetPlayerClassID}) duplicas[id]->SetMasterStation(3);
    std::lock_guard lock(gNetTablesLock);
    gNetStations[2] = 3;
  }
  void ReceiveState(const float wire[10], uint64_t at) {
    gClockedLink->now = at;
    Call(kNetPodClassID, "update", [wire](Message& m) { m.AddFloatArray(wire, 10); });
  }

  std::map<uint32_t, DuplicatedObject*> duplicas;
  std::vector<std::string> calls;
  bool handled = false;
};

// A missile's end comes after the frame's other events: the missile it ends may be launched in the
// same frame (on a station whose frames are long, a missile that hit soon after its launch).
TEST_F(NetRace, EventsReachTheOtherStationWithTheSendersNumberAndApplyNewestFirstMissileEndsLast) {
  HearTheHostsDeal();
  duplicas[kNetPlayerClassID]->SetMasterStation(2);
  NetObjects::SetPlayer(2);
  EXPECT_EQ(Duplica<TNetPlayer>(kNetPlayerClassID).player, 2);
  EXPECT_EQ(Duplica<TNetPod>(kNetPodClassID).player, 2);
  // Two module changes in one frame: module 1, then module 2; a missile's launch and its end, with a
  // 64-bit missile key.
  TNetworkManager::addEvent({0, kGameEventModuleChange, {2, 0, 1, 0}});
  TNetworkManager::addEvent({0, kGameEventModuleChange, {2, 0, 2, 0}});
  TNetworkManager::addEvent({0, kGameEventModuleFired, {2, 0, -5, 0x12345678}});
  TNetworkManager::addEvent({0, kGameEventMissileEnded, {-5, 0x12345678, 0x25, 0}});
  TNetworkManager::update();  // sends; what arrived meanwhile waits for the next frame
  EXPECT_TRUE(handled);
  EXPECT_TRUE(gEventsApplied.empty());
  EXPECT_EQ(TNetworkManager::outgoingNext, 0);
  TNetworkManager::update();
  ASSERT_EQ(gEventsApplied.size(), 4u);
  EXPECT_EQ(gEventsApplied[0].kind, kGameEventModuleFired);
  EXPECT_EQ(gEventsApplied[1].values[2], 2);
  EXPECT_EQ(gEventsApplied[2].values[2], 1);  // the last change applied: the pod ends on module 1
  EXPECT_EQ(gEventsApplied[3].kind, kGameEventMissileEnded);
  EXPECT_EQ(gEventsApplied[3].values[0], -5);
  EXPECT_EQ(gEventsApplied[3].values[1], 0x12345678);
  EXPECT_EQ(gEventsApplied[3].values[2], 0x25);
  for (const TGameEvent& e : gEventsApplied) EXPECT_EQ(e.player, 2);
}

TEST_F(NetRace, AFrameAppliesEveryEventOwedAndEventsOfNoKnownPlayerAreDropped) {
  for (int i = 0; i < 256; ++i) EXPECT_EQ(TNetworkManager::addEvent({0, kGameEventModuleStart, {2, 0, i, 0}}), 1);
  EXPECT_EQ(TNetworkManager::addEvent({0, kGameEventModuleStart, {}}), 0);
  HearTheHostsDeal();
  duplicas[kNetPlayerClassID]->SetMasterStation(2);
  NetObjects::SetPlayer(2);
  calls.clear();
  TNetworkManager::update();
  EXPECT_EQ(calls.size(), 256u + 1u);  // the pod's state, then every event
  // 256 came back, and a 257th before the frame: the frame empties the event buffer as often as it
  // takes.
  Call(kNetPlayerClassID, "update", [](Message& m) { m.AddInt64(0).AddUChar(1).AddInt64(0); });
  TNetworkManager::update();
  EXPECT_EQ(gEventsApplied.size(), 257u);

  gEventsApplied.clear();
  // (The object's number set in place: a further setPlayer would open the host's next race.)
  for (uint8_t player : {0, 9, 255}) {
    Duplica<TNetPlayer>(kNetPlayerClassID).player = player;
    Call(kNetPlayerClassID, "update", [](Message& m) { m.AddInt64(0).AddUChar(1).AddInt64(0); });
  }
  // Arguments cut short are refused by the class, and change nothing.
  Duplica<TNetPlayer>(kNetPlayerClassID).player = 3;
  EXPECT_FALSE(Call(kNetPlayerClassID, "update", [](Message& m) { m.AddInt64(0).AddUChar(1); }));
  TNetworkManager::update();
  EXPECT_TRUE(gEventsApplied.empty());
  EXPECT_FALSE(Call(kNetPodClassID, "update", [](Message& m) { m.AddFloat(1); }));
}

void StartReadyStations(uint32_t n);

// The players each station has lost, bit n for player n, and whether its game ended here.
uint16_t gLost = 0;
int gServerDropped = 0;

// The host of a race of three, each station the player of its number: stations 2 and 3 start as they
// hear the deal and station 2 says its track is loaded; station 3 says so only if loaded. The race
// runs on the session's clock from 1000 ms.
void HostRacesThree(bool loaded) {
  ASSERT_NO_FATAL_FAILURE(StartReadyStations(3));
  gNetRaceHooks.raceLoaded = [] { return true; };
  gNetRaceHooks.localPodState = [](float state[10]) {
    std::memcpy(state, gLocalState, sizeof gLocalState);
    return true;
  };
  gNetRaceHooks.playerLost = [](uint8_t player) { gLost |= static_cast<uint16_t>(1u << player); };
  gNetRaceHooks.serverDropped = [] { ++gServerDropped; };
  gLost = 0;
  gServerDropped = 0;
  NetObjects::SetCallHook([](uint32_t, const char*, Message&) {});
  gGameState = 7;
  gNetLocalPlayer = 1;
  gClockedLink->now = 1000;
  TNetworkManager::gameInit();
  gClockedLink->SendFromOthers("@");
  gNetSessionHandler->ReceiveMessages(2, 2, reinterpret_cast<const uint8_t*>("?"));
  if (loaded) gNetSessionHandler->ReceiveMessages(3, 2, reinterpret_cast<const uint8_t*>("?"));
  else NetWaitRunOut();  // nobody waits long for a station still loading
  TNetworkManager::readyToPlay(0);
}

// The race's frames, every 500 ms of the session's clock up to until, the stations in speaking
// each frame (a message, or a call on one of their objects).
void FramesUntil(uint64_t until, const std::vector<uint32_t>& speaking) {
  while (gClockedLink->now < until) {
    gClockedLink->now += 500;
    for (uint32_t station : speaking) gNetSessionHandler->ReceiveMessages(station, 2, reinterpret_cast<const uint8_t*>("@"));
    TNetworkManager::update();
  }
}

// The host takes a station racing that says nothing past the bound as failed, and tells it why before
// it takes it out of the session; a station that keeps speaking is never silent, however long the
// race runs.
TEST_F(NetRace, TheHostDropsAStationSilentInTheRaceAndTellsItWhy) {
  TearDown();
  ASSERT_NO_FATAL_FAILURE(HostRacesThree(true));
  FramesUntil(1000 + 2 * kNetSilenceMs, {2, 3});
  EXPECT_EQ(gLost, 0) << "a station heard all along taken as failed";
  const uint64_t quiet = gClockedLink->now;
  FramesUntil(quiet + kNetSilenceMs - 500, {2});
  EXPECT_EQ(gLost, 0) << "taken as failed before the bound";
  FramesUntil(quiet + kNetSilenceMs, {2});
  EXPECT_EQ(gLost, 1u << 3);
  EXPECT_EQ(gClockedLink->drops, std::vector<uint32_t>{3});
  const std::pair<uint32_t, std::string> told{3, std::string("%\x03", 3)};
  EXPECT_NE(std::find(gClockedLink->sent.begin(), gClockedLink->sent.end(), told), gClockedLink->sent.end());
}

// A station whose track loads late races from where the others are: it is waited for up to the
// loading bound from the start of the host's race, not the silence bound, and once it says it is
// loaded it is a racer like any other. One still loading past the bound is dropped, told so.
TEST_F(NetRace, AStationLoadingLateRacesAndOnlyOneStillLoadingPastTheBoundIsDropped) {
  TearDown();
  ASSERT_NO_FATAL_FAILURE(HostRacesThree(false));
  const uint64_t start = gClockedLink->now;
  FramesUntil(start + 60000, {2});
  EXPECT_EQ(gLost, 0) << "a station loading for a minute taken as failed";
  gNetSessionHandler->ReceiveMessages(3, 2, reinterpret_cast<const uint8_t*>("?"));
  FramesUntil(start + 60000 + kNetSilenceMs - 500, {2, 3});
  EXPECT_EQ(gLost, 0);
  EXPECT_TRUE(gClockedLink->drops.empty());

  TearDown();
  ASSERT_NO_FATAL_FAILURE(HostRacesThree(false));
  FramesUntil(gClockedLink->now + kNetLoadingMs - 500, {2});
  EXPECT_EQ(gLost, 0);
  FramesUntil(gClockedLink->now + 500, {2});
  EXPECT_EQ(gLost, 1u << 3);
  EXPECT_EQ(gClockedLink->drops, std::vector<uint32_t>{3});
  const std::pair<uint32_t, std::string> told{3, std::string("%\x02", 3)};
  EXPECT_NE(std::find(gClockedLink->sent.begin(), gClockedLink->sent.end(), told), gClockedLink->sent.end());
}

// A client judges the silence of its host alone: another client silent, however long, is the host's
// to drop, so that every station's table stays the same. Its host silent past the bound, the game
// ends here as a connection lost, never as the host's leave.
TEST_F(NetRace, AClientJudgesOnlyItsHostsSilence) {
  NetObjects::SetCallHook([](uint32_t, const char*, Message&) {});
  gNetRaceHooks.playerLost = [](uint8_t player) { gLost |= static_cast<uint16_t>(1u << player); };
  gNetRaceHooks.serverDropped = [] { ++gServerDropped; };
  gLost = 0;
  gServerDropped = 0;
  gStations = 3;
  gClockedLink->stations = 3;
  HearTheDealOfThree(false);
  Hear(1, "!0");
  Station3SetsItsPlayer(3);
  Hear(3, ">");
  TNetworkManager::gameInit();
  Hear(1, "?");
  Hear(3, "?");
  TNetworkManager::readyToPlay(0);
  FramesUntil(gClockedLink->now + 3 * kNetSilenceMs, {1});
  EXPECT_EQ(gLost, 0) << "a client took another client as failed";
  EXPECT_TRUE(gClockedLink->drops.empty());
  EXPECT_EQ(gNetMembership.Ended(), TNetGameEnd::kNone);
  FramesUntil(gClockedLink->now + kNetSilenceMs, {});
  EXPECT_EQ(gNetMembership.Ended(), TNetGameEnd::kConnectionLost);
  EXPECT_EQ(gNetMembership.EndCode(), kNetEndConnectionLost);
  EXPECT_TRUE(gClockedLink->drops.empty());
  TNetworkManager::update();
  EXPECT_EQ(gServerDropped, 1);
}

// What ends the game on a client stays said, whatever the phase and whatever the session promotes:
// the host failing as this station loads its track ends its waits at once and its race at its first
// frame, station 3 still loading waited for no more; the race's end, its results and the next race's
// start do not forget it; and the client,
// made the session's primary, hosts nothing. The host's word on why (it left, or dropped this
// station) stands over this station's own finding of a connection lost.
TEST_F(NetRace, TheHostsDepartureStaysSaidThroughEveryPhase) {
  gNetRaceHooks.serverDropped = [] { ++gServerDropped; };
  gServerDropped = 0;
  gClockedLink->stations = 3;
  HearTheDealOfThree(false);
  Hear(1, "!0");
  TNetworkManager::gameInit();
  gNetSessionHandler->StationEvent(1, kStationFailed);  // as this station loads its track; station 3 still loads
  gClockedLink->master = 2;                               // the session's promotion
  const auto start = std::chrono::steady_clock::now();
  TNetworkManager::readyToPlay(1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "waited for a host gone";
  TNetworkManager::update();
  EXPECT_EQ(gServerDropped, 1);
  TNetworkManager::endGame();
  TNetworkManager::sendLocalResults(0);
  EXPECT_EQ(gNetMembership.Ended(), TNetGameEnd::kConnectionLost);
  EXPECT_FALSE(TNetworkManager::isGameMaster());
  Hear(1, std::string("%\x01"));
  EXPECT_EQ(gNetMembership.EndCode(), kNetEndNoAnswer);
  Hear(1, "$");
  EXPECT_EQ(gNetMembership.EndCode(), kNetEndNoAnswer) << "the host's first word stays";

  // A host that says it leaves, in the room: its later failure changes nothing.
  Restart(2, 2);
  HearTheHostsDeal();
  Hear(1, "$");
  gNetSessionHandler->StationEvent(1, kStationFailed);
  TNetworkManager::endGame();
  EXPECT_EQ(gNetMembership.EndCode(), kNetEndHostLeft);
  // Another client's leave is no end of the game.
  Restart(2, 3);
  HearTheDealOfThree(false);
  gNetSessionHandler->StationEvent(3, kStationLeft);
  EXPECT_EQ(gNetMembership.Ended(), TNetGameEnd::kNone);
}

// Whoever runs the stations reads on standard error which station the host dropped and why, and on a
// client how its game ended: told it was dropped (and why), its host left, or its host lost, one line
// each.
TEST_F(NetRace, TheHostSaysWhichStationItDropsAndWhyAndAClientHowItsGameEnded) {
  TearDown();
  ASSERT_NO_FATAL_FAILURE(HostRacesThree(false));
  {
    std::lock_guard lock(gNetTablesLock);
    CopyNetText(FindNetPlayerNode(3)->record.name, 31, "Zo\xe9");
  }
  testing::internal::CaptureStderr();
  FramesUntil(gClockedLink->now + kNetLoadingMs, {2});
  gNetSessionHandler->StationEvent(3, kStationFailed);  // the session's failure after the drop: no second line
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "skyvolta3: dropped station 3 (Zo\u00e9) from the network game: its track was still not loaded 90 s "
            "after the race began\n");

  const struct {
    std::string heard;  // from the host; empty: the host fails
    const char* line;
  } kEnds[] = {
      {std::string("%\x03", 2), "the host dropped this station: no answer from it for 15 s in the race"},
      {std::string("%\x01", 2), "the host dropped this station: the network got no answer from it"},
      {"$", "the host has left the game"},
      {"", "connection lost, the host does not answer"},
  };
  for (const auto& end : kEnds) {
    Restart(2, 3);
    HearTheDealOfThree(false);
    testing::internal::CaptureStderr();
    if (end.heard.empty()) gNetSessionHandler->StationEvent(1, kStationFailed);
    else Hear(1, end.heard);
    Hear(1, "$");  // the host's first word stays, and is said once
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              end.heard.empty() ? "skyvolta3: the network game ended: connection lost, the host does not answer\n"
                                  "skyvolta3: the network game ended: the host has left the game\n"
                                : std::string("skyvolta3: the network game ended: ") + end.line + "\n")
        << end.line;
  }
}

TEST_F(NetRace, OnlyTheLongestWaitedStateOfEachPodAppliesOnce) {
  gHasLocalPod = false;
  Station3IsPlayer3();
  Call(kNetPodClassID, "setPlayer", [](Message& m) { m.AddULong(3); });
  float wire[10] = {1, 2, 3, 0.9f, 0.1f, 0.2f, 0.3f, 4, 5, 6};
  ReceiveState(wire, 10000);  // the first after the race start waits the cluster time
  TNetworkManager::update();
  ASSERT_EQ(gMotionApplied.size(), 1u);
  EXPECT_FLOAT_EQ(gMotionApplied[0].delay, 10.0f);
  // Physics order: position, velocity, orientation.
  EXPECT_EQ(gMotionApplied[0].state, (std::vector<float>{1, 2, 3, 4, 5, 6, 0.1f, 0.2f, 0.3f, 0.9f}));
  EXPECT_EQ(gMotionApplied[0].player, 3);
  EXPECT_EQ(Duplica<TNetPod>(kNetPodClassID).lastMotion, 10000u);

  gMotionApplied.clear();
  for (uint64_t at : {10020u, 10070u, 10100u}) {
    wire[0] = static_cast<float>(at);
    ReceiveState(wire, at);  // waited 0.02, 0.05 and 0.03 s
  }
  TNetworkManager::update();
  ASSERT_EQ(gMotionApplied.size(), 1u);
  EXPECT_FLOAT_EQ(gMotionApplied[0].delay, 0.05f);
  EXPECT_FLOAT_EQ(gMotionApplied[0].state[0], 10070.0f);
}

// How old a state is when the frame hands it over, on the game's clock: the wait since it arrived
// and the sender's frame before it, told by the wait since the pod's state before; this station's
// frame for a first state or after a silence, which says nothing of the frame the sender took.
TEST_F(NetRace, AStateIsAsOldAsItsWaitSinceArrivalAndItsSendersFrame) {
  gHasLocalPod = false;
  gFrameTime = 0.016f;
  Station3IsPlayer3();
  Call(kNetPodClassID, "setPlayer", [](Message& m) { m.AddULong(3); });
  const float wire[10] = {1, 2, 3, 1, 0, 0, 0, 4, 5, 6};
  struct TCase {
    int32_t arrivesAt, appliedAt;
    float age;
  };
  for (const TCase& c : {TCase{5000, 5004, 0.004f + 0.016f},  // the first: this station's frame
                         TCase{5010, 5013, 0.003f + 0.010f},  // 10 ms after the one before
                         TCase{5030, 5030, 0.020f},           // none waited, 20 ms after
                         TCase{5500, 5508, 0.008f + 0.016f}})  // after a silence
  {
    os::SetFakeTimeMs(static_cast<uint64_t>(c.arrivesAt));
    ReceiveState(wire, static_cast<uint64_t>(c.arrivesAt));
    os::SetFakeTimeMs(static_cast<uint64_t>(c.appliedAt));
    gMotionApplied.clear();
    TNetworkManager::update();
    ASSERT_EQ(gMotionApplied.size(), 1u) << c.arrivesAt;
    EXPECT_NEAR(gMotionApplied[0].age, c.age, 1e-5f) << c.arrivesAt;
  }
  os::SetFakeTimeMs(std::nullopt);
  gFrameTime = 0;
}

// A pod's state is placed by race as its station's events are: by the race its station's last
// setPlayer started. Station 3 starts the next race as player 4 while this station still races the
// race before, where player 4 is station 4: its states move nobody's pod here until that race is on.
TEST_F(NetRace, APodsStateOfTheNextRaceMovesNothingOfTheRaceStillOn) {
  gHasLocalPod = false;  // nothing of this station's comes back
  NetObjects::SetCallHook([](uint32_t, const char*, Message&) {});
  gClockedLink->master = 1;
  gClockedLink->stations = 4;
  duplicas[kNetPodClassID]->SetMasterStation(3);
  const auto station3Starts = [this](uint32_t player) {
    Call(kNetPodClassID, "setPlayer", [player](Message& m) { m.AddULong(player); });
    Station3SetsItsPlayer(player);
  };
  const float wire[10] = {1, 2, 3, 1, 0, 0, 0, 4, 5, 6};
  const auto applied = [&] {
    ReceiveState(wire, gClockedLink->now + 20);
    gMotionApplied.clear();
    TNetworkManager::update();
    std::vector<uint8_t> players;
    for (const TApplied& a : gMotionApplied) players.push_back(a.player);
    return players;
  };
  for (const char* m : {":\x01\x01\x01\x01Host", ":\x02\x02\x01\x02" "Client", ":\x03\x03\x01\x03Third",
                        ":\x04\x04\x01\x04" "Fourth", "!0"})
    Hear(1, m);
  station3Starts(3);
  TNetworkManager::gameInit();
  EXPECT_EQ(applied(), std::vector<uint8_t>{3});
  // The next deal, stations 3 and 4 swapped, held as this station races on; station 3 starts it.
  for (const char* m : {":\x01\x01\x01\x01Host", ":\x02\x02\x01\x02" "Client", ":\x03\x04\x01\x03" "Fourth",
                        ":\x04\x03\x01\x04Third", "!0"})
    Hear(1, m);
  station3Starts(4);
  EXPECT_TRUE(applied().empty()) << "station 4's pod moved by station 3";
  TNetworkManager::endGame();
  TNetworkManager::sendLocalResults(0);
  TNetworkManager::gameInit();
  EXPECT_EQ(applied(), std::vector<uint8_t>{4}) << "in its race";
}

TEST_F(NetRace, StatesThatAreNoNumbersAreDroppedAndMissileStatesGoToTheirMissile) {
  gHasLocalPod = false;  // nothing of this station's comes back
  Station3IsPlayer3();
  Call(kNetPodClassID, "setPlayer", [](Message& m) { m.AddULong(3); });
  float wire[10] = {1, 2, 3, 1, 0, 0, 0, 4, 5, 6};
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    for (int i : {0, 3, 9}) {
      float state[10];
      std::memcpy(state, wire, sizeof state);
      state[i] = bad;
      ReceiveState(state, 2000);
    }
  }
  TNetworkManager::update();
  EXPECT_TRUE(gMotionApplied.empty());

  // A missile's state is for that missile alone; the next goes to the pod again.
  Call(kNetPodClassID, "setMissile", [](Message& m) { m.AddUInt64(0xABCDEF0123ull); });
  ReceiveState(wire, 3000);
  ReceiveState(wire, 3010);
  TNetworkManager::update();
  ASSERT_EQ(gMotionApplied.size(), 2u);
  EXPECT_EQ(gMotionApplied[0].missile, 0xABCDEF0123ull);
  EXPECT_EQ(gMotionApplied[1].missile, 0u);
}

TEST_F(NetRace, TheLocalPodAndMissilesAreSentInWireOrderAndNothingWithoutAPod) {
  gNetRaceHooks.forEachMissileState = [](void (*send)(uint64_t, const float*)) {
    const float state[10] = {7, 8, 9, 0, 0, 0, 0, 0, 0, 1};
    send(77, state);
  };
  // The calls come back through this station's own objects, which start the race it was dealt.
  HearTheHostsDeal();
  duplicas[kNetPodClassID]->SetMasterStation(2);
  duplicas[kNetPlayerClassID]->SetMasterStation(2);
  NetObjects::SetPlayer(2);
  calls.clear();
  TNetworkManager::update();
  EXPECT_EQ(calls, (std::vector<std::string>{"update", "setMissile", "update"}));
  TNetworkManager::update();
  ASSERT_EQ(gMotionApplied.size(), 2u);
  EXPECT_EQ(gMotionApplied[0].state, std::vector<float>(gLocalState, gLocalState + 10));
  EXPECT_EQ(gMotionApplied[1].missile, 77u);

  // Without the local pod the frame stops before sending, and the events wait.
  gHasLocalPod = false;
  calls.clear();
  TNetworkManager::addEvent({0, kGameEventModuleStart, {2, 0, 0, 0}});
  TNetworkManager::update();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(TNetworkManager::outgoingNext, 1);
}

TEST_F(NetRace, StatesArrivingInTheMenusAreDroppedUntilTheNextRaceFrame) {
  gHasLocalPod = false;
  Station3IsPlayer3();
  Call(kNetPodClassID, "setPlayer", [](Message& m) { m.AddULong(3); });
  const float wire[10] = {1, 2, 3, 1, 0, 0, 0, 4, 5, 6};
  ReceiveState(wire, 1000);
  gGameState = 1;
  calls.clear();
  TNetworkManager::update();
  EXPECT_TRUE(calls.empty());  // nothing sent in the menus
  ReceiveState(wire, 1100);
  gGameState = 7;
  TNetworkManager::update();
  EXPECT_TRUE(gMotionApplied.empty());
  ReceiveState(wire, 1200);
  TNetworkManager::update();
  EXPECT_EQ(gMotionApplied.size(), 1u);
}

TEST_F(NetRace, AttributesCarryANameOfFifteenCharactersAndKeepAKnownStationsName) {
  // Each call comes through the object of the station it names.
  DuplicatedObject* attributes = duplicas[kNetPlayerAttributesClassID];
  const auto set = [&](uint32_t station, const char* name, uint32_t status, uint32_t team) {
    attributes->SetMasterStation(station);
    char field[16] = {};
    std::memcpy(field, name, std::min<size_t>(std::strlen(name), 16));
    return Call(kNetPlayerAttributesClassID, "setAttributes", [&](Message& m) {
      m.AddULong(station).AddData(field, 16).AddULong(status).AddULong(team);
    });
  };
  EXPECT_TRUE(set(5, "FifteenCharName", 1, 2));
  EXPECT_TRUE(set(6, "SixteenCharsName", 0, 1));
  std::lock_guard lock(gNetTablesLock);
  ASSERT_NE(FindNetPlayerNode(5), nullptr);
  EXPECT_STREQ(FindNetPlayerNode(5)->record.name, "FifteenCharName");
  EXPECT_STREQ(FindNetPlayerNode(6)->record.name, "SixteenCharsNam");
  EXPECT_TRUE(set(5, "Other", 0, 1));
  EXPECT_STREQ(FindNetPlayerNode(5)->record.name, "FifteenCharName");
  EXPECT_EQ(FindNetPlayerNode(5)->record.team, 1);
  attributes->SetMasterStation(5);
  EXPECT_TRUE(Call(kNetPlayerAttributesClassID, "update", [](Message& m) { m.AddULong(6).AddULong(2); }));
  EXPECT_EQ(FindNetPlayerNode(5)->record.status, 6);
  EXPECT_EQ(FindNetPlayerNode(5)->record.team, 2);
  // The local attributes go out with each refresh, the name cut to its 16 bytes.
  std::strcpy(gNetLocalName, "LocalPlayerNameLong");
  attributes->SetMasterStation(2);
  TNetworkManager::refreshAttributes();
  EXPECT_STREQ(Duplica<TNetPlayerAttributes>(kNetPlayerAttributesClassID).name, "LocalPlayerName");
  EXPECT_EQ(Duplica<TNetPlayerAttributes>(kNetPlayerAttributesClassID).station, 2u);
}

TEST_F(NetRace, TheHostDealsGridPlacesAndTellsEveryStation) {
  ASSERT_NO_FATAL_FAILURE(RestartAsHost());
  NetObjects::SetCallHook([this](uint32_t, const char* method, Message&) { calls.emplace_back(method); });
  {
    std::lock_guard lock(gNetTablesLock);
    gNetStations[0] = 1;
    gNetStations[1] = 7;
    TNetPlayerRecord host, client;
    std::strcpy(host.name, "Host");
    std::strcpy(host.design, "~a~b~c~d~e~");
    host.status = 2;
    std::strcpy(client.name, "Client");
    std::strcpy(client.design, "~f~g~h~i~j~");
    client.status = 1;
    client.team = 1;
    AddNetPlayerRecord(1, 0, host);
    AddNetPlayerRecord(7, 0, client);
  }
  gClockedLink->othersStart = true;
  gNetRaceHooks.modeState = [] { return 42; };
  gNetLocalPlayer = 1;  // the host's since it created the game
  TNetworkManager::gameInit();
  // With two stations the first player dealt draws entry 0: the host has grid place 1.
  EXPECT_EQ(gNetLocalPlayer, 1);
  EXPECT_EQ(gNetLocalStartPos, 1);
  EXPECT_STREQ(gNetLocalDesign, "~a~b~c~d~e~");
  EXPECT_EQ(gNetPlayers[1].startPos, 2);
  EXPECT_STREQ(gNetPlayers[1].name, "Client");
  std::vector<std::string> sent;
  for (const auto& [to, bytes] : gClockedLink->sent) sent.push_back(std::to_string(to) + ":" + bytes);
  const std::vector<std::string> expected = {
      "1:" + std::string("*\x01\x01~a~b~c~d~e~", 15),  "0:" + std::string("=\x01~a~b~c~d~e~", 14),
      "0:" + std::string(":\x01\x01\x03\x01Host", 10), "7:" + std::string("*\x02\x02~f~g~h~i~j~", 15),
      "0:" + std::string("=\x02~f~g~h~i~j~", 14),      "0:" + std::string(":\x02\x07\x02\x02" "Client", 12),
      "0:" + std::string("!42", 4)};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(calls, (std::vector<std::string>{"setPlayer", "setPlayer"}));
  EXPECT_STREQ(gNetLocalPodName, "Player1");
  EXPECT_EQ(gNetResultPlayers, 0x3u);
  EXPECT_EQ(gNetRaceNumber, 1);
}

// The host's race start waits for the other station twice: for its attributes to say it is ready,
// then for its ">". Both come on the middleware's thread and wake the host's waits at once.
TEST_F(NetRace, TheHostsRaceStartWakesOnTheOtherStationsAnswers) {
  ASSERT_NO_FATAL_FAILURE(RestartAsHost());
  NetObjects::SetCallHook([](uint32_t, const char*, Message&) {});
  {
    std::lock_guard lock(gNetTablesLock);
    gNetStations[0] = 1;
    gNetStations[1] = 7;
    TNetPlayerRecord host;
    host.status = 2;
    AddNetPlayerRecord(1, 0, host);
  }
  duplicas[kNetPlayerAttributesClassID]->SetMasterStation(7);
  std::atomic<bool> dealt{false};
  static std::atomic<bool>* sDealt = nullptr;
  sDealt = &dealt;
  gNetRaceHooks.modeState = [] {
    *sDealt = true;
    return 0;
  };
  gNetLocalPlayer = 1;
  std::thread client([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    char name[16] = "Client";
    Call(kNetPlayerAttributesClassID, "setAttributes",
         [&](Message& m) { m.AddULong(7).AddData(name, 16).AddULong(1).AddULong(1); });
    while (!dealt) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const char ready[] = ">";
    gNetSessionHandler->ReceiveMessages(7, sizeof ready, reinterpret_cast<const uint8_t*>(ready));
  });
  const auto start = std::chrono::steady_clock::now();
  TNetworkManager::gameInit();
  const auto took = std::chrono::steady_clock::now() - start;
  client.join();
  EXPECT_EQ(gNetPlayers[1].status, 5);
  // Each wait gives up after 15 s; woken, the two take a few hundred ms.
  EXPECT_LT(took, std::chrono::seconds(10));
}

// A network game of n stations, each with its player ready to load and starting its race as soon as it
// hears the deal, this station the first.
void StartReadyStations(uint32_t n) {
  gStation = 1;
  gStations = n;
  gNetLinkFactory = MakeClockedLink;
  ASSERT_EQ(TNetworkManager::init(), 1);
  std::lock_guard lock(gNetTablesLock);
  for (uint32_t k = 1; k <= n; ++k) {
    gNetStations[k - 1] = k;
    TNetPlayerRecord record;
    record.status = 1;
    AddNetPlayerRecord(k, 0, record);
  }
  gClockedLink->othersStart = true;
}

// The host starts its game once every other station's ">" of this race is in, whatever a station
// sent after it: a fast station's "?" may come before a slow one's ">". What the stations answered
// in the last race counts for nothing.
TEST_F(NetRace, TheHostStartsOnEachStationsStartOfThisRaceWhateverFollowedIt) {
  TearDown();
  ASSERT_NO_FATAL_FAILURE(StartReadyStations(3));
  gClockedLink->othersStart = false;
  {
    std::lock_guard lock(gNetTablesLock);
    for (int i = 0; i < 3; ++i) gNetPlayers[i].status = 6;  // all were ready to play last race
  }
  static std::atomic<bool> sDealt{false};
  sDealt = false;
  gNetRaceHooks.modeState = [] {
    sDealt = true;
    return 0;
  };
  std::atomic<bool> slowStarted{false};
  const auto send = [](uint32_t station, const char* message) {
    gNetSessionHandler->ReceiveMessages(station, 2, reinterpret_cast<const uint8_t*>(message));
  };
  std::thread stations([&] {
    while (!sDealt) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    send(2, ">");
    send(2, "?");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    slowStarted = true;
    send(3, ">");
  });
  const auto start = std::chrono::steady_clock::now();
  TNetworkManager::gameInit();
  const auto took = std::chrono::steady_clock::now() - start;
  const bool waitedForTheSlowOne = slowStarted;
  stations.join();
  EXPECT_TRUE(waitedForTheSlowOne);
  // Not the wait's 15 s: woken by the slow station's ">".
  EXPECT_LT(took, std::chrono::seconds(10));
}

// The host deals the stations there as it deals: one lost after the race start began, while it
// waited for the stations to be ready (the last race's numbers still holding, it leaves a gap), is
// dealt to nobody, and the player after it takes its number and is dealt.
TEST_F(NetRace, TheHostDealsTheStationsThereAsItDeals) {
  TearDown();
  ASSERT_NO_FATAL_FAILURE(StartReadyStations(3));
  NetHoldNumbers();  // the last race's
  gNetRaceHooks.stopTextGrab = [] {  // as the race start begins
    gNetSessionHandler->StationEvent(2, kStationLeft);
    gClockedLink->stations = 2;
  };
  testsupport::LogCapture log;
  TNetworkManager::gameInit();
  EXPECT_FALSE(log.Contains("FATAL ERROR: player 2 not found"));
  EXPECT_EQ(gNetStations[1], 3u);
  EXPECT_EQ(gNetStations[2], 0u);
  // Station 3 hears that it is player 2, and so does everybody.
  bool toldItself = false, toldEverybody = false;
  for (const auto& [to, bytes] : gClockedLink->sent) {
    toldItself |= to == 3 && bytes.rfind(std::string("*\x02", 2), 0) == 0;
    toldEverybody |= to == 0 && bytes.rfind(std::string(":\x02\x03", 3), 0) == 0;
  }
  EXPECT_TRUE(toldItself);
  EXPECT_TRUE(toldEverybody);
  EXPECT_EQ(gNetResultPlayers, 0x3u);
  // The deal numbered afresh: the station lost before it marks no player, and one lost after it is
  // marked under the number it dealt.
  EXPECT_EQ(NetTakeLostPlayers(), 0u);
  gNetSessionHandler->StationEvent(3, kStationLeft);
  EXPECT_EQ(NetTakeLostPlayers(), 1u << 2);
}

TEST_F(NetRace, DealsOfEveryStationCountGiveDistinctPlacesStartingLow) {
  for (uint32_t n : {1u, 3u, 8u}) {
    SCOPED_TRACE(n);
    TearDown();
    ASSERT_NO_FATAL_FAILURE(StartReadyStations(n));
    TNetworkManager::gameInit();
    std::vector<int> places;
    for (uint32_t k = 1; k <= n; ++k) places.push_back(gNetPlayers[k - 1].startPos);
    EXPECT_LE(places[0], static_cast<int>((n + 1) / 2));  // the first draw lies in the grid's front half
    std::sort(places.begin(), places.end());
    for (uint32_t k = 1; k <= n; ++k) EXPECT_EQ(places[k - 1], static_cast<int>(k));
  }
}

// The deal draws from the program's generator, its top 31 bits: seeded alike, the first player's
// place is the one the formula gives for the generator's first number, whatever the seed.
TEST_F(NetRace, TheDealDrawsTheTop31BitsOfTheProgramsGenerator) {
  constexpr uint32_t n = 8;
  for (uint32_t seed : {1u, 7u, 99u, 4242u, 1234567u}) {
    SCOPED_TRACE(seed);
    TearDown();
    ASSERT_NO_FATAL_FAILURE(StartReadyStations(n));
    gfx::RandomSeed(seed);
    const uint64_t first = gfx::Random() >> 1;
    gfx::RandomSeed(seed);
    TNetworkManager::gameInit();
    EXPECT_EQ(gNetPlayers[0].startPos, static_cast<int>((first * (n - 1) >> 32) + 1));
  }
}

TEST_F(NetRace, AClientsRaceStartAnnouncesItAndWaitsForNobody) {
  gClockedLink->master = 1;
  TNetworkManager::gameInit();
  EXPECT_EQ(gClockedLink->broadcasts.back(), std::string(">", 2));
  EXPECT_EQ(calls, (std::vector<std::string>{"setPlayer", "setPlayer"}));
  EXPECT_EQ(gNetRaceCompleted, 0);
  // Every other station is ready: the wait at "go" returns at once.
  {
    std::lock_guard lock(gNetTablesLock);
    gNetStations[0] = 1;
    gNetPlayers[0].status = 6;
  }
  TNetworkManager::readyToPlay(0);
  EXPECT_EQ(gNetRacing, 1);
  EXPECT_EQ(gClockedLink->broadcasts.back(), std::string("?", 2));
}

TEST_F(NetRace, TheRaceEndTellsALoserDeadAndClearsTheRacesBuffers) {
  static int stopped = 0;
  stopped = 0;
  gNetRaceHooks.raceStopped = [] { ++stopped; };
  {
    std::lock_guard lock(gNetTablesLock);
    gNetStations[0] = 1;
    gNetStations[1] = 2;
  }
  NetRaceStarts();
  gNetFlagStopwatch.Start();  // this station holds the flag
  const char stop[] = "[";
  gNetSessionHandler->ReceiveMessages(1, sizeof stop, reinterpret_cast<const uint8_t*>(stop));  // the other first
  TNetworkManager::stopRace();
  EXPECT_EQ(stopped, 0) << "the frame tells the track";
  TNetworkManager::update();
  EXPECT_EQ(stopped, 1);
  EXPECT_TRUE(gNetFlagStopwatch.stopped) << "the flag time ends with the race";

  Station3IsPlayer3();
  Call(kNetPodClassID, "setPlayer", [](Message& m) { m.AddULong(3); });
  const float wire[10] = {1, 2, 3, 1, 0, 0, 0, 4, 5, 6};
  ReceiveState(wire, 5000);
  TNetworkManager::addEvent({0, kGameEventModuleStart, {}});
  gNetHasFlag = 1;
  gNetRaceCompleted = 0;
  gHasLocalPod = false;
  std::vector<std::tuple<std::string, int64_t, int>> sent;
  NetObjects::SetCallHook([&](uint32_t, const char* method, Message& m) {
    int64_t first = -1, second;
    uint8_t kind = 255;
    if (std::string(method) == "update") m.ExtractInt64(first), m.ExtractUChar(kind), m.ExtractInt64(second);
    sent.emplace_back(method, first, kind);
  });
  TNetworkManager::endGame();
  // The others see this player dead at once; the attributes say it is back in the lobby.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], std::make_tuple(std::string("update"), int64_t{2}, int{kGameEventDead}));
  EXPECT_EQ(std::get<0>(sent[1]), "setAttributes");
  EXPECT_EQ(TNetworkManager::outgoingNext, 0);
  EXPECT_EQ(gNetHasFlag, 0);
  EXPECT_EQ(gNetLocalStatus, 0);
  TNetworkManager::update();
  EXPECT_TRUE(gEventsApplied.empty());
  // No state waits, and the next pod state waits the cluster time again.
  EXPECT_TRUE(gMotionApplied.empty());
  ReceiveState(wire, 6000);
  TNetworkManager::update();
  ASSERT_EQ(gMotionApplied.size(), 1u);
  EXPECT_FLOAT_EQ(gMotionApplied[0].delay, 6.0f);
}

TEST_F(NetRace, ARespawnHeardAfterTheDealWaitsForTheRacesEntitiesAndFollowsItsDeath) {
  static std::vector<std::string> done;
  static bool loaded = false;
  done.clear();
  loaded = false;
  gNetRaceHooks.raceLoaded = [] { return loaded; };
  gNetRaceHooks.applyEvent = [](const TGameEvent& e) { done.push_back("dead " + std::to_string(e.values[0])); };
  gNetResurrectHook = [](const char* entity) { done.emplace_back(entity); };
  gGameState = 1;
  // The host's race has begun before this station's: its pod dies and comes back.
  HearTheHostsDeal();
  TheHostSetsItsPlayer();
  NetReceiveEvent(1, 1, kGameEventDead, 1, 0);
  gNetSessionHandler->ReceiveMessages(1, 3, reinterpret_cast<const uint8_t*>("+\x01"));
  TNetworkManager::update();  // a frame in the room, before this station's race start
  EXPECT_TRUE(done.empty()) << "nothing to apply them to yet";
  loaded = true;
  gGameState = 7;
  TNetworkManager::update();
  EXPECT_EQ(done, (std::vector<std::string>{"dead 1", "POD_NET1"}));
  TNetworkManager::update();
  EXPECT_EQ(done.size(), 2u) << "each once";
  gNetResurrectHook = nullptr;
}

// A client still racing hears the host deal the next race, then that race's death and respawn of
// the host's pod: they are none of the running race's, and they wait past its end, through the
// frames in the menus while its entities still stand, for the next race's frames.
TEST_F(NetRace, TheNextRacesDeathAndRespawnHeardDuringTheRaceWaitForTheNextRacesFrames) {
  static std::vector<std::string> done;
  done.clear();
  gNetRaceHooks.applyEvent = [](const TGameEvent& e) { done.push_back("dead " + std::to_string(e.values[0])); };
  gNetResurrectHook = [](const char* entity) { done.emplace_back(entity); };
  RaceWithTheNextDealHeard();
  NetReceiveEvent(1, 1, kGameEventDead, 1, 0);
  gNetSessionHandler->ReceiveMessages(1, 3, reinterpret_cast<const uint8_t*>("+\x01"));
  TNetworkManager::update();
  EXPECT_TRUE(done.empty()) << "applied to the race still on";
  TNetworkManager::endGame();
  TNetworkManager::sendLocalResults(0);
  gGameState = 1;  // in the menus, the race's entities still there
  TNetworkManager::update();
  EXPECT_TRUE(done.empty()) << "spent on the race just ended";
  gGameState = 7;
  TNetworkManager::update();
  EXPECT_EQ(done, (std::vector<std::string>{"dead 1", "POD_NET1"}));
  gNetResurrectHook = nullptr;
}

// A client races race 1, in which the host takes the flag and dies, and hears the host deal race 2,
// then the host's death of race 2 and a flag it takes there. The frame applies race 1's death first
// (newest first), to which a script answers by ending the race (WinRace or LooseRace in answer to race
// event 1): race 2's marks open as the race ends, its deal taken with them. Race 1's flag, due after
// the death, goes unapplied, the table renumbered by race 2's deal, and what race 2 is owed waits for
// race 2's frames, whole.
TEST_F(NetRace, ARaceEndedByAScriptInsideItsFramesEventsLeavesTheNextRacesEventsToThatRace) {
  static std::vector<std::string> done;
  done.clear();
  gNetRaceHooks.applyEvent = [](const TGameEvent& e) {
    done.push_back((e.kind == kGameEventDead ? "dead " : "flag ") + std::to_string(e.values[2]));
    if (done.size() > 1) return;
    // The track's script ends the race on the death, as the race world ends a network race.
    TNetworkManager::endGame();
    TNetworkManager::sendLocalResults(0);
  };
  NetObjects::SetCallHook([](uint32_t, const char*, Message&) {});  // this station's own calls stay here
  HearTheHostsDeal();
  TheHostSetsItsPlayer();
  TNetworkManager::gameInit();
  NetReceiveEvent(1, 1, kGameEventGetFlag, 1, 1);  // of race 1, applied after the death: newest first
  NetReceiveEvent(1, 1, kGameEventDead, 1, 1);
  HearTheHostsDeal();  // race 2's, held while race 1 is on
  TheHostSetsItsPlayer();
  NetReceiveEvent(1, 1, kGameEventDead, 1, 2);
  NetReceiveEvent(1, 1, kGameEventGetFlag, 1, 2);
  TNetworkManager::update();
  EXPECT_EQ(done, (std::vector<std::string>{"dead 1"})) << "race 2's events applied to race 1, just ended";
  TNetworkManager::update();  // race 2's first frame
  EXPECT_EQ(done, (std::vector<std::string>{"dead 1", "flag 2", "dead 2"}));
}

// The host and station 2 race twice; in the second race station 2's results miss the host's results
// wait. The host ranks it without a race time, out of the race, as every client ranks it (their ":"
// cleared its results of the race before), not first with its time of the first race.
TEST_F(NetRace, TheHostsDealClearsEachPlayersResultsOfTheRaceBefore) {
  TearDown();
  ASSERT_NO_FATAL_FAILURE(StartReadyStations(2));
  NetObjects::SetCallHook([](uint32_t, const char*, Message&) {});
  gNetGameType = 1;
  gNetLocalPlayer = 1;
  const auto race = [](bool resultsCome) {
    TNetworkManager::gameInit();
    if (resultsCome) Hear(2, "#50000 700 3 50000 700 3");
    gNetRaceCompleted = 1;
    TNetworkManager::endGame();
    if (!resultsCome) NetWaitRunOut();
    TNetworkManager::sendLocalResults(60000);
  };
  race(true);
  {
    // Both back in the room, ready for the next race.
    std::lock_guard lock(gNetTablesLock);
    for (TNetPlayerNode& node : gNetPlayerList) NetNodeAttributes(node, 0, 0), NetNodeAttributes(node, 1, 0);
  }
  race(false);
  TNetworkManager::computeRaceRanking();
  std::vector<std::string> rows;
  for (uint32_t row = 0; TNetworkManager::getResult(row); ++row)
    rows.push_back(std::to_string(TNetworkManager::_nRanks[row] + 1) + " " + std::to_string(gNetResult.raceTime) + " " +
                   std::to_string(gNetResult.frags) + " " + std::to_string(gNetResult.flagTime));
  EXPECT_EQ(rows, (std::vector<std::string>{"1 60000 0 0", "2 0 0 0"}));
}

// A client still racing keeps what the host sends for the next race, however much: every death and
// every flag taken reach the next race's frames, in the order sent, over as many frames as the
// event buffer takes; of a pod's module and damage level, the last stands; the moments of that
// race, long over on the host, go.
TEST_F(NetRace, WhatIsHeldForTheNextRaceKeepsEveryDeathAndFlagWhateverItsNumber) {
  struct TCase {
    const char* name;
    uint8_t kind;  // of the 300 events before the death
    size_t applied;  // of the 300, reaching the next race
  };
  const TCase cases[] = {{"flags taken", kGameEventGetFlag, 300},
                         {"deaths", kGameEventDead, 300},
                         {"missiles fired", kGameEventModuleFired, 0},
                         {"module changes", kGameEventModuleChange, 1},
                         {"damage levels", kGameEventDamageLevel, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    RaceWithTheNextDealHeard();
    for (int64_t i = 0; i < 300; ++i) NetReceiveEvent(1, 1, c.kind, 1, i);
    NetReceiveEvent(1, 1, kGameEventDead, 1, -1);
    TNetworkManager::update();
    EXPECT_TRUE(gEventsApplied.empty()) << "applied to the race still on";
    TNetworkManager::endGame();
    TNetworkManager::sendLocalResults(0);
    TNetworkManager::update();
    ASSERT_EQ(gEventsApplied.size(), c.applied + 1) << "all in the next race's first frame";
    // Each buffer newest first: in the order sent, buffer by buffer.
    std::vector<int32_t> sent;
    for (size_t i = 0; i < gEventsApplied.size(); i += kGameEventRingSize)
      for (size_t j = std::min(gEventsApplied.size(), i + kGameEventRingSize); j > i; --j)
        sent.push_back(gEventsApplied[j - 1].values[2]);
    EXPECT_EQ(sent.back(), -1) << "the death after them, last";
    for (size_t i = 0; i < c.applied; ++i) EXPECT_EQ(sent[i], static_cast<int32_t>(300 - c.applied + i)) << i;
    TNetworkManager::update();
    EXPECT_EQ(gEventsApplied.size(), c.applied + 1) << "each once";
  }
}

// The host's pod takes the flag 300 times, dies and comes back, while no frame of its race runs on
// station 2: in its menus after the race before, in its race's first wait once loaded, or still
// racing the race before. The race's next frame applies them all, the death before the respawn.
TEST_F(NetRace, ADeathBehindMoreEventsThanTheBufferTakesActsInTheRacesFirstFrameBeforeItsRespawn) {
  // The deaths and respawns in the order they act, and the flags taken.
  static std::vector<std::string> done;
  static int flags = 0;
  gNetResurrectHook = [](const char* entity) { done.emplace_back(entity); };
  static const auto hostDiesBehindFlags = [] {
    for (int64_t i = 0; i < 300; ++i) NetReceiveEvent(1, 1, kGameEventGetFlag, 1, i);
    NetReceiveEvent(1, 1, kGameEventDead, 1, 0);
    Hear(1, "+\x01");
  };
  // Race 1 on station 2, over; the host's deal of race 2, whose race the host starts.
  const auto raceOneThenDealTwo = [] {
    HearTheHostsDeal();
    TheHostSetsItsPlayer();
    TNetworkManager::gameInit();
    TNetworkManager::endGame();
    TNetworkManager::sendLocalResults(0);
    gGameState = 1;
    HearTheHostsDeal();
    TheHostSetsItsPlayer();
  };
  const struct {
    const char* when;
    std::function<void()> run;
  } cases[] = {
      {"in the menus",
       [&] {
         raceOneThenDealTwo();
         hostDiesBehindFlags();
         TNetworkManager::update();
         gGameState = 7;
         TNetworkManager::gameInit();
       }},
      {"in the wait once its race is loaded, before the race's first frame",
       [&] {
         raceOneThenDealTwo();
         gGameState = 7;
         TNetworkManager::gameInit();
         // The burst comes as the wait has said its "?": no frame of race 2 has run.
         gClockedLink->said = [](const std::string& message) {
           if (message != "?") return;
           gClockedLink->said = nullptr;
           hostDiesBehindFlags();
           Hear(1, "?");
         };
         TNetworkManager::readyToPlay(1);
         EXPECT_FALSE(gClockedLink->said) << "the wait said no \"?\"";
       }},
      {"racing the race before",
       [&] {
         RaceWithTheNextDealHeard();
         hostDiesBehindFlags();
         TNetworkManager::update();
         TNetworkManager::endGame();
         TNetworkManager::sendLocalResults(0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    TearDown();
    SetUp();
    gNetRaceHooks.applyEvent = [](const TGameEvent& e) {
      if (e.kind == kGameEventDead) done.push_back("dead " + std::to_string(e.player));
      else ++flags;
    };
    NetObjects::SetCallHook([](uint32_t, const char*, Message&) {});  // this station's own calls stay here
    done.clear();
    flags = 0;
    c.run();
    EXPECT_TRUE(done.empty() && flags == 0) << "applied before a frame of race 2";
    TNetworkManager::update();
    EXPECT_EQ(done, (std::vector<std::string>{"dead 1", "POD_NET1"}));
    EXPECT_EQ(flags, 300);
  }
  gNetResurrectHook = nullptr;
}

// The host fires as soon as its "go" wait ends; this station's wait has ended too, but its race's
// first frame is still to come: the shot is no moment over, and that frame fires it. One fired while
// this station still waits at "go" is over by then.
TEST_F(NetRace, AShotHeardAfterThisStationsGoWaitFiresInItsFirstFrame) {
  NetObjects::SetCallHook([](uint32_t, const char*, Message&) {});  // this station's own calls stay here
  HearTheHostsDeal();
  TheHostSetsItsPlayer();
  TNetworkManager::gameInit();
  gClockedLink->said = [](const std::string& message) {
    if (message != "?") return;
    gClockedLink->said = nullptr;
    NetReceiveEvent(1, 1, kGameEventModuleFired, 1, 7);
    Hear(1, "?");
  };
  TNetworkManager::readyToPlay(0);
  NetReceiveEvent(1, 1, kGameEventModuleFired, 1, 8);
  TNetworkManager::update();
  ASSERT_EQ(gEventsApplied.size(), 1u);
  EXPECT_EQ(gEventsApplied[0].values[2], 8);
}

// A peer that sends without end while no frame of its race runs fills no more than 4096 entries: the
// oldest that are not deaths go first, then the deaths of a pod that dies again later; each drop is
// logged, and no death still owed goes.
TEST_F(NetRace, EventsWaitingForAFrameAreBoundedAndNoDeathStillOwedGoes) {
  static std::vector<int32_t> flags;
  static std::vector<int> deaths;
  static std::vector<std::string> revived;
  flags.clear(), deaths.clear(), revived.clear();
  gNetRaceHooks.applyEvent = [](const TGameEvent& e) {
    if (e.kind == kGameEventDead) deaths.push_back(e.player);
    else flags.push_back(e.values[2]);
  };
  gNetResurrectHook = [](const char* entity) { revived.emplace_back(entity); };
  HearTheHostsDeal();
  TheHostSetsItsPlayer();
  gGameState = 1;  // in the menus: no frame runs
  testsupport::LogCapture log;
  const auto drops = [&] {
    const std::vector<std::string> lines = log.Lines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("dropped") != l.npos; });
  };
  NetReceiveEvent(1, 1, kGameEventDead, 1, 0);
  for (int64_t i = 0; i < 5000; ++i) NetReceiveEvent(1, 1, kGameEventGetFlag, 1, i);
  NetReceiveEvent(1, 1, kGameEventDead, 1, 0);
  EXPECT_EQ(drops(), 5002 - 4096);
  gGameState = 7;
  TNetworkManager::update();
  EXPECT_EQ(deaths, (std::vector<int>{1, 1}));
  std::sort(flags.begin(), flags.end());
  ASSERT_EQ(flags.size(), 4094u);
  EXPECT_EQ(flags.front(), 906) << "the oldest flags went";
  EXPECT_EQ(flags.back(), 4999);

  // Deaths without end: a pod dead many times over is dead once; another station's pod's death and
  // the respawn after them stay.
  log.Clear();
  deaths.clear();
  for (int i = 0; i < 5000; ++i) NetReceiveEvent(1, 1, kGameEventDead, 1, 0);
  NetSenderStarts(2, kNetObjectChannel);  // station 2's setPlayer, then its death
  NetReceiveEvent(2, 2, kGameEventDead, 2, 0);
  Hear(1, "+\x01");
  EXPECT_EQ(drops(), 5001 - 4096);
  TNetworkManager::update();
  EXPECT_EQ(std::count(deaths.begin(), deaths.end(), 2), 1);
  EXPECT_EQ(deaths.size(), 4096u);
  EXPECT_EQ(revived, (std::vector<std::string>{"POD_NET1"}));
  gNetResurrectHook = nullptr;
}

// Bounds per station: a station that floods this one with starts and deaths (a setPlayer and a
// death, again and again) counts at most one race ahead of the deals heard here, its further starts
// waiting for the deals, and fills no more than its own bound, dropping only its own entries: the
// host's death of the race still reaches it.
// A station's death and respawn stay past its own flood of flags: the flags go, its pod comes back.
TEST_F(NetRace, AStationsFloodDropsOnlyItsOwnEntriesAndNoRespawnAheadOfItsDeath) {
  static std::vector<int> deaths;
  static std::vector<std::string> revived;
  deaths.clear(), revived.clear();
  gNetRaceHooks.applyEvent = [](const TGameEvent& e) {
    if (e.kind == kGameEventDead) deaths.push_back(e.player);
  };
  gNetResurrectHook = [](const char* entity) { revived.emplace_back(entity); };
  HearTheHostsDeal();
  TheHostSetsItsPlayer();
  gGameState = 1;  // in the menus: no frame runs
  for (int i = 0; i < 5000; ++i) {
    NetSenderStarts(3, kNetObjectChannel);
    NetReceiveEvent(3, 3, kGameEventDead, 3, 0);
  }
  EXPECT_EQ(NetMarkTime(NetSenderRace(3, kNetObjectChannel)), kNetMarkLater) << "its starts past the next deal wait";
  EXPECT_NE(NetNumberedRace(NetSenderRace(3, kNetObjectChannel)) & kNetRaceTag, 0u) << "no deal has numbered them";
  NetReceiveEvent(1, 1, kGameEventDead, 1, 0);
  gGameState = 7;
  TNetworkManager::update();
  EXPECT_EQ(deaths, std::vector<int>{1}) << "the host's death, of this race";

  gGameState = 1;
  deaths.clear();
  NetReceiveEvent(1, 1, kGameEventDead, 1, 0);
  Hear(1, "+\x01");
  for (int64_t i = 0; i < 5000; ++i) NetReceiveEvent(1, 1, kGameEventGetFlag, 1, i);
  gGameState = 7;
  TNetworkManager::update();
  EXPECT_EQ(deaths, std::vector<int>{1});
  EXPECT_EQ(revived, std::vector<std::string>{"POD_NET1"}) << "the respawn went, its death stayed";
  gNetResurrectHook = nullptr;
}

// Station 3's events travel on its Player object, apart from its messages and in no order with
// them. Its start of the next race fails while this station still races the race before: its
// setPlayer and its death under the next deal's number (this station's own in the race still on)
// reach this station ahead of its ">". The death is the next race's: it changes nothing of the race
// still on, and reaches the next race's frames.
TEST_F(NetRace, ADeathHeardBeforeItsStationsStartCountsInTheNextRaceItWasSentFor) {
  static std::vector<std::string> done;
  done.clear();
  gNetRaceHooks.applyEvent = [](const TGameEvent& e) { done.push_back("dead " + std::to_string(e.values[0])); };
  NetObjects::SetCallHook([](uint32_t, const char*, Message&) {});  // this station's own calls stay here
  HearTheDealOfThree(false);
  Hear(1, "!0");
  Station3SetsItsPlayer(3);
  Hear(3, ">");
  TNetworkManager::gameInit();
  HearTheDealOfThree(true);
  Hear(1, "!0");
  Station3SetsItsPlayer(2);
  Station3Dies(2);
  TNetworkManager::update();
  EXPECT_TRUE(done.empty()) << "the next race's death applied to the race still on";
  Hear(3, ">");
  Hear(3, "[");
  TNetworkManager::endGame();
  TNetworkManager::sendLocalResults(0);
  TNetworkManager::gameInit();
  TNetworkManager::update();
  EXPECT_EQ(done, (std::vector<std::string>{"dead 2"}));
}

// Station 3 races on while this one, in its menus, hears the host's deals late: station 3's starts of
// races 1, 2 and 3, and its death in race 3, come before the deals of races 2 and 3. Its third start
// waits for the deals that number it, and the death reaches race 3's frames, not race 2's.
TEST_F(NetRace, AStartHeardBeforeTheDealsOfItsRaceCountsInThatRace) {
  static std::vector<std::string> done;
  done.clear();
  gNetRaceHooks.applyEvent = [](const TGameEvent& e) { done.push_back("dead " + std::to_string(e.values[0])); };
  NetObjects::SetCallHook([](uint32_t, const char*, Message&) {});
  HearTheDealOfThree(false);
  Hear(1, "!0");
  for (int race = 1; race <= 3; ++race) Station3SetsItsPlayer(3);
  Station3Dies(3);
  EXPECT_EQ(NetMarkTime(NetSenderRace(3, kNetObjectChannel)), kNetMarkLater);
  HearTheDealOfThree(false);
  Hear(1, "!0");
  EXPECT_EQ(NetNumberedRace(NetSenderRace(3, kNetObjectChannel)), 3u) << "numbered once race 2's deal was heard";
  TNetworkManager::gameInit();
  TNetworkManager::update();
  EXPECT_TRUE(done.empty()) << "race 3's death applied in race 2";
  Hear(1, "[");
  Hear(3, "[");
  TNetworkManager::endGame();
  TNetworkManager::sendLocalResults(0);
  HearTheDealOfThree(false);
  Hear(1, "!0");
  TNetworkManager::gameInit();
  TNetworkManager::update();
  EXPECT_EQ(done, (std::vector<std::string>{"dead 3"}));
}

// The same failed start of station 3, whose setPlayer and death reach this station ahead of its ">"
// and of the host's "!" (a datagram of the deal sent again): the death is of the race being dealt.
TEST_F(NetRace, ADeathHeardBeforeItsStationsStartAndTheHostsRaceStartCountsInThatRace) {
  static std::vector<std::string> done;
  done.clear();
  gNetRaceHooks.applyEvent = [](const TGameEvent& e) { done.push_back("dead " + std::to_string(e.values[0])); };
  NetObjects::SetCallHook([](uint32_t, const char*, Message&) {});
  HearTheDealOfThree(false);
  Station3SetsItsPlayer(3);
  Station3Dies(3);
  Hear(3, ">");
  Hear(3, "[");
  Hear(1, "!0");
  TNetworkManager::gameInit();
  TNetworkManager::update();
  EXPECT_EQ(done, (std::vector<std::string>{"dead 3"}));
}

// Station 3 takes the host's deals of races 2 and 3 before it starts race 2: in the menus, or held
// while it still races race 1. It starts only race 3, and first says of race 2 what a start that
// failed says: its setPlayer and ">" under race 2's number, its stop, its death and its results of
// nothing. So on station 2, which races race 2 while the host has quit it and dealt race 3, and on
// the host, which runs race 3, what station 3 says of race 3 (its death, readiness, stop and
// results) counts in race 3, and race 3 ends once everybody has stopped; station 2's race 2 ends
// with station 3's stop of it.
class NetRaceTwoDeals : public NetRace, public ::testing::WithParamInterface<bool> {};

TEST_P(NetRaceTwoDeals, AStationStartsOnlyTheLastRaceDealtAndSaysAFailedStartOfTheOneBefore) {
  const bool heldWhileRacing = GetParam();
  const auto quick = [](const std::function<void()>& wait) {
    const auto start = std::chrono::steady_clock::now();
    wait();
    return std::chrono::steady_clock::now() - start < std::chrono::seconds(5);
  };
  static int stops = 0;
  // Race 3 ends once the other station there and this one have stopped, station 3 having stopped
  // already; this station's results wait ends with station 3's results of race 3 and the other's.
  const auto endRaceThreeWith = [&](uint32_t other) {
    const int before = stops;
    Hear(other, "[");
    TNetworkManager::update();
    EXPECT_EQ(stops, before) << "race 3 ended before this station stopped";
    TNetworkManager::stopRace();
    TNetworkManager::update();
    EXPECT_EQ(stops, before + 1) << "race 3 did not end once everybody stopped";
    Hear(other, "#70000 0 0 70000 0 0");
    gNetRaceCompleted = 1;
    TNetworkManager::endGame();
    EXPECT_TRUE(quick([] { TNetworkManager::sendLocalResults(90000); })) << "station 3's results of race 3 were lost";
    EXPECT_EQ(gNetPlayers[2].raceTime, 80000);
  };
  // Station 3: race 1, then deals 2 and 3, then race 3.
  ASSERT_NO_FATAL_FAILURE(Restart(3, 3));
  HearTheDealOfThreeAs(3);
  TNetworkManager::gameInit();
  if (heldWhileRacing) HearTheDealOfThreeAs(3), HearTheDealOfThreeAs(3);
  TNetworkManager::stopRace();
  TNetworkManager::endGame();
  TNetworkManager::sendLocalResults(50000);
  if (!heldWhileRacing) HearTheDealOfThreeAs(3), HearTheDealOfThreeAs(3);
  std::vector<TWord> station3;
  RecordWords(station3);
  TNetworkManager::gameInit();
  NetWaitRunOut();  // the others' readiness is not heard here
  TNetworkManager::readyToPlay(0);
  TNetworkManager::addEvent({0, kGameEventDead, {3, 0, 0, 0}});
  TNetworkManager::update();
  TNetworkManager::stopRace();
  gNetRaceCompleted = 1;
  TNetworkManager::endGame();
  NetWaitRunOut();
  TNetworkManager::sendLocalResults(80000);
  // Race 1, not finished, counts nothing in the totals.
  const std::vector<std::string> said = {"setPlayer 3", ">", "[", "<\x03", "event 0 3", "#0 0 0 0 0 0",
                                         "setPlayer 3", ">", "?", "event 0 3", "[", "<\x03",
                                         "#80000 0 0 80000 0 0"};
  EXPECT_EQ(Describe(station3), said);

  // Station 2 races race 2; the host quits it, deals race 3 and is ready for it.
  ASSERT_NO_FATAL_FAILURE(Restart(2, 3));
  stops = 0;
  gNetRaceHooks.raceStopped = [] { ++stops; };
  HearTheDealOfThreeAs(2);
  TheHostSetsItsPlayer();
  TNetworkManager::gameInit();
  Hear(1, "[");
  NetReceiveEvent(1, 1, kGameEventDead, 1, 0);
  Hear(1, "#0 0 0 0 0 0");
  HearTheDealOfThreeAs(2);
  TheHostSetsItsPlayer();
  Hear(1, "?");
  HearStation3(station3);
  TNetworkManager::update();
  ASSERT_EQ(gEventsApplied.size(), 2u) << "race 2 has the host's death and station 3's";
  EXPECT_EQ(gEventsApplied[0].player, 3);
  TNetworkManager::stopRace();
  TNetworkManager::update();
  EXPECT_EQ(stops, 1) << "race 2 did not end with station 3's stop";
  TNetworkManager::endGame();
  TNetworkManager::sendLocalResults(0);
  gEventsApplied.clear();
  TNetworkManager::gameInit();
  TNetworkManager::update();
  ASSERT_EQ(gEventsApplied.size(), 1u) << "station 3's death of race 3";
  EXPECT_EQ(gEventsApplied[0].player, 3);
  EXPECT_TRUE(quick([] { TNetworkManager::readyToPlay(0); })) << "station 3's readiness of race 3 was lost";
  endRaceThreeWith(1);

  // The host: station 3 never starts race 2 (the host's wait for it runs out), the host quits it and
  // deals race 3, which station 3 starts once it has said race 2's failed start.
  ASSERT_NO_FATAL_FAILURE(Restart(1, 3));
  stops = 0;
  gNetRaceHooks.raceStopped = [] { ++stops; };
  {
    std::lock_guard lock(gNetTablesLock);
    for (uint32_t k = 1; k <= 3; ++k) {
      gNetStations[k - 1] = k;
      TNetPlayerRecord record;
      record.status = k == 1 ? 2 : 1;
      AddNetPlayerRecord(k, 0, record);
    }
  }
  gNetLocalPlayer = 1;
  static bool thirdRace = false;
  thirdRace = false;
  gNetRaceHooks.modeState = [] {
    if (!thirdRace) NetWaitRunOut();  // the wait for station 3's ">" of race 2
    return 0;
  };
  static std::function<void()> atRaceStart;
  atRaceStart = [&] {
    Hear(2, ">");
    if (thirdRace) HearStation3(station3);
  };
  gClockedLink->said = [](const std::string& message) {
    if (message[0] == '!') atRaceStart();
  };
  TNetworkManager::gameInit();
  TNetworkManager::stopRace();
  TNetworkManager::endGame();
  TNetworkManager::sendLocalResults(0);
  {
    std::lock_guard lock(gNetTablesLock);
    for (uint32_t station : {2u, 3u})
      for (const int32_t status : {0, 1}) NetNodeAttributes(*FindNetPlayerNode(station), status, 0);
  }
  thirdRace = true;
  EXPECT_TRUE(quick([] { TNetworkManager::gameInit(); })) << "station 3's start of race 3 was lost";
  Hear(2, "?");
  EXPECT_TRUE(quick([] { TNetworkManager::readyToPlay(0); })) << "station 3's readiness of race 3 was lost";
  gEventsApplied.clear();
  TNetworkManager::update();
  ASSERT_EQ(gEventsApplied.size(), 1u) << "station 3's death of race 3 alone";
  EXPECT_EQ(gEventsApplied[0].player, 3);
  endRaceThreeWith(2);
  gClockedLink->said = nullptr;
  atRaceStart = nullptr;
}

INSTANTIATE_TEST_SUITE_P(, NetRaceTwoDeals, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "HeldWhileRacing" : "InTheMenus";
                         });

// Station 2 has heard the deal of race 1 whole and starts its race as the host's deal of race 2 is
// being heard (its room menu starts on race 1's "!", which still holds): its race start waits for
// that deal's end, then says a failed start of race 1 under its number there and starts race 2 under
// the number race 2's deal gives it.
TEST_F(NetRace, ARaceStartInTheMiddleOfADealWaitsForItsEnd) {
  ASSERT_NO_FATAL_FAILURE(Restart(2, 3));
  HearTheDealOfThreeAs(2);
  Hear(1, ":\x01\x01\x01\x01Host");  // race 2's deal begins
  std::vector<TWord> said;
  RecordWords(said);
  std::thread host([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Hear(1, "*\x03\x03~d~");
    Hear(1, ":\x02\x03\x01\x02Three");
    Hear(1, ":\x03\x02\x01\x03Two");
    Hear(1, "!0");
  });
  TNetworkManager::gameInit();
  host.join();
  EXPECT_EQ(gNetLocalPlayer, 3);
  EXPECT_STREQ(gNetLocalPodName, "Player3");
  EXPECT_EQ(Describe(said), (std::vector<std::string>{"setPlayer 2", ">", "[", "<\x02", "event 0 2", "#0 0 0 0 0 0",
                                                      "setPlayer 3", ">"}));
}

// Station 2 (this one), dealt race 1 as player 2, sits it out and starts late, as the host's deal of
// race 2 begins; its wait for the rest of that deal runs out before the deal gives it its number. It
// says race 1's failed start and nothing of race 2, which it does not race: its first frame ends it as
// lost, sending neither its pod's motion nor its events. The rest of the deal, heard then, makes it
// player 3, and its next frame, in the menus, says race 2's failed start under that number at once,
// so that the others, who count it one of race 2's players, end their race with its stop; the deal's
// "!" does not start race 2 again.
TEST_F(NetRace, ARaceStartedBeforeItsNumberCameIsNotRacedAndItsFailedStartIsSaidOnceTheNumberComes) {
  ASSERT_NO_FATAL_FAILURE(Restart(2, 3));
  static int notStarted = 0;
  notStarted = 0;
  gNetRaceHooks.raceNotStarted = [] {
    ++notStarted;
    // As the race world ends a race as lost.
    TNetworkManager::endGame();
    TNetworkManager::sendLocalResults(0);
  };
  HearTheDealOfThreeAs(2);
  Hear(1, ":\x01\x01\x01\x01Host");  // race 2's deal begins
  std::vector<TWord> said;
  RecordWords(said);
  NetWaitRunOut();
  TNetworkManager::gameInit();
  EXPECT_EQ(Describe(said), (std::vector<std::string>{"setPlayer 2", ">", "[", "<\x02", "event 0 2", "#0 0 0 0 0 0"}));
  said.clear();
  static std::vector<std::string> sent;
  sent.clear();
  NetObjects::SetCallHook([](uint32_t classID, const char* method, Message&) {
    if (classID != kNetPlayerAttributesClassID) sent.emplace_back(method);  // its attributes: back in the room
  });
  TNetworkManager::addEvent({0, kGameEventModuleStart, {}});
  TNetworkManager::update();
  EXPECT_EQ(notStarted, 1) << "raced";
  EXPECT_TRUE(sent.empty()) << "sent its motion or events of a race it never said it started";
  EXPECT_TRUE(Describe(said).empty());

  for (const char* message : {"*\x03\x03~d~", ":\x02\x03\x01\x02Three", ":\x03\x02\x01\x03Two", "!0"}) Hear(1, message);
  RecordWords(said);
  gGameState = 1;
  TNetworkManager::update();
  EXPECT_EQ(Describe(said), (std::vector<std::string>{"setPlayer 3", ">", "[", "<\x03", "event 0 3", "#0 0 0 0 0 0"}));
  EXPECT_EQ(gNetSessionHandler->gameStateReceived, 0) << "race 2 started again";
  said.clear();
  TNetworkManager::update();
  EXPECT_TRUE(Describe(said).empty()) << "said twice";
}

// Station 2 asks to join as the host's race start goes out: the host refuses it until its own
// setPlayer has gone out and every station it dealt (station 3) has said ">" or left, so that the
// joiner hears no start of a race it was not dealt into; it may ask again, and is let in then.
TEST_F(NetRace, TheHostRefusesAJoinUntilItsRaceStartIsOver) {
  ASSERT_NO_FATAL_FAILURE(Restart(1, 2));
  HostWithStation3Ready();
  // A station asks to join; let in, it joins and leaves at once (the race start's deal waits for an
  // admitted join to come).
  static const auto asks = [] {
    static uint32_t joiner = 10;
    char name[42] = "Two";
    if (!gNetSessionHandler->Authenticate(0, 0, reinterpret_cast<const uint8_t*>(name), sizeof name)) return false;
    gNetSessionHandler->StationEvent(joiner, kStationJoined);
    gNetSessionHandler->StationEvent(joiner++, kStationLeft);
    return true;
  };
  EXPECT_TRUE(asks()) << "in the room";
  static std::vector<bool> let;
  static bool station3Starts = true;
  let.clear();
  gClockedLink->said = [](const std::string& message) {
    if (message[0] != '!') return;
    let.push_back(asks());  // as the host's "!" goes out
    if (!station3Starts) return;
    Hear(3, ">");
    let.push_back(asks());  // station 3 has started, the host's setPlayer is still to go
  };
  TNetworkManager::gameInit();
  EXPECT_EQ(let, (std::vector<bool>{false, false}));
  EXPECT_TRUE(asks()) << "refused once the race start was over";

  // Station 3 does not start: the host's wait for it runs out, and the start is over once station
  // 3 has started, or has left.
  for (const bool leaves : {false, true}) {
    station3Starts = false;
    let.clear();
    gNetRaceHooks.modeState = [] {
      NetWaitRunOut();
      return 0;
    };
    TNetworkManager::stopRace();
    TNetworkManager::endGame();
    TNetworkManager::sendLocalResults(0);
    {
      std::lock_guard lock(gNetTablesLock);
      for (const int32_t status : {0, 1}) NetNodeAttributes(*FindNetPlayerNode(3), status, 0);
    }
    TNetworkManager::gameInit();
    EXPECT_EQ(let, std::vector<bool>{false});
    EXPECT_FALSE(asks()) << "station 3 has not started";
    if (leaves) gNetSessionHandler->StationEvent(3, kStationLeft);
    else Hear(3, ">");
    EXPECT_TRUE(asks()) << (leaves ? "station 3 has left" : "station 3 has started");
  }
  gClockedLink->said = nullptr;
  gNetHasCurrentGame = false;
}

// Station 2 is let in as the host's race start begins, station 3 ready; its design and readiness come
// before its join (the session makes it a peer first), and its join comes as the host waits for the
// stations: the deal waits for that join, and deals station 2 too, so that no station of the session
// hears a deal it was not dealt into. The join takes its admission and its entry in one step: the
// host, woken as the joiner says it is there ("@"), and dealing at once, deals it.
TEST_F(NetRace, AJoinLetInBeforeTheDealIsDealtOnceItComes) {
  ASSERT_NO_FATAL_FAILURE(Restart(1, 2));
  HostWithStation3Ready();
  gClockedLink->othersStart = true;
  char name[42] = "Two";
  ASSERT_TRUE(gNetSessionHandler->Authenticate(0, 0, reinterpret_cast<const uint8_t*>(name), sizeof name));
  gClockedLink->stations = 3;
  Hear(2, "~m2~s~a~b~c~");
  Hear(2, "&\x03");
  static std::atomic<bool> dealing{false};
  static std::thread::id joinerThread;
  dealing = false;
  gClockedLink->said = [](const std::string& message) {
    if (message[0] == ':') dealing = true;
    if (message != "@" || std::this_thread::get_id() != joinerThread) return;
    // The joiner says it is there: the host, woken now, deals with what its tables say.
    NetWaitWake();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!dealing && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  };
  std::thread joiner([] {
    // Once the host looks at the stations for its deal (the race start asked their number first).
    while (gClockedLink->looks < 2) std::this_thread::yield();
    gNetSessionHandler->StationEvent(2, kStationJoined);
  });
  joinerThread = joiner.get_id();
  TNetworkManager::gameInit();
  joiner.join();
  gClockedLink->said = nullptr;
  std::vector<uint32_t> dealt;
  for (const auto& [to, message] : gClockedLink->sent)
    if (message[0] == ':') dealt.push_back(static_cast<uint8_t>(message[2]));
  EXPECT_EQ(dealt, (std::vector<uint32_t>{1, 3, 2}));
  EXPECT_EQ(gNetCurrentGame.players, 3);
  gNetHasCurrentGame = false;
}

// A join let in whose join never comes (the session refused the joiner after all, or it has gone,
// and nothing tells the host so) gives its place in the published game back within one race-start
// wait of its admission: as the host sits in its room, at its first frame once that time has run out;
// as its race start waits for the join, when that time runs out, the deal dealing the stations there.
// A join that comes after its place was given back takes one again.
TEST_F(NetRace, AJoinLetInThatNeverComesGivesItsPlaceBackWithinItsTime) {
  ASSERT_NO_FATAL_FAILURE(Restart(1, 2));
  HostWithStation3Ready();
  gNetSessionHandler->hosting = true;
  gClockedLink->othersStart = true;
  const auto letIn = [] {
    char name[42] = "Two";
    return gNetSessionHandler->Authenticate(0, 0, reinterpret_cast<const uint8_t*>(name), sizeof name);
  };
  const auto published = [] {
    TNetGameRecord record;
    const std::vector<uint8_t>& bytes = gClockedLink->published;
    return ReadNetGameRecord(bytes.data(), static_cast<uint32_t>(bytes.size()), &record) ? record.players : -1;
  };
  ASSERT_TRUE(letIn());
  EXPECT_EQ(published(), 3);
  gClockedLink->now += kNetJoinWaitMs - 1;
  TNetworkManager::update();
  EXPECT_EQ(published(), 3) << "given back before its time";
  gClockedLink->now += 1;
  TNetworkManager::update();
  EXPECT_EQ(gNetCurrentGame.players, 2);
  EXPECT_EQ(published(), 2) << "in the room";

  // Let in 14.8 s before the race start, on a clock that runs on.
  ASSERT_TRUE(letIn());
  gClockedLink->now += kNetJoinWaitMs - 200;
  gClockedLink->Run();
  const auto start = std::chrono::steady_clock::now();
  TNetworkManager::gameInit();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(5)) << "the race start waited past the join's time";
  std::vector<uint32_t> dealt;
  for (const auto& [to, message] : gClockedLink->sent)
    if (message[0] == ':') dealt.push_back(static_cast<uint8_t>(message[2]));
  EXPECT_EQ(dealt, (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(published(), 2) << "in the race start";

  gNetSessionHandler->StationEvent(2, kStationJoined);
  EXPECT_EQ(published(), 3) << "its join came after all";
  gNetSessionHandler->StationEvent(2, kStationLeft);
  EXPECT_EQ(published(), 2);
  gNetHasCurrentGame = false;
}

// Station 2 joins once the host's start of race 1 is over: it hears none of that start, neither the
// host's setPlayer nor station 3's, whose Player objects here have no number then, so that nothing
// of race 1 counts in its first race (station 3's stop and death, the host's death), while what the
// host and station 3 say of race 2 does.
TEST_F(NetRace, AStationThatJoinsAfterTheRaceStartCountsNothingOfThatRaceInItsFirst) {
  ASSERT_NO_FATAL_FAILURE(Restart(2, 3));
  static int stops = 0;
  stops = 0;
  gNetRaceHooks.raceStopped = [] { ++stops; };
  gNetSessionHandler->StationEvent(1, kStationJoined);
  gNetSessionHandler->StationEvent(3, kStationJoined);
  // Race 1, as station 2 hears it from its join on.
  duplicas[kNetPlayerClassID]->SetMasterStation(3);
  Station3Dies(2);  // station 3's number of race 1 was 2
  NetReceiveEvent(1, 0, kGameEventDead, 1, 0);  // the host's Player object here has no number either
  Hear(3, "?");
  Hear(3, "[");
  Hear(3, "#60000 0 0 60000 0 0");
  Hear(1, "[");
  // Race 2: the host's deal, its start and station 3's.
  HearTheDealOfThreeAs(2);
  TheHostSetsItsPlayer();
  Station3SetsItsPlayer(3);
  Hear(3, ">");
  Hear(3, "?");
  Hear(1, "?");
  TNetworkManager::gameInit();
  TNetworkManager::readyToPlay(0);
  NetReceiveEvent(1, 1, kGameEventDead, 1, 0);
  Station3Dies(3);
  TNetworkManager::update();
  ASSERT_EQ(gEventsApplied.size(), 2u) << "the deaths of race 2 alone";
  EXPECT_EQ(gEventsApplied[0].player, 3);
  EXPECT_EQ(gEventsApplied[1].player, 1);
  TNetworkManager::stopRace();
  Hear(1, "[");
  TNetworkManager::update();
  EXPECT_EQ(stops, 0) << "station 3's stop of race 1 counted in race 2";
  Hear(3, "[");
  TNetworkManager::update();
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(gNetPlayers[2].raceTime, 0) << "station 3's time of race 1";
  Hear(3, "#70000 0 0 130000 0 0");
  EXPECT_EQ(gNetPlayers[2].raceTime, 70000);
}

// Station 3, dealt player 3, says it is player 2: its Player and Pod objects' setPlayer(2), a death,
// "+2" and its pod's motion under 2, during the race and after its end here. Nothing of it changes
// player 2's pod or record here: no event, respawn or motion for it, player 2 not out, ranked by its
// time with no penalty. Station 2's own words for player 2 still count.
TEST_F(NetRace, AStationThatSaysItIsAnotherPlayerChangesNothingOfThatPlayer) {
  ASSERT_NO_FATAL_FAILURE(Restart(4, 4));
  static std::vector<std::string> respawned;
  respawned.clear();
  gNetResurrectHook = [](const char* entity) { respawned.emplace_back(entity); };
  gNetRaceHooks.applyMotion = [](uint8_t player, uint64_t missile, const float state[10], float delay, float age) {
    gMotionApplied.push_back({player, missile, std::vector<float>(state, state + 10), delay, age});
  };
  gMotionApplied.clear();
  gNetGameType = 1;
  gNetLocalPlayer = 4;
  Hear(1, "*\x04\x04~d~");
  for (const char* infos : {":\x01\x01\x01\x01Host", ":\x02\x02\x01\x02Two", ":\x03\x03\x01\x03Three",
                            ":\x04\x04\x01\x04" "Four"})
    Hear(1, infos);
  Hear(1, "!0");
  // Station 3's objects, and station 2's Player object, as their calls reach this station.
  std::map<uint32_t, DuplicatedObject*> liar;
  for (uint32_t id : {kNetPodClassID, kNetPlayerClassID}) {
    liar[id] = DOClassesTable::Get(id)->CreateInstance();
    liar[id]->SetMasterStation(3);
  }
  duplicas[kNetPlayerClassID]->SetMasterStation(2);
  const auto liarCall = [&](uint32_t id, const char* method, const std::function<void(Message&)>& fill) {
    Message m;
    fill(m);
    m.Rewind();
    DOClassesTable::Get(id)->DispatchMethodCall(liar[id], MethodIDFactory::GetInstance().GetMethodID(method), m);
  };
  const auto dies = [](Message& m) { m.AddInt64(2).AddUChar(kGameEventDead).AddInt64(0); };
  TheHostSetsItsPlayer();
  Call(kNetPlayerClassID, "setPlayer", [](Message& m) { m.AddULong(2); });
  for (uint32_t id : {kNetPodClassID, kNetPlayerClassID})
    liarCall(id, "setPlayer", [](Message& m) { m.AddULong(2); });
  for (uint32_t station : {2u, 3u}) Hear(station, ">");
  TNetworkManager::gameInit();
  for (uint32_t station : {1u, 2u, 3u}) Hear(station, "?");
  TNetworkManager::readyToPlay(0);

  const float wire[10] = {1, 2, 3, 0.9f, 0.1f, 0.2f, 0.3f, 4, 5, 6};
  liarCall(kNetPlayerClassID, "update", dies);
  Hear(3, "+\x02");
  liarCall(kNetPodClassID, "update", [&](Message& m) { m.AddFloatArray(wire, 10); });
  liarCall(kNetPodClassID, "setMissile", [](Message& m) { m.AddUInt64(77); });
  liarCall(kNetPodClassID, "update", [&](Message& m) { m.AddFloatArray(wire, 10); });
  // Station 2's own module change, for its own player.
  Call(kNetPlayerClassID, "update", [](Message& m) { m.AddInt64(2).AddUChar(kGameEventModuleChange).AddInt64(1); });
  TNetworkManager::update();
  TNetworkManager::update();
  std::vector<int> kinds;
  for (const TGameEvent& e : gEventsApplied) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, std::vector<int>{kGameEventModuleChange}) << "station 3's death for player 2 applied";
  EXPECT_EQ(respawned, std::vector<std::string>{}) << "station 3 respawned player 2";
  EXPECT_TRUE(gMotionApplied.empty()) << "station 3 moved player 2's pod or missile";
  EXPECT_EQ(gNetPlayers[1].out, 0);

  // Every station finishes; station 3 says player 2 died once the race has ended here.
  TNetworkManager::stopRace();
  for (uint32_t station : {1u, 2u, 3u}) Hear(station, "[");
  TNetworkManager::update();
  Hear(1, "#60000 0 0 60000 0 0");
  Hear(2, "#50000 0 0 50000 0 0");
  Hear(3, "#70000 0 0 70000 0 0");
  gNetRaceCompleted = 1;
  TNetworkManager::endGame();
  liarCall(kNetPlayerClassID, "update", dies);
  EXPECT_EQ(gNetPlayers[1].out, 0) << "player 2 out by station 3's word";
  TNetworkManager::sendLocalResults(80000);
  TNetworkManager::computeRaceRanking();
  std::vector<std::string> rows;
  for (uint32_t row = 0; TNetworkManager::getResult(row); ++row)
    rows.push_back(std::to_string(TNetworkManager::_nRanks[row] + 1) + " " + std::to_string(gNetResult.totalRaceTime));
  EXPECT_EQ(rows, (std::vector<std::string>{"2 50000", "1 60000", "3 70000", "4 80000"}));
  for (auto& [id, object] : liar) DOClassesTable::Get(id)->DeleteInstance(object);
  gNetResurrectHook = nullptr;
}

// The host's game, as a LAN scan reads its published record: open in the room, a race on from the
// deal to the end of its results wait, open again once the room is back, so that a player who comes
// between races is let in and dealt into the next race.
TEST_F(NetRace, TheRoomTakesAPlayerBetweenRacesAndTheListShowsTheGameOpen) {
  ASSERT_NO_FATAL_FAILURE(Restart(1, 2));
  HostWithStation3Ready();
  gNetSessionHandler->hosting = true;
  gNetSessionHandler->publishGameState(1);  // as hosting the game published it
  gClockedLink->othersStart = true;
  static const auto listed = [] {
    TNetGameRecord record;
    const std::vector<uint8_t>& bytes = gClockedLink->published;
    EXPECT_TRUE(ReadNetGameRecord(bytes.data(), static_cast<uint32_t>(bytes.size()), &record));
    return static_cast<int>(record.state);
  };
  static std::vector<int> atDeal;
  atDeal.clear();
  gClockedLink->said = [](const std::string& message) {
    if (message[0] == '!') atDeal.push_back(listed());
  };
  const auto race = [](int32_t raceTime) {
    TNetworkManager::gameInit();
    TNetworkManager::stopRace();
    for (const uint32_t station : gNetStations) {
      if (station == 0 || station == 1) continue;
      Hear(station, "[");
      Hear(station, "#90000 0 0 90000 0 0");
    }
    gNetRaceCompleted = 1;
    TNetworkManager::endGame();
    EXPECT_EQ(listed(), 0) << "open before the results wait is over";
    TNetworkManager::sendLocalResults(raceTime);
  };
  EXPECT_EQ(listed(), 1);
  race(60000);
  EXPECT_EQ(atDeal, std::vector<int>{0}) << "open as the deal went out";
  EXPECT_EQ(listed(), 1) << "the room is back: the game takes players";

  // Station 2 asks to join between races, and comes with its pod; it is let in and dealt in.
  char name[42] = "Two";
  ASSERT_TRUE(gNetSessionHandler->Authenticate(0, 0, reinterpret_cast<const uint8_t*>(name), sizeof name));
  gClockedLink->stations = 3;
  gNetSessionHandler->StationEvent(2, kStationJoined);
  Hear(2, "~m2~s~a~b~c~");
  Hear(2, "&\x03");
  {
    std::lock_guard lock(gNetTablesLock);
    for (const int32_t status : {0, 1}) NetNodeAttributes(*FindNetPlayerNode(3), status, 0);
  }
  EXPECT_EQ(gNetCurrentGame.players, 3);
  gClockedLink->sent.clear();
  race(70000);
  std::vector<uint32_t> dealt;
  for (const auto& [to, message] : gClockedLink->sent)
    if (message[0] == ':') dealt.push_back(static_cast<uint8_t>(message[2]));
  EXPECT_EQ(dealt, (std::vector<uint32_t>{1, 3, 2}));
  EXPECT_EQ(listed(), 1);
  gClockedLink->said = nullptr;
  gNetHasCurrentGame = false;
}

}  // namespace
