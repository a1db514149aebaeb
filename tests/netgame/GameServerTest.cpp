/*
 * Runs a server against players and raw connections over loopback and checks what each of them
 * hears, together with the announces sent to a catcher. The server works on a thread of its own,
 * so a test first waits for an event that must come and then checks the log or the absence of an
 * event. Asking for the player list also serves as a round trip: its answer shows that the server
 * has handled what that connection sent before.
 */
#include <gtest/gtest.h>

#include "LobbyRecorders.h"
#include "netgame/orvo_ipd/LobbyDecode.h"

using namespace orvo_ipd;
using namespace lobbytest;

namespace {

std::vector<uint8_t> FrameBytes(const LobbyFrame& frame) { return {frame.Bytes().begin(), frame.Bytes().end()}; }

// A server that announces to the catcher.
GameServerConfig Announcing(const AnnounceCatcher& meta, const char* name) {
  // The listening port is left at the config's default, so tests compare announces with the port
  // the server reports.
  GameServerConfig config;
  config.maxPlayers = 4;
  config.name = name;
  config.password = kPassword;
  config.metaAddress = "127.0.0.1";
  config.metaPort = meta.Port();
  return config;
}

}  // namespace

TEST(GameServer, AWrongPasswordIsAnsweredAndTheConnectionKept) {
  Server server;
  EXPECT_EQ(server.recorder.log.Events(), std::vector<std::string>{"launched 0.0.0.0"});
  EXPECT_NE(server.Port(), 0);
  // With an empty name the player only connects: the log checked below shows no login before the
  // wrong one.
  Player player(server, "");
  player.client.login("WRONG", "Al");
  ASSERT_TRUE(player.WaitFor("login 1"));
  player.client.login(kPassword, "Al");
  ASSERT_TRUE(player.WaitFor("first"));
  EXPECT_EQ(player.Events(), (std::vector<std::string>{"connected", "login 1", "login 0 0 1 2 3", "first"}));
}

TEST(GameServer, LoginsJoinsTextsListsAndLeaves) {
  Server server;
  Player a(server, "Al");
  Player b(server, "Bo");
  Player c(server, "Cy");
  ASSERT_TRUE(a.WaitFor("joined Cy"));
  ASSERT_TRUE(b.WaitFor("joined Cy"));

  a.client.sendText("hello");
  ASSERT_TRUE(b.WaitFor("text Al: hello"));
  ASSERT_TRUE(c.WaitFor("text Al: hello"));
  EXPECT_EQ(a.PlayerList(), "list Al,Bo,Cy");
  // Al's own text is missing here: the server passes a text to the other players, not back to its
  // sender.
  EXPECT_EQ(a.Events(), (std::vector<std::string>{"connected", "login 0 0 1 2 3", "first", "joined Bo", "joined Cy",
                                                  "list Al,Bo,Cy"}));
  EXPECT_EQ(b.recorder.log.Count("joined"), 1);  // Cy only: nobody hears of their own arrival
  EXPECT_EQ(c.recorder.log.Count("joined"), 0);

  // The first player leaves: the lowest slot left takes its part.
  a.client.disconnect();
  ASSERT_TRUE(b.WaitFor("first"));
  ASSERT_TRUE(c.WaitFor("left Al"));
  EXPECT_EQ(c.PlayerList(), "list Bo,Cy");
  EXPECT_EQ(c.recorder.log.Count("first"), 0);
}

TEST(GameServer, OnlyTheFirstPlayerStartsTheGameAndEveryoneHearsIt) {
  AnnounceCatcher meta;
  Server server(Announcing(meta, "Race"));
  Player a(server, "Al");
  Player b(server, "Bo");
  b.client.requestStart();
  // Waits for an answer on b's connection, so that the server has read b's request before a sends
  // its own.
  b.PlayerList();
  a.client.requestStart();
  ASSERT_TRUE(a.WaitFor("start"));
  ASSERT_TRUE(b.WaitFor("start"));
  a.client.requestStart();  // once per launch
  a.PlayerList();
  EXPECT_EQ(a.recorder.log.Count("start"), 1);
  EXPECT_EQ(b.recorder.log.Count("start"), 1);
  // The announces carry the started flag from then on.
  std::vector<uint8_t> announce;
  // Skips the announces queued before the start, whose byte 7, the started flag, is 0. An empty
  // result ends the loop too and then fails the comparison below.
  while (!(announce = meta.Next()).empty() && announce[7] == 0) {
  }
  EXPECT_EQ(announce, FrameBytes(frames::Announce(server.Port(), 2, true, "Race")));
}

TEST(GameServer, PlayerListCountsConnectionsNotLoggedInAndGarbageDropsOnlyItsSender) {
  Server server;
  Player a(server, "Al");
  LobbyPeer raw = LobbyPeer::Connected(server.Port());
  EXPECT_EQ(a.PlayerList(), "list Al,");  // the raw connection holds a slot once accepted
  Player b(server, "Bo");
  EXPECT_EQ(b.PlayerList(), "list Al,,Bo");

  // Read as a header, 'G' 'E' is the length 0x4547, or 17735, far past the 251-byte limit, so the
  // first four bytes are enough to refuse it.
  raw.Send(std::vector<uint8_t>{'G', 'E', 'T', ' ', '/', '\r', '\n'});
  EXPECT_TRUE(raw.SeesClosed());
  ASSERT_TRUE(a.WaitFor("left "));
  EXPECT_EQ(b.PlayerList(), "list Al,Bo");
  a.client.sendText("still here");
  EXPECT_TRUE(b.WaitFor("text Al: still here"));
}

// Each frame that costs a connection its slot, and what the other players hear of it.
TEST(GameServer, MisbehavingConnectionsAreDropped) {
  std::vector<uint8_t> tooLong{252, 0, 1, 0};
  tooLong.resize(4 + 252, 'x');
  struct Case {
    const char* what;
    bool logInFirst;
    std::vector<uint8_t> bytes;
    const char* left;
  } cases[] = {
      {"frame of type 7", false, {0, 0, 7, 0}, "left "},
      {"text before a login", false, FrameBytes(frames::ClientText("hi")), "left "},
      {"login with a name of 9", false, {13, 0, 0, 0, 'K', 'L', 'A', 'X', 0, 'N', 'i', 'n', 'e', 'c', 'h', 'a', 'r', 0}, "left "},
      {"login of one byte", false, {1, 0, 0, 0, 0}, "left "},
      {"second login", true, FrameBytes(frames::Login(kPassword, "Ra")), "left Ra"},
      {"payload of 252 bytes", true, tooLong, "left Ra"},
  };
  for (const Case& c : cases) {
    // A new server and watcher for each case: a "left" line remaining from the case before would
    // satisfy the wait below at once.
    Server server;
    Player watcher(server, "Wa");
    LobbyPeer raw = LobbyPeer::Connected(server.Port());
    // The watcher must hear the join before the bad frame goes out. The drop is then reported
    // under the name Ra, while a connection that never logged in leaves with an empty name.
    if (c.logInFirst) {
      raw.Send(frames::Login(kPassword, "Ra"));
      EXPECT_EQ(raw.Receive().type, kFrameLoginReply) << c.what;
      ASSERT_TRUE(watcher.WaitFor("joined Ra")) << c.what;
    }
    raw.Send(c.bytes);
    EXPECT_TRUE(raw.SeesClosed()) << c.what;
    EXPECT_TRUE(watcher.WaitFor(c.left)) << c.what;
    EXPECT_EQ(watcher.PlayerList(), "list Wa") << c.what;
  }
}

TEST(GameServer, AFullServerClosesTheExtraConnection) {
  // Two slots, both taken by connections that have not logged in when the third comes: a
  // connection counts against the limit from its acceptance, not from its login.
  Server server(2);
  LobbyPeer first = LobbyPeer::Connected(server.Port());
  LobbyPeer second = LobbyPeer::Connected(server.Port());
  LobbyPeer extra = LobbyPeer::Connected(server.Port());
  EXPECT_TRUE(extra.SeesClosed());
  // The two admitted connections are served.
  second.Send(frames::Login(kPassword, "Bo"));
  LobbyPeer::Frame reply = second.Receive();
  EXPECT_EQ(reply.type, kFrameLoginReply);
  EXPECT_EQ(reply.payload.at(0), kLoginAccepted);
  first.Send(frames::Login(kPassword, "Al"));
  EXPECT_EQ(first.Receive().type, kFrameLoginReply);
}

TEST(GameServer, AnnouncesCarryTheChosenPortAndFollowEachChange) {
  AnnounceCatcher meta;
  Server server(Announcing(meta, "Race"));
  EXPECT_EQ(meta.Next(), FrameBytes(frames::Announce(server.Port(), 0, false, "Race")));
  Player a(server, "Al");
  // The connection, then the login, each make an announce.
  EXPECT_EQ(meta.Next(), FrameBytes(frames::Announce(server.Port(), 0, false, "Race")));
  // Announces count logged-in players: the number stays 0 when the connection is made and becomes
  // 1 with the login. The player list differs, as it shows a connection before its login.
  EXPECT_EQ(meta.Next(), FrameBytes(frames::Announce(server.Port(), 1, false, "Race")));
  a.client.disconnect();
  EXPECT_EQ(meta.Next(), FrameBytes(frames::Announce(server.Port(), 0, false, "Race")));
}

TEST(GameServer, AnnouncesRepeatWithTheirPeriodWithoutActivity) {
  AnnounceCatcher meta;
  GameServerConfig config = Announcing(meta, "Quiet");
  config.announcePeriod = std::chrono::milliseconds(50);
  Server server(config);
  // The first announce comes with the launch; with nobody connecting, the second and third can
  // only come from the period, and they carry the same bytes.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(meta.Next(), FrameBytes(frames::Announce(server.Port(), 0, false, "Quiet")));
}

TEST(GameServer, AMetaAddressThatIsNoDottedIpv4GivesAServerWithoutAnnounces) {
  for (const char* address : {"", "meta.example", "300.1.2.3"}) {
    GameServerConfig config;
    config.maxPlayers = 2;
    config.password = kPassword;
    config.metaAddress = address;
    // A port is set, so the address is the only setting that can keep the announces from going
    // out.
    config.metaPort = 5555;
    Server server(config);
    EXPECT_EQ(server.recorder.log.Events(), std::vector<std::string>{"launched 0.0.0.0"}) << address;
    Player a(server, "Al");
    EXPECT_EQ(a.PlayerList(), "list Al") << address;
  }
}

TEST(GameServer, APortInUseFailsTheLaunchWithItsCode) {
  LobbyPeer taken = LobbyPeer::Listening();
  ServerRecorder recorder;
  GameServer server;
  // The call itself returns true; the failed bind is heard through the recorder. 10048 is
  // Winsock's code for an address already in use.
  ASSERT_TRUE(server.launch(2, "Race", kPassword, taken.Endpoint().port, &recorder, kLoginValues));
  ASSERT_TRUE(recorder.log.WaitFor("failed"));
  EXPECT_EQ(recorder.log.Events(), std::vector<std::string>{"failed Cannot bind TCP socket (Error code 10048)"});
  // Port 0 lets the system choose a free port, so this refusal comes from the earlier launch, even
  // though that one failed.
  EXPECT_FALSE(server.launch(2, "Race", kPassword, 0, &recorder, kLoginValues));  // one launch per server
}

// Once stop has returned nothing more is heard, and the players see the server go.
TEST(GameServer, StopEndsTheServerWithoutCallback) {
  // Held by pointer so that the server can be destroyed in the middle of the test, while the
  // player still exists.
  auto server = std::make_unique<Server>();
  Player a(*server, "Al");
  server->server.stop();
  EXPECT_TRUE(a.WaitFor("failed Connection closed"));
  server->server.stop();
  server.reset();  // waits for the server's thread
  // A server stopped during its set-up reports nothing after the stop.
  for (int i = 0; i < 20; ++i) {
    // Declared outside the inner block so that it outlives the server that reports to it, and can
    // be checked once more after the server is gone.
    ServerRecorder recorder;
    {
      GameServer quick;
      ASSERT_TRUE(quick.launch(2, "Race", kPassword, 0, &recorder, kLoginValues));
      quick.stop();
      // 0 or 1, depending on whether the stop came before or after the launch was reported.
      // Whichever it is, the number must not grow once stop has returned.
      int heard = static_cast<int>(recorder.log.Events().size());
      EXPECT_LE(heard, 1);
      std::this_thread::yield();
      EXPECT_EQ(static_cast<int>(recorder.log.Events().size()), heard);
    }
    EXPECT_EQ(recorder.log.Count("failed"), 0);
  }
}
