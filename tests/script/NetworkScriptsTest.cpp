// The network script functions as the menus' scripts call them, before and after initNetwork.
#include <mutex>
#include <string>
#include <vector>

#include "frontend/TInterfaceMenu.h"
#include "netgame/NetDupLink.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceHooks.h"
#include "netgame/NetRaceState.h"
#include "script/EntityNames.h"
#include "script/ScriptFixture.h"

namespace {
using scripttest::ScriptTest;

// A session that hosts whatever it is asked to and records its broadcasts.
class THostLink : public TNetLink {
 public:
  // The four answers below describe a session of one: this station is primary, has number 1 and is
  // its own master. A message meant for the host is therefore recorded under station 1.
  bool IsPrimary() override { return true; }
  uint32_t NbStations() override { return 1; }
  uint32_t GetStationID() override { return 1; }
  uint32_t GetMasterStationID() override { return 1; }
  // Keeps the target station as decimal text, a space, then the bytes. The string is built from
  // pointer and size, so zeros inside or at the end of the message stay in the record. Returning
  // true tells the caller that the message went out.
  bool SendUserMessage(uint32_t station, const void* data, uint32_t size) override {
    sentTo.emplace_back(std::to_string(station) + " " + std::string(static_cast<const char*>(data), size));
    return true;
  }
  // The closing zero is kept here too, which is why the chat test counts 128 bytes for a line of
  // 127 characters. Nothing is handed back to the sender.
  bool BroadcastUserMessage(const void* data, uint32_t size) override {
    sent.emplace_back(static_cast<const char*>(data), size);
    return true;
  }
  bool CreateApplication(const char*) override { return true; }
  void LocalAddress(char out[16]) override { std::snprintf(out, 16, "127.0.0.1"); }
  // Answers at once, inside the call, with each record of `games` written out as bytes, so the
  // receiver has to decode them before it can list a game.
  void EnumerateLanGames(void (*found)(const uint8_t*, uint32_t)) override {
    for (const TNetGameRecord& game : games) {
      uint8_t bytes[kNetGameRecordSize];
      WriteNetGameRecord(game, bytes);
      found(bytes, sizeof bytes);
    }
    const uint8_t runt[10] = {};
    found(runt, sizeof runt);  // a malformed answer is left out
  }
  // The lists are static because the network code makes the link through gNetLinkFactory and the
  // tests hold no pointer to it. They outlive the link and the test, so a test empties what it is
  // about to compare, or earlier messages would be counted with its own.
  static inline std::vector<std::string> sent;
  static inline std::vector<std::string> sentTo;  // "<station> <bytes>"
  static inline std::vector<TNetGameRecord> games;
};

class NetworkScripts : public ScriptTest {
 protected:
  // Only the script host is started here. The network stays down until a test installs a link
  // factory and runs initNetwork().
  void SetUp() override {
    ScriptTest::SetUp();
    StartHost();
  }
  // Puts back the process-wide hooks that single tests replace. They are plain globals, so a test
  // link or callback left in place would still be in force for the next test.
  void TearDown() override {
    gNetLinkFactory = CreateNetDupLink;
    gNetChatCallback = nullptr;
    gNetRaceHooks.raceLoaded = nullptr;
    ScriptTest::TearDown();
  }
};

// Eval gives every result as text, so numbers and strings compare the same way. The answer for
// "nothing there" differs by function: text getters mostly give an empty string, the track and
// duration give -1, getResultTime gives "-", and isGameMaster, mustLeaveNetGame and
// masterReadyToRegister answer 1.
TEST_F(NetworkScripts, EveryFunctionAnswersBeforeInit) {
  const struct {
    const char* call;
    const char* value;
  } cases[] = {
      {"getFirstGame('ALL', 'ALL', 'LAN', 0)", "0"}, {"getFirstGame('ALL', 'ALL', 'IP', 0)", "0"},
      {"getNextGame('ALL', 'ALL')", "0"},
      {"joinGame(0, 'Ann', 'pw', '')", "0"},
      {"createGame('T', '4', '', 'ARCADE', 'SOLO', 'LAN', '0', '0', '1', '1')", "0"},
      {"isGameMaster()", "1"}, {"mustLeaveNetGame()", "1"}, {"getNetState()", "0"},
      {"masterReadyToRegister()", "1"}, {"needUpdate()", "0"}, {"playersReady()", "0"},
      {"getNetNbConnectedPlayers()", "1"}, {"getNetGameTitle()", ""}, {"getNetGameStatus()", ""},
      {"getNetGameState()", ""}, {"getNetGamePing()", ""}, {"getNetNbPlayers()", ""},
      {"getNetNbMaxPlayers()", ""}, {"getNetGameMode()", ""}, {"getNetGameType()", ""},
      {"getNetGameTrack()", "-1"}, {"isNetGameMultiRaces()", "0"}, {"getNetGameDuration()", "-1"},
      {"getNetGameIsBonus()", "-1"}, {"getNetGameIsFF()", "-1"}, {"isPasswordGame()", "0"},
      {"getFirstPlayer()", "0"}, {"getNextPlayer()", "0"}, {"getPlayerName()", ""}, {"getPlayerState()", "0"},
      {"getPlayerTeam()", "0"}, {"getTeam()", "2"}, {"getNetTeam('POD_NET3')", "0"}, {"hasFlag()", "0"},
      {"getFirstResult()", "0"}, {"getNextResult()", "0"}, {"getFirstTotalResult()", "0"},
      {"getNextTotalResult()", "0"}, {"getResultPlayerName()", ""}, {"getResultPlayerTeam()", "0"},
      {"getResultTime()", "-"}, {"getResultTimeFlag()", "0:00:00.00"}, {"getResultFrags()", "0"},
      {"getResultTotalTime()", "0:00:00.00"}, {"getResultTotalTimeFlag()", "0:00:00.00"},
      {"getResultTotalFrags()", "0"}, {"getResultTeamFrags(1)", "0"}, {"getWinTeam()", "0"},
      {"getNetRace()", "0"}, {"getSomyRace()", "-1"}, {"getSomyRaceName()", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.call), c.value) << c.call;
  // The functions without a result run without effect or error.
  for (const char* run : {"terminateNetwork()", "terminateNetworkGame()", "leaveNetGame()", "updateDone()",
                          "clientReadyToPlay()", "setPlayerTeam(2)", "setChatMessage('hi')", "sendResurrect()",
                          "setRespawnDelay(3)", "setNetRaces(-1, -1, -1, -1, -1)"})
    EXPECT_EQ(Run(run), "") << run;
  // None of the calls above may start the network as a side effect, not even createGame or
  // joinGame.
  EXPECT_EQ(gNetInitialized, 0);
}

// Asks Lua for the type of each global, so a name that was not registered shows up as "nil" and is
// reported by name.
TEST_F(NetworkScripts, AllSixtyFourAreRegistered) {
  const char* names[] = {
      "initNetwork", "terminateNetwork", "terminateNetworkGame", "getFirstGame", "getNextGame", "joinGame",
      "createGame", "isGameMaster", "leaveNetGame", "mustLeaveNetGame", "getNetState", "masterReadyToRegister",
      "needUpdate", "updateDone", "playersReady", "clientReadyToPlay", "getNetNbConnectedPlayers",
      "getNetGameTitle", "getNetGameStatus", "getNetGameState", "getNetGamePing", "getNetNbPlayers",
      "getNetNbMaxPlayers", "getNetGameMode", "getNetGameType", "getNetGameTrack", "isNetGameMultiRaces",
      "getNetGameDuration", "getNetGameIsBonus", "getNetGameIsFF", "isPasswordGame", "getFirstPlayer",
      "getNextPlayer", "getPlayerName", "getPlayerState", "getPlayerTeam", "setPlayerTeam", "getTeam",
      "getNetTeam", "setNetFlag", "hasFlag", "getFirstResult", "getNextResult", "getFirstTotalResult",
      "getNextTotalResult", "getResultPlayerName", "getResultPlayerTeam", "getResultTime", "getResultTimeFlag",
      "getResultFrags", "getResultTotalTime", "getResultTotalTimeFlag", "getResultTotalFrags", "getResultTeamTime",
      "getResultTeamTimeFlag", "getResultTeamFrags", "getWinTeam", "setNetRaces", "getNetRace", "getSomyRace",
      "getSomyRaceName", "setChatMessage", "sendResurrect", "setRespawnDelay"};
  // Ties the list to the number in the test's name: an entry dropped or added by mistake stops the
  // build.
  static_assert(std::size(names) == 64);
  for (const char* name : names) EXPECT_EQ(Eval(std::string("type(") + name + ")"), "function") << name;
}

// The getters are read straight after createGame, with no getFirstGame in between, so creating a
// game also makes it the one that the getters describe.
TEST_F(NetworkScripts, AHostCreatesItsGameReadsItBackAndChats) {
  gNetLinkFactory = [] { return static_cast<TNetLink*>(new THostLink); };
  ASSERT_EQ(Run("initNetwork() setNetRaces(3, 4, -1, -1, -1)"), "");
  ASSERT_EQ(gNetInitialized, 1);
  // The link type 'IP' is refused for a new game. The same call with 'LAN' then succeeds, so the
  // refusal leaves nothing behind that blocks a second try.
  EXPECT_EQ(Eval("createGame('Friday night racing', '4', 'pw', 'ARCADE', 'FLAG', 'IP', '300', '1', '0', '2')"), "0");
  EXPECT_EQ(Eval("createGame('Friday night racing', '4', 'pw', 'ARCADE', 'FLAG', 'LAN', '300', '1', '0', '2')"), "1");
  // The title comes back cut to 15 characters, which with the closing zero fill 16 bytes: "Friday
  // night racing" becomes "Friday night ra". The host counts as the first of the four players.
  EXPECT_EQ(Eval("getNetGameTitle() .. '|' .. getNetGameState() .. '|' .. getNetNbPlayers() .. '/' .. "
                 "getNetNbMaxPlayers() .. '|' .. getNetGameMode() .. '|' .. getNetGameType()"),
            "Friday night ra|ACTIVE|1/4|ARCADE|FLAG");
  // The values are joined without separators: track 3, isNetGameMultiRaces 2, duration 300, FF 1,
  // bonus 0 and password 1 read as 32300101. Since isNetGameMultiRaces answers 2 here, its result
  // is more than a yes or no.
  EXPECT_EQ(Eval("getNetGameTrack() .. isNetGameMultiRaces() .. getNetGameDuration() .. getNetGameIsFF() .. "
                 "getNetGameIsBonus() .. isPasswordGame()"),
            "32300101");
  EXPECT_EQ(Eval("isGameMaster()"), "1");
  // Static so that the lambda can write to it without a capture. The sign added at the end records
  // the `local` argument.
  static std::string shown;
  gNetChatCallback = [](const char* line, int32_t local) { shown = std::string(line) + (local ? "+" : "-"); };
  // Creating the game may have broadcast something already, so the record is emptied to leave the
  // chat line alone in it.
  THostLink::sent.clear();
  ASSERT_EQ(Run("setChatMessage('hello " + std::string(200, 'x') + "')"), "");
  ASSERT_EQ(THostLink::sent.size(), 1u);
  EXPECT_EQ(THostLink::sent[0].size(), 128u) << "the line is cut to 127 characters and its zero";
  // The sent bytes open with a double quote that the shown line lacks, so it belongs to the
  // message and not to the text a player reads.
  EXPECT_EQ(THostLink::sent[0].substr(0, 8), "\"> hello");
  EXPECT_EQ(shown.substr(0, 8), "> hello ");
  // The link echoes nothing, so this call of the callback comes from the sender's own side, with
  // `local` set.
  EXPECT_EQ(shown.back(), '+');
  ASSERT_EQ(Run("terminateNetwork()"), "");
  EXPECT_EQ(gNetInitialized, 0);
}

// The pod a player chooses in the menus goes to the host, who deals every station's pod at the
// race start; off the network it stays on this machine.
TEST_F(NetworkScripts, APodChosenInTheMenusOfANetworkGameGoesToTheHost) {
  TInterfaceMenu menu;
  // The global points at an object on this test's stack. It has to be cleared before the test
  // returns, or later script calls would follow it to a destroyed menu.
  gTInterfaceMenu = &menu;
  const std::string choose = "CreatePodPlayer('Player1', 'vul.dff', 'vul', 8, 'Module01', 'Module02', 'Module03')";
  gNetLinkFactory = [] { return static_cast<TNetLink*>(new THostLink); };
  THostLink::sent.clear();
  THostLink::sentTo.clear();
  ASSERT_EQ(Run(choose), "");
  EXPECT_TRUE(THostLink::sentTo.empty());
  ASSERT_EQ(Run("initNetwork()"), "");
  ASSERT_EQ(Eval("createGame('T', '4', '', 'ARCADE', 'SOLO', 'LAN', '0', '0', '0', '1')"), "1");
  // Only the broadcasts are emptied. The exact comparison of sentTo below therefore also proves
  // that starting the network and creating the game sent nothing to a single station.
  THostLink::sent.clear();
  ASSERT_EQ(Run(choose), "");
  // After the station number, '~' opens the message and also closes each field: model, script and
  // the three modules. The pod's name and its grid position 8 are not sent. The zero is added as a
  // char, because a string literal's own closing zero is lost when it becomes a std::string.
  EXPECT_EQ(THostLink::sentTo,
            std::vector<std::string>{std::string("1 ~vul.dff~vul~Module01~Module02~Module03~") + '\0'});
  EXPECT_EQ(THostLink::sent, std::vector<std::string>{std::string("@") + '\0'}) << "an update is announced";
  // The choice is recorded in the local menu as well, so sending it to the host comes on top of
  // the local record and does not replace it.
  EXPECT_STREQ(menu.players.head->value->model, "vul.dff");
  ASSERT_EQ(Run("terminateNetwork()"), "");
  gTInterfaceMenu = nullptr;
}

// The link answers in the order running, flag, solo. State 1 must come before state 0, so a walk
// filtered by 'SOLO' meets solo, then running, then the end.
TEST_F(NetworkScripts, TheGamesListIsFilteredAndAcceptingGamesComeFirst) {
  gNetLinkFactory = [] { return static_cast<TNetLink*>(new THostLink); };
  ASSERT_EQ(Run("initNetwork()"), "");
  TNetGameRecord running, solo, flag;
  // State 0 is the one that getNetGameState shows as WAITING, and it refuses joiners; state 1
  // shows as ACTIVE and accepts them. The words are easily taken the other way round.
  running.type = 1, running.mode = 1, running.state = 0;
  std::snprintf(running.title, 16, "running");
  solo.type = 1, solo.mode = 1, solo.state = 1;
  std::snprintf(solo.title, 16, "solo");
  flag.type = 3, flag.mode = 2, flag.state = 1;
  THostLink::games = {running, flag, solo};
  // getFirstGame starts the walk and getNextGame continues it with the filters given again. The
  // getters describe the game that the last successful step reached.
  EXPECT_EQ(Eval("getFirstGame('ALL', 'SOLO', 'LAN', 0)"), "1");
  EXPECT_EQ(Eval("getNetGameTitle() .. getNetGameState()"), "soloACTIVE");
  EXPECT_EQ(Eval("getNextGame('ALL', 'SOLO')"), "1");
  EXPECT_EQ(Eval("getNetGameTitle() .. getNetGameState()"), "runningWAITING");
  EXPECT_EQ(Eval("getNextGame('ALL', 'SOLO')"), "0");
  // The first filter selects by mode and the second by type. Only the flag game has mode 2, so
  // 'CARRIERE' finds it whatever its place in the list.
  EXPECT_EQ(Eval("getFirstGame('CARRIERE', 'ALL', 'LAN', 0)"), "1");
  EXPECT_EQ(Eval("getNetGameType()"), "FLAG");
  // An unknown filter word matches no game; it is not taken as 'ALL'.
  EXPECT_EQ(Eval("getFirstGame('ALL', 'BOGUS', 'LAN', 0)"), "0");
  // A running race refuses joiners before any connection is tried.
  EXPECT_EQ(Eval("joinGame(2, 'Ann', '', '')"), "0");
  EXPECT_EQ(gNetInitialized, 1) << "a failed join leaves the network started again";
  // The list is static, so these games would otherwise be offered to the next test that searches
  // the LAN.
  THostLink::games.clear();
  ASSERT_EQ(Run("terminateNetwork()"), "");
}

TEST_F(NetworkScripts, TheNetworksRequestsReachTheRacesEntitiesOnTheWindowThread) {
  gNetLinkFactory = [] { return static_cast<TNetLink*>(new THostLink); };
  ASSERT_EQ(Run("initNetwork()"), "");
  gTEntityManager = new TEntityManager;
  // The number in the pod's name is what ties it to a player: POD_NET3 belongs to player 3.
  TEntity* pod = gTEntityManager->CreateEntity(kEntityObject, "POD_NET3", nullptr, nullptr, 0);
  ASSERT_NE(pod, nullptr);
  pod->dead = 1;
  gNetLocalPlayer = 1;
  // The race is loaded: the frame applies what the network heard for it.
  gNetRaceHooks.raceLoaded = [] { return gTEntityManager != nullptr; };
  {
    // The station table is written under its lock, and the block ends the lock before
    // ReceiveMessages runs, so the handler is not entered with the lock already held by this
    // thread. The entry is a player index from 0, so 2 means player 3.
    std::lock_guard lock(gNetTablesLock);
    gNetStations[2] = 2;  // station 2 races as player 3: it speaks for that pod
  }
  // The three bytes are '+', the player number 3 and the literal's own closing zero. Receiving
  // them only notes the request; TNetworkManager::update, called by the frame, applies it to the
  // pod.
  gNetSessionHandler->ReceiveMessages(2, 3, reinterpret_cast<const uint8_t*>("+\x03"));
  EXPECT_EQ(pod->dead, 1) << "nothing changes on the network's thread";
  TNetworkManager::update();
  EXPECT_EQ(pod->dead, 0) << "the next frame brings it back";

  // The local pod takes the flag only alive.
  gTEntityManager->player1 = pod;
  pod->dead = 1;
  ASSERT_EQ(Run("setNetFlag()"), "");
  EXPECT_EQ(Eval("hasFlag()"), "0");
  pod->dead = 0;
  ASSERT_EQ(Run("setNetFlag()"), "");
  EXPECT_EQ(Eval("hasFlag()"), "1");
  gTEntityManager->player1 = nullptr;
  ASSERT_EQ(Run("terminateNetwork()"), "");
}

// getNetTeam names a pod as every script names an entity, and reads its player's number from the
// pod's own name.
TEST_F(NetworkScripts, ANetworkTeamIsThatOfThePodTheNameGives) {
  gNetLinkFactory = [] { return static_cast<TNetLink*>(new THostLink); };
  ASSERT_EQ(Run("initNetwork()"), "");
  gTEntityManager = new TEntityManager;
  TEntity* local = gTEntityManager->CreateEntity(kEntityPod, "Player3", nullptr, nullptr, 0);
  TEntity* other = gTEntityManager->CreateEntity(kEntityPod, "POD_NET1", nullptr, nullptr, 0);
  TEntity* gate = gTEntityManager->CreateEntity(kEntityTrigger, "Gate", nullptr, nullptr, 0);
  ASSERT_TRUE(local && other && gate);
  // The aliases deliberately lead to pods with other numbers. 'Player1' gives the pod named
  // Player3, whose number 3 selects gNetPlayers[2] and team 2; reading the digit of the alias
  // itself would select gNetPlayers[0] and give team 1.
  gTEntityManager->player1 = local;
  gTEntityManager->playerLocal2 = other;
  gNetPlayers[0].team = 1;
  gNetPlayers[2].team = 2;
  const struct {
    const char* name;
    const char* team;
  } cases[] = {{"Player1", "2"}, {"PlayerLocal2", "1"}, {"CURRENT", "1"}, {"SELECTED", "2"},
               {"POD_NET1", "1"}, {"Player3", "2"}, {"Gate", "0"}, {"Nobody", "0"}};
  // 'CURRENT' and 'SELECTED' are resolved through these two, so both must be set before the table
  // of cases is run.
  gTEntityManager->current = other;
  AddSelectedEntity(local);
  for (const auto& c : cases) EXPECT_EQ(Eval(std::string("getNetTeam('") + c.name + "')"), c.team) << c.name;
  gTEntityManager->current = gate;
  EXPECT_EQ(Eval("getNetTeam('CURRENT')"), "0") << "a trigger is no pod";
  // The selection is a global list, so the pod is taken off it before the manager and its entities
  // go.
  RemoveSelectedEntity(local);
  delete gTEntityManager;
  gTEntityManager = nullptr;
  gNetPlayers[0].team = gNetPlayers[2].team = 0;
  ASSERT_EQ(Run("terminateNetwork()"), "");
}

// A team's kills sum what the stations sent, which may be anything: the sum stops at the
// integers' ends.
TEST_F(NetworkScripts, ATeamsKillsStopAtTheIntegersEnds) {
  gNetLinkFactory = [] { return static_cast<TNetLink*>(new THostLink); };
  ASSERT_EQ(Run("initNetwork()"), "");
  // Team 1 sums to 2147484000, which is 353 above the greatest int32; team 2 sums to -2147484000,
  // which is 352 below the least. Team 0 stays in range and gives a plain 7.
  const struct {
    int32_t team, frags;
  } players[] = {{1, 2147483000}, {1, 1000}, {2, -2147483000}, {2, -1000}, {0, 3}, {0, 4}};
  // One bit for each player with a result: 0x3F sets bits 0 to 5, for the six records filled in
  // below.
  gNetResultPlayers = 0x3F;
  for (int i = 0; i < 6; ++i) {
    gNetPlayers[i].team = players[i].team;
    gNetPlayers[i].frags = players[i].frags;
  }
  gNetRaceCompleted = 1;
  // The script's numbers hold the greatest integer as 2^31.
  EXPECT_EQ(Eval("getResultTeamFrags(1)"), "2147483648");
  // The lower end is -2^31, a power of two that single precision holds exactly. The upper end,
  // 2147483647, is not, and is rounded up by one.
  EXPECT_EQ(Eval("getResultTeamFrags(2)"), "-2147483648");
  EXPECT_EQ(Eval("getResultTeamFrags(0)"), "7");
  // The player records are global, so they are blanked for the tests that follow.
  for (TNetPlayerRecord& r : gNetPlayers) r = {};
  ASSERT_EQ(Run("terminateNetwork()"), "");
}

TEST_F(NetworkScripts, TheCurrentRacesTrackIsNamedFromTheMenusTrackList) {
  TInterfaceMenu menu;
  gTInterfaceMenu = &menu;
  menu.lists.tracks.Add("Canyon");
  menu.lists.tracks.Add("Harbour");
  const struct {
    const char* races;
    const char* name;
  } cases[] = {{"setNetRaces(1, 0, -1, -1, -1)", "Harbour"}, {"setNetRaces(0, 1, -1, -1, -1)", "Canyon"},
               {"setNetRaces(2, 0, -1, -1, -1)", ""}, {"setNetRaces(-1, 0, -1, -1, -1)", ""}};
  // The first race's number is an index from 0 into the menu's tracks: 1 gives Harbour and 0 gives
  // Canyon. Index 2 is past the end and -1 means no race, and both give an empty name. No network
  // is needed for this.
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.races), "");
    EXPECT_EQ(Eval("getSomyRaceName()"), c.name) << c.races;
  }
  gTInterfaceMenu = nullptr;
  // Fills all five places with -1, so that no race stays set after the test.
  ASSERT_EQ(Run("setNetRaces(-1, -1, -1, -1, -1)"), "");
}

}  // namespace
