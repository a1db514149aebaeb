// One station of a two-station network race of the demo, the other station being the test: its
// answers come through a session of the test's making, its events and motion through the
// network game's receivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "DemoRaceFixture.h"
#include "ScriptEval.h"
#include "core/NameHash.h"
#include "core/Timer.h"
#include "frontend/TInterfaceMenu.h"
#include "gfx/null/NullDevice.h"
#include "input/TInputPC.h"
#include "netgame/NetDupLink.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceHooks.h"
#include "netgame/NetRaceState.h"
#include "netgame/NetSilence.h"
#include "netgame/NetWait.h"
#include "netgame/TNetObjectClasses.h"
#include "netgame/TNetObjects.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyMissile.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyPod.h"
#include "Utility/Message.h"
#include "phys/Body.h"
#include "race/TEntityMissile.h"
#include "race/TTrack.h"
#include "race/TEntityPod.h"
#include "race/TNetRaceLink.h"
#include "sfx/TSFX.h"
#include "sfx/TSFXManager.h"
#include "support/LogCapture.h"

namespace gametest {
namespace {

// The other station as the host hears it: ready at each wait, its results sent at the end, and
// gone from the session once the host quits.
class TPeerLink : public TNetLink {
 public:
  explicit TPeerLink(bool primary) : primary(primary) {}
  bool IsPrimary() override { return primary; }
  uint32_t NbStations() override { return left ? 1 : stations; }
  uint32_t GetStationID() override { return primary ? 1 : 2; }
  uint32_t GetMasterStationID() override { return 1; }
  bool SendUserMessage(uint32_t to, const void* data, uint32_t size) override {
    sent.emplace_back(std::to_string(to) + ":" + std::string(static_cast<const char*>(data), size - 1));
    return true;
  }
  bool BroadcastUserMessage(const void* data, uint32_t size) override {
    const std::string text(static_cast<const char*>(data), size - 1);
    sent.push_back("0:" + text);
    // The peer answers at once: started after the deal (its Player object's setPlayer, then its
    // ">"), ready to play whenever asked.
    if (text[0] == '!') NetSenderStarts(primary ? 2 : 1, kNetObjectChannel);
    if (text[0] == '?') {
      ++askedReady;
      if (onAskedReady) onAskedReady(askedReady);
      if (askedReady <= loadingFor) return true;
    }
    if (text[0] == '!' || text[0] == '?') {
      const char answer[] = {text[0] == '!' ? '>' : '?', 0};
      gNetSessionHandler->ReceiveMessages(primary ? 2 : 1, sizeof answer, reinterpret_cast<const uint8_t*>(answer));
    }
    if (text[0] == '$') left = true;
    return true;
  }
  // The session's clock is the game's, which the test moves on.
  uint64_t ClusterTime() override { return static_cast<uint64_t>(GetTimeMs()) + 1; }
  void DropStation(uint32_t station) override { dropped.push_back(station); }
  bool primary;
  bool left = false;
  // The stations this one took out of the session.
  std::vector<uint32_t> dropped;
  // The other station, and any that join or that race with no answer to give.
  uint32_t stations = 2;
  std::vector<std::string> sent;
  // How many times it is asked whether it is ready before it is (it loads its track meanwhile), and
  // what the test does as it is asked.
  int loadingFor = 0;
  int askedReady = 0;
  std::function<void(int asked)> onAskedReady;
};

// The host's session with two other stations, which answer every wait while they are there. One of
// them may go: station 2 as soon as the host has dealt (at its "!"), or whichever the test says.
class TTrioLink : public TPeerLink {
 public:
  TTrioLink() : TPeerLink(true) {}
  uint32_t NbStations() override { return gone ? 2 : 3; }
  bool BroadcastUserMessage(const void* data, uint32_t size) override {
    const std::string text(static_cast<const char*>(data), size - 1);
    sent.push_back("0:" + text);
    if (text[0] == '!' && loseAtDeal && !gone) Lose(2);
    if (text[0] != '!' && text[0] != '?') return true;
    const char answer[] = {text[0] == '!' ? '>' : '?', 0};
    for (uint32_t station : {2u, 3u}) {
      if (station == gone || (station == failedStart && text[0] == '?')) continue;
      if (text[0] == '!') NetSenderStarts(station, kNetObjectChannel);
      gNetSessionHandler->ReceiveMessages(station, 2, reinterpret_cast<const uint8_t*>(answer));
      // Its track could not load: it stops the race it has just started.
      if (station == failedStart)
        gNetSessionHandler->ReceiveMessages(station, 2, reinterpret_cast<const uint8_t*>("["));
    }
    return true;
  }
  void Lose(uint32_t station) {
    gone = station;
    gNetSessionHandler->StationEvent(station, kStationLeft);
  }
  bool loseAtDeal = true;
  uint32_t gone = 0;
  uint32_t failedStart = 0;
};

TPeerLink* gPeer = nullptr;
bool gPrimary = true;
bool gTrio = false;
TNetLink* MakePeer() { return gPeer = gTrio ? new TTrioLink : new TPeerLink(gPrimary); }
TTrioLink* Trio() { return static_cast<TTrioLink*>(gPeer); }

class NetRaceStation : public DemoRace {
 protected:
  void TearDown() override {
    NetObjects::SetCallHook(nullptr);
    TNetworkManager::terminate();
    gNetLinkFactory = CreateNetDupLink;
    gTrio = false;
    DemoRace::TearDown();
  }

  // A SOLO race of the Arcade family between the host (station 1) and station 2, on the host's
  // side or on the other's; trackInit runs at the end of the track script's Init, and the extra
  // files join the demo's.
  void StartNetworkRace(bool host = true, const std::string& trackInit = "",
                        const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    RunNetworkRaceStart(host, trackInit, extra);
    if (HasFatalFailure()) return;
    ASSERT_NE(gTrack, nullptr);
    ASSERT_NE(gTEntityManager, nullptr);
  }

  // The frames of the menus up to the network race's start, and its start.
  void RunNetworkRaceStart(bool host, const std::string& trackInit,
                           const std::vector<std::pair<std::string, std::string>>& extra) {
    gPrimary = host;
    gNetLinkFactory = MakePeer;
    ASSERT_EQ(TNetworkManager::init(), 1);
    std::strcpy(gNetLocalName, host ? "Host" : "Client");
    gNetGameMode = 1;
    gNetGameType = 1;
    gNetLocalPlayer = host ? 1 : 2;
    if (thirdStation) {
      gPeer->stations = 3;
      AddThirdStation();
    }
    {
      std::lock_guard lock(gNetTablesLock);
      gNetStations[0] = 1;
      gNetStations[1] = 2;
      TNetPlayerRecord host, client;
      std::strcpy(host.name, "Host");
      host.status = 2;
      std::strcpy(client.name, "Client");
      std::strcpy(client.design, "~vul.dff~vul~Module01~Module02~Module03~");
      client.status = 1;
      AddNetPlayerRecord(1, 0, host);
      AddNetPlayerRecord(2, 0, client);
    }
    std::vector<std::pair<std::string, std::string>> files = {
        {"TEXTES\\Textes.txt", "400\tONE\n401\tTWO\n402\tTHREE\n403\tGO\n"},
        {"CIRCUITS\\Demo\\Track.ini", "HauteurStart 1.0\n"},
    };
    for (const char* file : {"SCRIPTS/Arcade.lua", "SCRIPTS/Network.lua", "CIRCUITS/Demo/Demolua.lua", "PODS/Pod.ini",
                             "IA/script.txt", "IA/IA_Neutre.txt", "IA/Moden.txt"}) {
      std::string path = file;
      std::replace(path.begin(), path.end(), '/', '\\');
      files.emplace_back(path, DemoFile(file));
    }
    files.insert(files.end(), extra.begin(), extra.end());
    if (!trackInit.empty()) {
      for (auto& [path, text] : files)
        if (path == "CIRCUITS\\Demo\\Demolua.lua")
          text += "\nlocal DemoInit = Demolua.Init\nfunction Demolua.Init(self)\n  DemoInit(self)\n  " + trackInit +
                  "\nend\n";
    }
    WriteData("CompteARebourd 1\nDisplayInfo 0\nNoVideo 1\n", files);
    StartNullEngineWithDemoData(dir.Path().string());
    if (HasFatalFailure()) return;
    ASSERT_EQ(InitGame(), 1);
    GameFrame();  // the Arcade mode of the start
    if (!host) HearTheDeal(thirdStation, duringDeal);
    RunLua("StartModeNetASOLO()");
    if (beforeStart) beforeStart();
    GameFrame();  // the network race start
  }

  static TEntityPod* Pod(const char* name) {
    TEntity* entity = gTEntityManager->GetPod(name);
    return entity && entity->kind == kEntityPod ? static_cast<TEntityPod*>(entity) : nullptr;
  }

  // A third station, in the room and ready to load, beside the host and station 2.
  static void AddThirdStation() {
    std::lock_guard lock(gNetTablesLock);
    gNetStations[2] = 3;
    TNetPlayerRecord third;
    std::strcpy(third.name, "Third");
    third.status = 1;
    AddNetPlayerRecord(3, 0, third);
  }

  // The host's race of three stations under way: the host, station 2 and station 3.
  void StartRaceOfThree() {
    gTrio = true;
    beforeStart = [] {
      AddThirdStation();
      Trio()->loseAtDeal = false;
    };
    StartNetworkRace();
    if (HasFatalFailure()) return;
    Go();
    Frames(1);
  }

  static void Receive(uint32_t from, const std::string& message) {
    gNetSessionHandler->ReceiveMessages(from, static_cast<uint32_t>(message.size() + 1),
                                        reinterpret_cast<const uint8_t*>(message.c_str()));
  }

  // The host's deal as station 2 hears it, station 3 there too or not: its own number and grid
  // place, each player's design and infos, then the race start. Before each of its messages, by
  // index (the last, "!", is 7 with station 3), before(index) runs.
  static void HearTheDeal(bool third = false, const std::function<void(size_t)>& before = nullptr) {
    const std::string design = "~vul.dff~vul~Module01~Module02~Module03~";
    std::vector<std::string> deal = {"*\x02\x02" + design};
    const std::vector<std::pair<std::string, std::string>> players = {
        {"", "Host"}, {design, "Client"}, {design, "Third"}};
    for (char k = 1; k <= (third ? 3 : 2); ++k) {
      const auto& [playerDesign, name] = players[k - 1];
      deal.push_back(std::string("=") + k + playerDesign);
      deal.push_back(std::string(":") + k + k + '\x03' + k + name);
    }
    deal.emplace_back("!0");
    for (size_t i = 0; i < deal.size(); ++i) {
      if (before) before(i);
      Receive(1, deal[i]);
    }
  }

  // The track has heard that every station has stopped racing.
  static bool AllStopped() { return EvalNumber("GetGlobalVariable('AllStopped')") == 1; }

  // The local player finishes its last lap, as the demo's script has it: it stops racing, and ends
  // the race once every station has stopped.
  static void FinishLastLap() { RunLua("SetGlobalVariable('RaceWon', 1) StopRace()"); }

  // A client back in the menus from its race hears the host stop that race. Its next race starts
  // with no station stopped, and ends once the host has stopped it too.
  void RunTheNextRaceToItsEndWithTheHost() {
    Receive(1, "[");
    Frames(2);
    ASSERT_EQ(gGameState, 1);
    HearTheDeal();
    RunLua("StartModeNetASOLO()");
    GameFrame();  // the network race start
    ASSERT_NE(gTEntityManager, nullptr);
    Go();
    Frames(2);
    EXPECT_FALSE(AllStopped()) << "a stop at the start";
    FinishLastLap();
    Frames(2);
    EXPECT_FALSE(AllStopped());
    EXPECT_NE(gGameState, 1) << "the race ended before the host stopped";
    Receive(1, "#90000 0 0 90000 0 0");
    Receive(1, "[");
    Frames(2);
    EXPECT_TRUE(AllStopped());
    EXPECT_EQ(gGameState, 1) << "the race did not end with the host's stop";
  }

  // This station finishes its last lap before the host, whose results and stop then come: the race
  // ends with that stop, station 3 (whose start failed) neither stopping it nor waited for.
  void FinishBeforeTheHost(const std::string& hostResults) {
    FinishLastLap();
    Frames(2);
    EXPECT_FALSE(AllStopped()) << "the host still races";
    Receive(1, hostResults);
    Receive(1, "[");
    const auto end = std::chrono::steady_clock::now();
    Frames(2);
    EXPECT_TRUE(AllStopped()) << "station 3's stop was lost";
    EXPECT_EQ(gGameState, 1) << "the race did not end with the host's stop";
    EXPECT_LT(std::chrono::steady_clock::now() - end, std::chrono::seconds(10)) << "waited for station 3's results";
  }

  // Station 3 joins while the host and station 2 race: it is none of the race's players, and this
  // station's wait for the race's results ends once the other racer's are in.
  void RaceWithAStationJoiningDuringIt(bool host) {
    StartNetworkRace(host);
    if (HasFatalFailure()) return;
    Go();
    Frames(2);
    gPeer->stations = 3;
    gNetSessionHandler->StationEvent(3, kStationJoined);
    Frames(2);
    const uint32_t other = host ? 2 : 1;
    Receive(other, "#90000 0 0 90000 0 0");
    Receive(other, "[");
    FinishLastLap();
    const auto end = std::chrono::steady_clock::now();
    Frames(2);
    EXPECT_EQ(gGameState, 1);
    EXPECT_EQ(gNetRaceCompleted, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - end, std::chrono::seconds(10)) << "waited for station 3's results";
  }

  // The game events this station sends, by kind.
  void RecordSentEvents() {
    NetObjects::SetCallHook([this](uint32_t classID, const char* method, Message& m) {
      if (classID != kNetPlayerClassID || std::string(method) != "update") return;
      int64_t first = 0;
      uint8_t kind = 0;
      m.ExtractInt64(first);
      m.ExtractUChar(kind);
      sentEvents.push_back(kind);
    });
  }

  // Ends the race as the winner, the other station's results in.
  void WinRace() {
    const char results[] = "#90000 0 0 90000 0 0";
    gNetSessionHandler->ReceiveMessages(2, sizeof results, reinterpret_cast<const uint8_t*>(results));
    RunLua("StopRace() WinRace()");
  }

  // Three races one after the other, the other station quitting each (its pod dies) and this one
  // finishing each: every race ranks this station first with its time and the other last, out of the
  // race, and the other's total carries each race's penalty (this station's time, the slowest
  // finisher's), the second and third races as the first.
  void RaceThreeTimesTheOtherQuittingEach(bool host) {
    StartNetworkRace(host);
    if (HasFatalFailure()) return;
    const uint32_t other = host ? 2 : 1;
    const std::string me = host ? "Host" : "Client", them = host ? "Client" : "Host";
    int32_t total = 0, otherTotal = 0;
    for (int race = 1; race <= 3; ++race) {
      SCOPED_TRACE("race " + std::to_string(race));
      if (race > 1) {
        if (host) {
          // The other station is back in the room, and ready.
          std::lock_guard lock(gNetTablesLock);
          for (const int32_t status : {0, 1}) NetNodeAttributes(*FindNetPlayerNode(2), status, 0);
        } else {
          HearTheDeal();
        }
        RunLua("StartModeNetASOLO()");
        GameFrame();  // the network race start
        ASSERT_NE(gTEntityManager, nullptr);
      }
      if (!host) NetSenderStarts(1, kNetObjectChannel);  // the host's setPlayer of this race
      Go();
      Frames(3);
      NetReceiveEvent(other, static_cast<uint8_t>(other), kGameEventDead, other, 0);
      Receive(other, "#0 0 0 " + std::to_string(otherTotal) + " 0 0");
      Receive(other, "[");
      Frames(2);
      FinishLastLap();
      Frames(2);
      ASSERT_EQ(gGameState, 1) << "the race did not end";
      const int32_t time = gNetLocalResults.raceTime;
      ASSERT_TRUE(NetRaceTimeFinished(time));
      total += time;
      otherTotal += time;
      const auto rows = [](const char* first, const char* next) {
        std::vector<std::string> shown;
        for (int more = static_cast<int>(EvalNumber(first)); more; more = static_cast<int>(EvalNumber(next)))
          shown.push_back(EvalText("getResultPlayerName()") + " " + std::to_string(gNetResult.raceTime) + " " +
                          std::to_string(gNetResult.totalRaceTime));
        return shown;
      };
      const std::vector<std::string> expected = {me + " " + std::to_string(time) + " " + std::to_string(total),
                                                 them + " 0 " + std::to_string(otherTotal)};
      EXPECT_EQ(rows("getFirstResult()", "getNextResult()"), expected);
      // The totals tie, the penalty being this station's time: the higher player number ranks first.
      const std::vector<std::string> tied = host ? std::vector<std::string>{expected[1], expected[0]} : expected;
      EXPECT_EQ(rows("getFirstTotalResult()", "getNextTotalResult()"), tied);
    }
  }

  // The host and station 2 have a third station with them, in the room and ready to load.
  bool thirdStation = false;
  // Runs in the menus, before the frame that starts the network race.
  std::function<void()> beforeStart;
  // Runs as station 2 hears the host's deal, before each of its messages (HearTheDeal).
  std::function<void(size_t)> duringDeal;
  std::vector<uint8_t> sentEvents;
};

TEST_F(NetRaceStation, TheRaceStartsWithOnePodPerStationOnTheDealtGridPlaces) {
  StartNetworkRace();
  if (HasFatalFailure()) return;
  TEntityPod* local = Pod("Player1");
  TEntityPod* remote = Pod("POD_NET2");
  ASSERT_NE(local, nullptr);
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(gTEntityManager->player1, local);
  EXPECT_TRUE(remote->remote);
  EXPECT_TRUE(remote->flags & kEntityNetwork);
  EXPECT_EQ(gTEntityManager->GetPod("Player2"), nullptr);  // the Arcade competitors are not raced
  // With two stations the host draws grid place 1, the other station place 2.
  EXPECT_EQ(local->rank, 1);
  EXPECT_EQ(remote->rank, 2);
  // The deal and both waits went by; the races' records are back at status 1.
  bool dealt = false, ready = false;
  for (const std::string& m : gPeer->sent) dealt |= m.rfind("2:*\x02\x02", 0) == 0, ready |= m == "0:?";
  EXPECT_TRUE(dealt);
  EXPECT_TRUE(ready);
  EXPECT_EQ(gNetPlayers[1].status, 1);
  EXPECT_EQ(gNetRacing, 1);
}

// The other station still loading keeps the host waiting at the race's start, a second here and up
// to a minute on a LAN: the loading screen is shown again all along, so that a window uncovered
// meanwhile shows it, not what lay over it.
TEST_F(NetRaceStation, TheLoadingScreenIsShownAgainWhileTheHostWaitsForAStationStillLoading) {
  int shownWhileWaiting = -1;
  beforeStart = [&shownWhileWaiting] {
    gPeer->loadingFor = 1;  // ready when asked again, a second on
    gPeer->onAskedReady = [&shownWhileWaiting](int asked) {
      gfx::null::NullDevice* device = gfx::null::CurrentNullDevice();
      if (asked == 1) {
        device->keepWholeRecord = true;
        device->calls.clear();
      } else if (asked == 2) {
        const std::vector<gfx::null::Call::Kind> kinds = device->Kinds();
        shownWhileWaiting = static_cast<int>(std::count(kinds.begin(), kinds.end(), gfx::null::Call::Kind::kShowRaster));
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), gfx::null::Call::Kind::kClear), kinds.end());
        device->keepWholeRecord = false;
      }
    };
  };
  StartNetworkRace();
  if (HasFatalFailure()) return;
  EXPECT_GE(shownWhileWaiting, 3) << "pictures shown in the second the host waited";
  EXPECT_NE(Pod("POD_NET2"), nullptr) << "the station that loaded late races";
}

// A station lost once the host has dealt leaves its player's number empty until the next race
// start: the race has a pod for each player still there, under its dealt number, and asks each of
// them again at "go".
TEST_F(NetRaceStation, AStationLostAfterTheDealLeavesAGapThatTheRaceFollows) {
  gTrio = true;
  beforeStart = AddThirdStation;
  StartNetworkRace();
  if (HasFatalFailure()) return;
  EXPECT_NE(Pod("Player1"), nullptr);
  EXPECT_EQ(Pod("POD_NET2"), nullptr);
  EXPECT_NE(Pod("POD_NET3"), nullptr);
  EXPECT_EQ(gNetPlayers[2].status, 1) << "the third player's readiness is asked again at go";
}

// A station whose track cannot load quits that race as a player who quits does, back in the menus:
// the others hear it stop, kill its pod and send its results, and its attributes take it back to
// the room (status 0), so that the host no longer counts it as racing.
TEST_F(NetRaceStation, AStationWhoseTrackCannotLoadQuitsTheRaceAsAPlayerWhoQuits) {
  beforeStart = [this] {
    RecordSentEvents();
    RunLua("StartRace('Nowhere')");
  };
  testsupport::LogCapture log;
  RunNetworkRaceStart(false, "", {});
  if (HasFatalFailure()) return;
  EXPECT_TRUE(log.Contains("Pb dans TTrack(Nowhere)"));
  EXPECT_EQ(gTrack, nullptr);
  EXPECT_EQ(gGameState, 1);
  bool stopped = false, killed = false, results = false;
  for (const std::string& m : gPeer->sent)
    stopped |= m == "0:[", killed |= m == "0:<\x02", results |= m.rfind("0:#0 ", 0) == 0;
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(killed);
  EXPECT_TRUE(results);
  EXPECT_EQ(gNetLocalStatus, 0);
  EXPECT_EQ(sentEvents, std::vector<uint8_t>{kGameEventDead}) << "the others see its player dead";
  {
    std::lock_guard lock(gNetTablesLock);
    ASSERT_NE(FindNetPlayerNode(2), nullptr);
    EXPECT_EQ(FindNetPlayerNode(2)->record.status, 0);
  }
  RunTheNextRaceToItsEndWithTheHost();
}

// A player who quits from the pause menu stops racing and ends its race at once; what the others
// stop of that race while it is in the menus is not its next race's.
TEST_F(NetRaceStation, AStationThatQuitRunsItsNextRaceToItsEndWithTheOthers) {
  StartNetworkRace(false);
  if (HasFatalFailure()) return;
  Go();
  Frames(2);
  RecordSentEvents();
  RunLua("SetGlobalVariable('QuitRace', 1)");  // the pause menu's QUIT RACE
  Frames(2);
  ASSERT_EQ(gGameState, 1);
  EXPECT_EQ(sentEvents, std::vector<uint8_t>{kGameEventDead});
  RunTheNextRaceToItsEndWithTheHost();
}

// A station whose pod is destroyed is out of that race, as every station ranks it, and nothing
// brings the pod back: the station shows its blast, and after the wreck's pause stops racing and
// ends its race as a player who quits, where it sat by its wreck for good, its race clock running
// and every other station waiting for its stop.
TEST_F(NetRaceStation, AStationWhosePodIsDestroyedEndsItsRaceAsLostAfterTheWreck) {
  std::vector<std::pair<std::string, std::string>> files = {
      {"TEXTES\\Textes.txt", "400\tONE\n401\tTWO\n402\tTHREE\n403\tGO\n405\tDESTROYED\n"}};
  for (const char* file : {"SCRIPTS/Global.lua", "CIRCUITS/GlobalTracks.lua", "SFX/sfx_explode.lua",
                           "TEXTES/FONTS/AB16.met"}) {
    std::string path = file;
    std::replace(path.begin(), path.end(), '/', '\\');
    files.emplace_back(path, DemoFile(file));
  }
  // The host's SOLO game, as hosting it made its record.
  beforeStart = [] {
    std::lock_guard lock(gNetTablesLock);
    gNetCurrentGame.type = 1;
    gNetHasCurrentGame = true;
    gNetSessionHandler->hosting = true;
  };
  StartNetworkRace(true, "", files);
  if (HasFatalFailure()) return;
  Go();
  Frames(2);
  RecordSentEvents();
  TEntityPod* local = Pod(EvalText("GetNamePlayer1()").c_str());
  ASSERT_NE(local, nullptr);
  RunLua(std::string("NotifyToEntity('") + local->name + "', 5, -1000)");  // its life runs out
  ASSERT_EQ(local->dead, 1);
  Frames(1);
  EXPECT_EQ(sentEvents, std::vector<uint8_t>{kGameEventDead}) << "the others see its player dead";
  const TSFX* blast = gTSFXManager->FindSFX((local->name + "explode").c_str());
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->active, 1) << "the blast shows";
  Frames(30, 50);
  EXPECT_NE(gGameState, 1) << "the wreck shows for its pause first";
  for (int i = 0; i < 40 && gGameState != 1; ++i) Frames(1, 50);
  ASSERT_EQ(gGameState, 1) << "its race did not end";
  EXPECT_STREQ(gTInterfaceMenu->currentInterface, "Menu_MultiResults");
  bool stopped = false, results = false;
  for (const std::string& m : gPeer->sent) stopped |= m == "0:[", results |= m.rfind("0:#0 ", 0) == 0;
  EXPECT_TRUE(stopped) << "the others still wait for its stop";
  EXPECT_TRUE(results);
}

// A station lost while the host waits at the race start for the stations to be ready, the last
// race's numbers still holding: the deal gives its number to the next station, whose pod races
// there, seen and solid, as every other does.
TEST_F(NetRaceStation, AStationLostAsTheHostWaitsAtTheRaceStartLeavesTheNextOneRacingSeenAndSolid) {
  gTrio = true;
  static void (*stopTextGrab)() = nullptr;
  beforeStart = [] {
    AddThirdStation();
    Trio()->loseAtDeal = false;
    NetHoldNumbers();  // the last race's
    // Lost as the race start begins, before the host's wait for the stations.
    stopTextGrab = gNetRaceHooks.stopTextGrab;
    gNetRaceHooks.stopTextGrab = [] {
      Trio()->Lose(2);
      stopTextGrab();
    };
  };
  StartNetworkRace();
  if (stopTextGrab) gNetRaceHooks.stopTextGrab = stopTextGrab;
  if (HasFatalFailure()) return;
  EXPECT_EQ(gNetStations[1], 3u);
  Go();
  Frames(2);
  EXPECT_EQ(Pod("POD_NET3"), nullptr);
  TEntityPod* pod = Pod("POD_NET2");
  ASSERT_NE(pod, nullptr);
  EXPECT_EQ(pod->visible, 1);
  // A pod collides through its hover body.
  const auto* body = dynamic_cast<TPhyPod*>(pod->phyObject);
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->hoverBody, nullptr);
  EXPECT_TRUE(body->hoverBody->IsCollisionDetectionEnabled());
}

// Each station that stops counts once, a station that leaves takes its stop with it, and a leave
// is looked at as a stop is: the host's race ends when each station still in it has stopped.
TEST_F(NetRaceStation, AStationThatStopsAndLeavesEndsTheRaceOnlyOnceTheOthersHaveStopped) {
  StartRaceOfThree();
  if (HasFatalFailure()) return;
  Receive(3, "[");
  Trio()->Lose(3);
  FinishLastLap();
  Frames(2);
  EXPECT_FALSE(AllStopped()) << "station 2 still races";
  EXPECT_NE(gGameState, 1);
  Receive(2, "#90000 0 0 90000 0 0");
  Receive(2, "[");
  Frames(2);
  EXPECT_TRUE(AllStopped());
  EXPECT_EQ(gGameState, 1);
}

TEST_F(NetRaceStation, TheLastStationStillRacingLeavingEndsTheRace) {
  StartRaceOfThree();
  if (HasFatalFailure()) return;
  Receive(2, "#90000 0 0 90000 0 0");
  Receive(2, "[");
  FinishLastLap();
  Frames(2);
  EXPECT_FALSE(AllStopped()) << "station 3 still races";
  Trio()->Lose(3);
  Frames(2);
  EXPECT_TRUE(AllStopped());
  EXPECT_EQ(gGameState, 1);
}

// Station 3's track cannot load: it stops the race it has just started, is seen dead and sends its
// results. Each station's messages reach station 2 in the order sent, but not in order with the
// host's: they come after the whole deal, or before its "!" (a datagram of the deal lost and sent
// again), in the middle of it or before any of it. In every order they count for station 2's race:
// nothing waits for station 3, whose player is out of the race, and the race ends once the host and
// station 2 have stopped. A stop of the host's heard before its deal is no stop of this race.
struct TFailedStartOrder {
  const char* name;
  size_t at;  // the index of the deal's message that station 3's come before (8: after the deal)
};

void PrintTo(const TFailedStartOrder& order, std::ostream* os) { *os << order.name; }

class NetRaceStationOrders : public NetRaceStation, public ::testing::WithParamInterface<TFailedStartOrder> {};

TEST_P(NetRaceStationOrders, AStartThatFailedCountsForItsRaceWhateverOrderItIsHeardInAndIsWaitedForNowhere) {
  thirdStation = true;
  const auto failedStart = [] {
    NetSenderStarts(3, kNetObjectChannel);  // its Player object's setPlayer
    Receive(3, ">");
    Receive(3, "[");
    NetReceiveEvent(3, 3, kGameEventDead, 3, 0);
    Receive(3, "#0 0 0 0 0 0");
  };
  const size_t at = GetParam().at;
  duringDeal = [&](size_t message) {
    if (message == 0) Receive(1, "[");  // in the menus, before the race's deal
    if (message == at) failedStart();
  };
  if (at == 8) beforeStart = failedStart;
  const auto start = std::chrono::steady_clock::now();
  StartNetworkRace(false);
  if (HasFatalFailure()) return;
  Go();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "waited for station 3 to play";
  Frames(2);
  EXPECT_EQ(gNetPlayers[2].out, 1) << "station 3's player still races";
  FinishBeforeTheHost("#90000 0 0 90000 0 0");
}

INSTANTIATE_TEST_SUITE_P(, NetRaceStationOrders,
                         ::testing::Values(TFailedStartOrder{"AfterTheDeal", 8}, TFailedStartOrder{"BeforeItsRaceStart", 7},
                                           TFailedStartOrder{"InTheMiddleOfTheDeal", 3},
                                           TFailedStartOrder{"BeforeAnyOfTheDeal", 0}),
                         [](const ::testing::TestParamInfo<TFailedStartOrder>& info) { return info.param.name; });

// Station 2 still races when the host deals the next race, stations 2 and 3 swapping numbers, and
// hears the host ready to play that race and station 3 start it, fail, be seen dead under its new
// number and send its results. The race still run keeps its own: station 2's player is not out, and
// its results screen ranks that race's times and names. The next race has what was sent for it: its
// readiness, station 3 out, stopped and its results in, so that it ends once the host stops.
TEST_F(NetRaceStation, ARaceDuringWhichTheNextDealIsHeldKeepsItsOwnAndTheNextRaceGetsWhatWasSentForIt) {
  thirdStation = true;
  beforeStart = [] {
    NetSenderStarts(3, kNetObjectChannel);  // its Player object's setPlayer
    Receive(3, ">");
    Receive(3, "?");
  };
  StartNetworkRace(false);
  if (HasFatalFailure()) return;
  Receive(3, "?");  // at "go"
  Go();
  Frames(2);
  Receive(1, "#70000 0 0 70000 0 0");
  Receive(1, "[");
  Receive(3, "#80000 0 0 80000 0 0");
  Receive(3, "[");
  // The next deal: station 3 is player 2, station 2 player 3.
  const std::string design = "~vul.dff~vul~Module01~Module02~Module03~";
  for (const std::string& m : {"*\x03\x02" + design, std::string("=\x01"), std::string(":\x01\x01\x03\x01Host"),
                               "=\x02" + design, std::string(":\x02\x03\x03\x03Third"), "=\x03" + design,
                               std::string(":\x03\x02\x03\x02" "Client"), std::string("!0"), std::string("?")})
    Receive(1, m);
  NetSenderStarts(3, kNetObjectChannel);
  Receive(3, ">");
  Receive(3, "[");
  NetReceiveEvent(3, 2, kGameEventDead, 2, 0);
  Receive(3, "#0 0 0 80000 0 0");
  Frames(2);
  EXPECT_NE(gGameState, 1) << "the race ended before this station stopped";
  EXPECT_EQ(gNetPlayers[1].out, 0) << "this station's player is out of the race";
  FinishLastLap();
  Frames(2);
  ASSERT_EQ(gGameState, 1);
  EXPECT_EQ(gNetLocalPlayer, 3) << "the next deal is taken as the race is over";
  EXPECT_EQ(gNetPlayers[0].status, 6) << "the host's readiness for the next race";
  std::vector<std::string> rows;
  for (int more = EvalNumber("getFirstResult()"); more; more = EvalNumber("getNextResult()"))
    rows.push_back(EvalText("getResultPlayerName()") + " " + EvalText("getResultTime()"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].rfind("Client ", 0), 0u) << rows[0];
  EXPECT_EQ(rows[1], "Host 0:01:10.00");
  EXPECT_EQ(rows[2], "Third 0:01:20.00");

  RunLua("StartModeNetASOLO()");
  GameFrame();  // the next race start
  ASSERT_NE(gTEntityManager, nullptr);
  Go();
  Frames(2);
  EXPECT_EQ(gNetPlayers[1].out, 1) << "station 3's player still races";
  FinishBeforeTheHost("#90000 0 0 160000 0 0");
}

// The host's race start with a station whose track could not load, which has stopped the race: the
// host and station 2 play as soon as they are ready, without waiting for that station.
TEST_F(NetRaceStation, AStationWhoseStartFailedHoldsUpNoWaitOfTheHostsRaceStart) {
  gTrio = true;
  beforeStart = [] {
    AddThirdStation();
    Trio()->loseAtDeal = false;
    Trio()->failedStart = 3;
  };
  const auto start = std::chrono::steady_clock::now();
  StartNetworkRace();
  if (HasFatalFailure()) return;
  Go();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "waited for station 3 to play";
  EXPECT_EQ(gNetRacing, 1);
}

TEST_F(NetRaceStation, AStationThatJoinedDuringTheRaceIsNotWaitedForByTheHostsResults) {
  RaceWithAStationJoiningDuringIt(true);
}

TEST_F(NetRaceStation, AStationThatJoinedDuringTheRaceIsNotWaitedForByAClientsResults) {
  RaceWithAStationJoiningDuringIt(false);
}

TEST_F(NetRaceStation, ReceivedEventsActOnTheOtherStationsPodOnlyWithCheckedNumbers) {
  StartNetworkRace();
  if (HasFatalFailure()) return;
  Go();
  TEntityPod* remote = Pod("POD_NET2");
  TEntityPod* local = Pod("Player1");
  ASSERT_NE(remote, nullptr);
  const int32_t module = remote->activeModule;
  const int32_t other = (module + 1) % 3;
  // Numbers out of range pick nothing: a module past the three, players 0 and 9, a damage level
  // for the local player's own pod, a missile nobody launched.
  NetReceiveEvent(2, 2, kGameEventModuleChange, 0, 7);
  NetReceiveEvent(2, 9, kGameEventModuleChange, 0, other);
  NetReceiveEvent(2, 0, kGameEventModuleChange, 0, other);
  NetReceiveEvent(2, 2, kGameEventMissileEnded, 12345, 0x21);
  Frames(1);
  EXPECT_EQ(remote->activeModule, module);
  NetReceiveEvent(2, 2, kGameEventDamageLevel, 0, 5);
  NetReceiveEvent(2, 2, kGameEventModuleChange, 0, other);
  Frames(1);
  EXPECT_EQ(remote->receivedDamageState, 5);
  EXPECT_EQ(local->receivedDamageState, 0);
  // The module change starts on the remote pod (its state machine switches).
  EXPECT_NE(remote->moduleState, kModuleReady);
  // A player of the other station is dead: out of the race here.
  NetReceiveEvent(2, 2, kGameEventDead, 2, 0);
  Frames(1);
  EXPECT_EQ(gNetPlayers[1].out, 1);
}

// The other station's shot starts this station's copy of the missile, which the log names, or
// says that no missile of its key exists here.
TEST_F(NetRaceStation, AShotOfTheOtherStationLogsTheMissileItStartsHereOrItsUnknownKey) {
  StartNetworkRace(true, "CreatUsedMissileType('MineMissile')");
  if (HasFatalFailure()) return;
  Go();
  ASSERT_NE(gTEntityManager->missiles.head, nullptr);
  const TEntity* missile = gTEntityManager->missiles.head->value;
  const auto key = static_cast<int64_t>(NameHash64(missile->name.c_str()));
  gNetHasCurrentGame = true;
  gNetCurrentGame.bonus = 1;  // a game with bonuses: their uses count
  testsupport::LogCapture log;
  NetReceiveEvent(2, 2, kGameEventModuleFired, 2, key);
  NetReceiveEvent(2, 2, kGameEventModuleFired, 2, 12345);
  NetReceiveEvent(2, 2, kGameEventBonusUsed, 2, key);
  NetReceiveEvent(2, 2, kGameEventBonusUsed, 2, 12345);
  Frames(1);
  for (const std::string& line : {"Missile " + missile->name + " starté chez le client",
                                  std::string("Missile id:12345 n'existe pas chez le client"),
                                  "Bonus Missile " + missile->name + " starté chez le client",
                                  std::string("Bonus Missile id:12345 n'existe pas chez le client")})
    EXPECT_TRUE(log.Contains(line)) << line;
}

// The host races station 2 and station 3, which leaves during the race: the count of pods that the
// display shows beside the rank is of the players still racing, and the pod of the player gone ranks
// no more, the two left ranked first and second.
TEST_F(NetRaceStation, APlayerWhoLeavesTheRaceIsNeitherCountedNorRanked) {
  StartRaceOfThree();
  if (HasFatalFailure()) return;
  ASSERT_NE(gTrack, nullptr);
  ASSERT_EQ(gTrack->podCount, 3);
  Trio()->Lose(3);
  Frames(2);
  EXPECT_EQ(gTrack->podCount, 2) << "the display counts the player gone";
  std::vector<int> ranks;
  for (const char* name : {"Player1", "POD_NET2"}) {
    const TEntityPod* pod = Pod(name);
    ASSERT_NE(pod, nullptr) << name;
    ranks.push_back(pod->rank);
  }
  std::sort(ranks.begin(), ranks.end());
  EXPECT_EQ(ranks, (std::vector<int>{1, 2}));
}

TEST_F(NetRaceStation, TheSecondAndThirdRacesRankAndCarryPenaltiesAsTheFirstOnTheHost) {
  RaceThreeTimesTheOtherQuittingEach(true);
}

TEST_F(NetRaceStation, TheSecondAndThirdRacesRankAndCarryPenaltiesAsTheFirstOnAClient) {
  RaceThreeTimesTheOtherQuittingEach(false);
}

// A name or chat line being typed in the room ends as the race starts. The room's chat, and what
// was said during the race, are there in the room after it; the game's chat goes with the game.
TEST_F(NetRaceStation, TheRaceStartEndsTheTextEntryAndTheRoomKeepsItsChatThroughTheRace) {
  beforeStart = [] {
    gTInput->AddChatLine("Host> ready?", 1);
    const int32_t keyboard = 0;
    ASSERT_EQ(gTInput->StartTextGrab(&keyboard, 20, 0), 1);
  };
  StartNetworkRace();
  if (HasFatalFailure()) return;
  ASSERT_NE(gTInput, nullptr);
  EXPECT_FALSE(gTInput->textGrab);
  Go();
  gTInput->AddChatLine("Client> good luck", 0);
  Frames(2);
  WinRace();
  ASSERT_EQ(gTInput->GetLastChatLine(), 1) << "the room's chat gone with the race";
  EXPECT_EQ(gTInput->GetChatLineAt(0), "Host> ready?");
  EXPECT_EQ(gTInput->GetChatLineAt(1), "Client> good luck");
  TNetworkManager::terminateGame();
  EXPECT_EQ(gTInput->GetLastChatLine(), -1) << "the game's chat outlived the game";
}

TEST_F(NetRaceStation, TheOtherStationsMotionMovesItsPodAndBadStatesAreDropped) {
  StartNetworkRace();
  if (HasFatalFailure()) return;
  Go();
  TEntityPod* remote = Pod("POD_NET2");
  ASSERT_NE(remote, nullptr);
  float state[10];
  ASSERT_TRUE(remote->phyObject->GetNetworkState(state));
  const float start[3] = {state[0], state[1], state[2]};
  // The other station's pod drives up the straight at 20 units a second, one state a frame.
  float wire[10];
  for (int i = 0; i < 50; ++i) {
    state[2] = start[2] + 20.0f * 0.02f * static_cast<float>(i);
    state[3] = 0, state[4] = 0, state[5] = 20.0f;
    NetStateToWire(state, wire);
    NetReceiveMotion(2, 0, wire);
    if (i == 25) {
      float bad[10];
      std::memcpy(bad, wire, sizeof bad);
      bad[0] = std::nanf("");
      NetReceiveMotion(2, 0, bad);
    }
    Frames(1);
  }
  float now[10];
  ASSERT_TRUE(remote->phyObject->GetNetworkState(now));
  EXPECT_TRUE(std::isfinite(now[0]));
  EXPECT_NEAR(now[2], state[2], 3.0f);
  EXPECT_GT(now[2] - start[2], 15.0f);
}

TEST_F(NetRaceStation, AMineOfTheOtherStationIsLaidHereUnderItsNetworkKey) {
  // The track asks for mines, as a track with a mines bonus would have them.
  StartNetworkRace(true, "CreatUsedMissileType('MineMissile')");
  if (HasFatalFailure()) return;
  Go();
  const int64_t theirs = 0x1234567890;
  NetReceiveEvent(2, 2, kGameEventMineLaid, -5, theirs);  // a life time below 0 lays nothing
  Frames(1);
  EXPECT_TRUE(gNetMissileKeys.empty());
  NetReceiveEvent(2, 2, kGameEventMineLaid, 30000, theirs);
  Frames(1);
  const auto mapped = gNetMissileKeys.find(NetMissileKey(static_cast<uint64_t>(theirs), 2));
  ASSERT_NE(mapped, gNetMissileKeys.end());
  TEntity* mine = gTEntityManager->GetMissileByKey(HashLow(mapped->second), HashHigh(mapped->second));
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(static_cast<TEntityMissile*>(mine)->GetPhyMissile()->state, kMissileIdle);
  EXPECT_EQ(gNetMissileKey, 0u);
  // Its end on the other station ends it here.
  NetReceiveEvent(2, 2, kGameEventMissileEnded, theirs, 0);
  Frames(1);
  EXPECT_EQ(static_cast<TEntityMissile*>(mine)->GetPhyMissile()->state, kMissileIdle);
}

// A track may have a script of its own for each network game type; the SOLO race runs its "S"
// script, and a track without one (the other tests') runs its own script.
TEST_F(NetRaceStation, ATrackWithAScriptForTheGameTypeRunsIt) {
  StartNetworkRace(true, "", {{"CIRCUITS\\Demo\\DemoluaS.lua",
                               "DemoluaS = {}\nfunction DemoluaS.Init(self) SetGlobalVariable('SoloTrack', 1) end\n"
                               "function DemoluaS.Update(self) end\nfunction DemoluaS.End(self) end\n"}});
  if (HasFatalFailure()) return;
  EXPECT_EQ(EvalNumber("GetGlobalVariable('SoloTrack')"), 1);
}

TEST_F(NetRaceStation, AClientWhoseHostLeftEndsItsRaceAndGoesBackToTheNetworkMenu) {
  StartNetworkRace(false);
  if (HasFatalFailure()) return;
  EXPECT_NE(gTEntityManager->GetPod("Player2"), nullptr);
  EXPECT_NE(gTEntityManager->GetPod("POD_NET1"), nullptr);
  Go();
  Frames(2);
  ASSERT_EQ(gGameState, 7);
  gNetMembership.End(TNetGameEnd::kHostLeft);  // the host's "$" burst
  Frames(1);
  EXPECT_EQ(TNetworkManager::isInitialized(), 0);
  EXPECT_EQ(gGameState, 1);
  EXPECT_EQ(EvalNumber("GetGlobalVariable('ServerDropped')"), 1);
}

// Station 2 starts its race as the host's next deal begins, and its wait for the rest of that deal
// runs out before the deal gives it its number: the others race without it, so its first frame ends
// its race as lost and brings the player back to the game's room, its pod sending nothing.
TEST_F(NetRaceStation, AClientWhoseRaceStartRanOutBeforeItsNumberGoesBackToTheRoom) {
  beforeStart = [] {
    Receive(1, ":\x01\x01\x03\x01Host");  // the next deal's first infos
    NetWaitRunOut();
  };
  StartNetworkRace(false);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(gNetRaceSaid);
  ASSERT_EQ(gGameState, 7);
  const size_t sent = gPeer->sent.size();
  Frames(2);
  EXPECT_EQ(gGameState, 1);
  EXPECT_STREQ(gTInterfaceMenu->currentInterface, "Menu_MultiRoom");
  EXPECT_EQ(gPeer->sent.size(), sent) << "said something of a race it never said it started";
}

// A station that stays connected but says nothing during the race (a stalled program, a link that
// carries only the session's keep-alives) is taken as failed once it has been silent for the bound:
// its player is out, the host takes it out of the session, and the race ends for the others as soon
// as the rest have stopped. A station that speaks stays in the race past the bound, and what the
// silent one says once it wakes changes nothing.
TEST_F(NetRaceStation, AStationSilentInTheRaceIsTakenAsFailedAndTheRaceEndsOnceTheRestHaveStopped) {
  StartRaceOfThree();
  if (HasFatalFailure()) return;
  testsupport::LogCapture log;
  // Station 2 was last heard at "go" (its readiness); the host finishes at once; station 3 races on
  // for 20 s, saying something every second, then stops.
  const int32_t heard = GetTimeMs() - 20;
  FinishLastLap();
  constexpr int kFrameMs = 200;
  int32_t lost = -1;
  for (int frame = 1; gGameState != 1 && frame <= 3 * static_cast<int>(kNetSilenceMs) / kFrameMs; ++frame) {
    if (frame % 5 == 0 && frame <= 100) Receive(3, "@");
    if (frame == 100) {
      EXPECT_NE(gGameState, 1) << "the race ended while station 3 raced";
      Receive(3, "#90000 0 0 90000 0 0");
      Receive(3, "[");
    }
    Frames(1, kFrameMs);
    if (lost >= 0 || !gNetPlayers[1].out) continue;
    lost = GetTimeMs() - heard;
    // It wakes: the pod it brings back stays out of the race.
    Receive(2, "+\x02");
    Frames(1, kFrameMs);
    const TEntityPod* pod = Pod("POD_NET2");
    ASSERT_NE(pod, nullptr);
    EXPECT_FALSE(pod->visible) << "a station taken as failed brought its pod back";
  }
  ASSERT_EQ(gGameState, 1) << "the race never ended";
  EXPECT_GE(lost, static_cast<int32_t>(kNetSilenceMs));
  EXPECT_LT(lost, static_cast<int32_t>(kNetSilenceMs) + kFrameMs);
  EXPECT_TRUE(log.Contains("station 2 silent for"));
  EXPECT_FALSE(log.Contains("station 3 silent for"));
  EXPECT_EQ(gPeer->dropped, std::vector<uint32_t>{2});
  // Station 2 ranks last, out of the race.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"Host", ""}, {"Third", "0:01:30.00"}, {"Client", "-"}};
  for (size_t row = 0; row < rows.size(); ++row) {
    ASSERT_EQ(EvalNumber(row ? "getNextResult()" : "getFirstResult()"), 1);
    EXPECT_EQ(EvalText("getResultPlayerName()"), rows[row].first);
    if (row) {
      EXPECT_EQ(EvalText("getResultTime()"), rows[row].second);
    }
  }
}

TEST_F(NetRaceStation, OnceEveryStationStoppedTheTrackHearsIt) {
  StartNetworkRace();
  if (HasFatalFailure()) return;
  Go();
  const char stop[] = "[";
  gNetSessionHandler->ReceiveMessages(2, sizeof stop, reinterpret_cast<const uint8_t*>(stop));
  Frames(1);
  EXPECT_EQ(EvalNumber("GetGlobalVariable('AllStopped')"), 0);
  RunLua("StopRace()");
  Frames(1);
  EXPECT_EQ(EvalNumber("GetGlobalVariable('AllStopped')"), 1);
}

TEST_F(NetRaceStation, TheRaceEndRanksAndSharesTheResults) {
  StartNetworkRace();
  if (HasFatalFailure()) return;
  Go();
  Frames(10);
  WinRace();
  EXPECT_EQ(gNetRaceCompleted, 1);
  const TEntityPod* local = Pod("Player1");
  ASSERT_NE(local, nullptr);
  const std::string mine = "0:#" + std::to_string(local->stats.raceTime) + " ";
  bool stopped = false, sent = false;
  for (const std::string& m : gPeer->sent) stopped |= m == "0:[", sent |= m.rfind(mine, 0) == 0;
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(sent);
  EXPECT_EQ(EvalNumber("getFirstResult()"), 1);
  EXPECT_EQ(EvalText("getResultPlayerName()"), "Host");  // far faster than 90 s
  EXPECT_EQ(EvalNumber("getNextResult()"), 1);
  EXPECT_EQ(EvalText("getResultPlayerName()"), "Client");
  EXPECT_EQ(EvalText("getResultTime()"), "0:01:30.00");
  EXPECT_EQ(EvalNumber("getNextResult()"), 0);
  // The network race raced the stations' pods: the menus' player is back for their next race.
  ASSERT_NE(gTInterfaceMenu, nullptr);
  const auto* player = gTInterfaceMenu->players.Find(NameHash64("Player1"));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->value->aiDriving, -99);
}

}  // namespace
}  // namespace gametest
