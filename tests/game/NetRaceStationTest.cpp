// One station of a two-station network race of the demo, the other station being the test: its
// answers come through a session of the test's making, its events and motion through the
// network game's receivers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "DemoRaceFixture.h"
#include "ScriptEval.h"
#include "core/NameHash.h"
#include "frontend/TInterfaceMenu.h"
#include "input/TInputPC.h"
#include "netgame/NetDupLink.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetObjects.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyMissile.h"
#include "physics/TPhyObject.h"
#include "race/TEntityMissile.h"
#include "race/TTrack.h"
#include "race/TEntityPod.h"
#include "race/TNetRaceLink.h"
#include "support/LogCapture.h"

namespace gametest {
namespace {

// The other station as the host hears it: ready at each wait, its results sent at the end, and
// gone from the session once the host quits.
class TPeerLink : public TNetLink {
 public:
  explicit TPeerLink(bool primary) : primary(primary) {}
  bool IsPrimary() override { return primary; }
  uint32_t NbStations() override { return left ? 1 : 2; }
  uint32_t GetStationID() override { return primary ? 1 : 2; }
  uint32_t GetMasterStationID() override { return 1; }
  bool SendUserMessage(uint32_t to, const void* data, uint32_t size) override {
    sent.emplace_back(std::to_string(to) + ":" + std::string(static_cast<const char*>(data), size - 1));
    return true;
  }
  bool BroadcastUserMessage(const void* data, uint32_t size) override {
    const std::string text(static_cast<const char*>(data), size - 1);
    sent.push_back("0:" + text);
    // The peer answers at once: loaded after the deal, ready to play whenever asked.
    std::lock_guard lock(gNetTablesLock);
    const int other = primary ? 1 : 0;
    if (text[0] == '!') gNetPlayers[other].status = 5;
    if (text[0] == '?') gNetPlayers[other].status = 6;
    if (text[0] == '$') left = true;
    return true;
  }
  bool primary;
  bool left = false;
  std::vector<std::string> sent;
};

// The host's session with two other stations: station 2 is lost as soon as the host has dealt,
// station 3 answers every wait.
class TTrioLink : public TPeerLink {
 public:
  TTrioLink() : TPeerLink(true) {}
  uint32_t NbStations() override { return lost ? 2 : 3; }
  bool BroadcastUserMessage(const void* data, uint32_t size) override {
    const std::string text(static_cast<const char*>(data), size - 1);
    sent.push_back("0:" + text);
    if (text[0] == '!' && !lost) {
      lost = true;
      gNetSessionHandler->StationEvent(2, kStationLeft);
    }
    std::lock_guard lock(gNetTablesLock);
    if (text[0] == '!') gNetPlayers[2].status = 5;
    if (text[0] == '?') gNetPlayers[2].status = 6;
    return true;
  }
  bool lost = false;
};

TPeerLink* gPeer = nullptr;
bool gPrimary = true;
bool gTrio = false;
TNetLink* MakePeer() { return gPeer = gTrio ? new TTrioLink : new TPeerLink(gPrimary); }

class NetRaceStation : public DemoRace {
 protected:
  void TearDown() override {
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
    if (!host) gNetSessionHandler->gameStateReceived = 1;  // the host's "!" is in
    RunLua("StartModeNetASOLO()");
    if (beforeStart) beforeStart();
    GameFrame();  // the network race start
  }

  static TEntityPod* Pod(const char* name) {
    TEntity* entity = gTEntityManager->GetPod(name);
    return entity && entity->kind == kEntityPod ? static_cast<TEntityPod*>(entity) : nullptr;
  }

  // Ends the race as the winner, the other station's results in.
  void WinRace() {
    const char results[] = "#90000 0 0 90000 0 0";
    gNetSessionHandler->ReceiveMessages(2, sizeof results, reinterpret_cast<const uint8_t*>(results));
    RunLua("StopRace() WinRace()");
  }

  // Runs in the menus, before the frame that starts the network race.
  std::function<void()> beforeStart;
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

// A station lost once the host has dealt leaves its player's number empty until the next race
// start: the race has a pod for each player still there, under its dealt number, and asks each of
// them again at "go".
TEST_F(NetRaceStation, AStationLostAfterTheDealLeavesAGapThatTheRaceFollows) {
  gTrio = true;
  beforeStart = [] {
    std::lock_guard lock(gNetTablesLock);
    gNetStations[2] = 3;
    TNetPlayerRecord third;
    std::strcpy(third.name, "Third");
    third.status = 1;
    AddNetPlayerRecord(3, 0, third);
  };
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
  beforeStart = [] { RunLua("StartRace('Nowhere')"); };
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
  std::lock_guard lock(gNetTablesLock);
  ASSERT_NE(FindNetPlayerNode(2), nullptr);
  EXPECT_EQ(FindNetPlayerNode(2)->record.status, 0);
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
  NetReceiveEvent(2, kGameEventModuleChange, 0, 7);
  NetReceiveEvent(9, kGameEventModuleChange, 0, other);
  NetReceiveEvent(0, kGameEventModuleChange, 0, other);
  NetReceiveEvent(2, kGameEventMissileEnded, 12345, 0x21);
  Frames(1);
  EXPECT_EQ(remote->activeModule, module);
  NetReceiveEvent(2, kGameEventDamageLevel, 0, 5);
  NetReceiveEvent(2, kGameEventModuleChange, 0, other);
  Frames(1);
  EXPECT_EQ(remote->receivedDamageState, 5);
  EXPECT_EQ(local->receivedDamageState, 0);
  // The module change starts on the remote pod (its state machine switches).
  EXPECT_NE(remote->moduleState, kModuleReady);
  // A player of the other station is dead: out of the race here.
  NetReceiveEvent(2, kGameEventDead, 2, 0);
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
  NetReceiveEvent(2, kGameEventModuleFired, 2, key);
  NetReceiveEvent(2, kGameEventModuleFired, 2, 12345);
  NetReceiveEvent(2, kGameEventBonusUsed, 2, key);
  NetReceiveEvent(2, kGameEventBonusUsed, 2, 12345);
  Frames(1);
  for (const std::string& line : {"Missile " + missile->name + " starté chez le client",
                                  std::string("Missile id:12345 n'existe pas chez le client"),
                                  "Bonus Missile " + missile->name + " starté chez le client",
                                  std::string("Bonus Missile id:12345 n'existe pas chez le client")})
    EXPECT_TRUE(log.Contains(line)) << line;
}

// A name or chat line being typed in the room ends as the race starts, and the race's chat goes
// with its end.
TEST_F(NetRaceStation, TheRaceStartEndsTheTextEntryAndTheRaceEndClearsTheChat) {
  beforeStart = [] {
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
  ASSERT_EQ(gTInput->GetLastChatLine(), 0);
  WinRace();
  EXPECT_EQ(gTInput->GetLastChatLine(), -1);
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
  NetReceiveEvent(2, kGameEventMineLaid, -5, theirs);  // a life time below 0 lays nothing
  Frames(1);
  EXPECT_TRUE(gNetMissileKeys.empty());
  NetReceiveEvent(2, kGameEventMineLaid, 30000, theirs);
  Frames(1);
  const auto mapped = gNetMissileKeys.find(NetMissileKey(static_cast<uint64_t>(theirs), 2));
  ASSERT_NE(mapped, gNetMissileKeys.end());
  TEntity* mine = gTEntityManager->GetMissileByKey(HashLow(mapped->second), HashHigh(mapped->second));
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(static_cast<TEntityMissile*>(mine)->GetPhyMissile()->state, kMissileIdle);
  EXPECT_EQ(gNetMissileKey, 0u);
  // Its end on the other station ends it here.
  NetReceiveEvent(2, kGameEventMissileEnded, theirs, 0);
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
  gNetSessionHandler->emergencyQuit = 1;  // the host's "$" burst
  Frames(1);
  EXPECT_EQ(TNetworkManager::isInitialized(), 0);
  EXPECT_EQ(gGameState, 1);
  EXPECT_EQ(EvalNumber("GetGlobalVariable('ServerDropped')"), 1);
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
