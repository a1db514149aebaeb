#include <gtest/gtest.h>

#include "LobbyRecorders.h"

using namespace orvo_ipd;
using namespace lobbytest;

namespace {

// A client connected to a raw server end that the test drives byte by byte.
struct RawServer {
  RawServer() : peer(LobbyPeer::Listening()) {
    EXPECT_TRUE(client.connect("127.0.0.1", peer.Endpoint().port, &recorder));
    EXPECT_TRUE(peer.Accept());
    EXPECT_TRUE(recorder.log.WaitFor("connected"));
  }
  LobbyPeer peer;
  ClientRecorder recorder;
  GameClient client;
};

}  // namespace

TEST(GameClient, ConnectFailuresCarryTheirTextAndCode) {
  ClosedPort closed;
  struct Case {
    const char* address;
    uint16_t port;
    const char* event;
  } cases[] = {
      // Refused as the socket reports it later: no code of the connecting call.
      {"127.0.0.1", closed.Port(), "failed Connection failed"},
      {"300.1.2.3", 2300, "failed Invalid IP"},
      {"localhost", 2300, "failed Invalid IP"},
  };
  for (const Case& c : cases) {
    ClientRecorder recorder;
    GameClient client;
    ASSERT_TRUE(client.connect(c.address, c.port, &recorder));
    ASSERT_TRUE(recorder.log.WaitFor("failed")) << c.address;
    EXPECT_EQ(recorder.log.Events(), std::vector<std::string>{c.event}) << c.address;
    EXPECT_FALSE(client.connect(c.address, c.port, &recorder));  // one connection per client
  }
}

// A server whose queue is full never answers: a disconnect ends the waiting connect at once.
TEST(GameClient, DisconnectEndsAConnectThatGetsNoAnswer) {
  LobbyPeer server = LobbyPeer::Listening(0);
  LobbyPeer filler = LobbyPeer::Connected(server.Endpoint().port);
  ClientRecorder recorder;
  {
    GameClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", server.Endpoint().port, &recorder));
    client.login(kPassword, "Al");
    client.disconnect();
  }
  EXPECT_TRUE(recorder.log.Events().empty());
}

TEST(GameClient, AFrameQueuedBeforeTheConnectionGoesOutOnceConnected) {
  LobbyPeer peer = LobbyPeer::Listening();
  ClientRecorder recorder;
  GameClient client;
  ASSERT_TRUE(client.connect("127.0.0.1", peer.Endpoint().port, &recorder));
  client.login(kPassword, "Bartholomew");
  ASSERT_TRUE(peer.Accept());
  LobbyPeer::Frame login = peer.Receive();
  EXPECT_EQ(login.type, kFrameLogin);
  EXPECT_EQ(login.payload, (std::vector<uint8_t>{'K', 'L', 'A', 'X', 0, 'B', 'a', 'r', 't', 'h', 'o', 'l', 'o', 0}));
  EXPECT_TRUE(recorder.log.WaitFor("connected"));
}

// Every server frame reaches its callback, in order.
TEST(GameClient, ServerFramesReachTheirCallbacks) {
  RawServer s;
  std::vector<std::string> names{"Al", "", "Bo"};
  for (const LobbyFrame& frame :
       {frames::LoginReply(kLoginWrongPassword, {}), frames::LoginReply(kLoginAccepted, {9, 8, 7, 6}), frames::FirstPlayer(),
        frames::PlayerJoined("Bo"), frames::ServerText("Bo", "hi there"), frames::PlayerList(names),
        frames::PlayerLeft(""), frames::Start()})
    s.peer.Send(frame);
  ASSERT_TRUE(s.recorder.log.WaitFor("start"));
  EXPECT_EQ(s.recorder.log.Events(),
            (std::vector<std::string>{"connected", "login 1", "login 0 9 8 7 6", "first", "joined Bo", "text Bo: hi there",
                                      "list Al,,Bo", "left ", "start"}));
}

// Each way a server can misbehave, and the failure the client ends with.
TEST(GameClient, AMisbehavingServerEndsTheClientWithItsMessage) {
  std::vector<uint8_t> tooLong{252, 0, 1, 0};
  tooLong.resize(4 + 252, 'x');
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool close;
    const char* event;
  } cases[] = {
      {"server closes", {}, true, "failed Connection closed"},
      {"frame of type 7", {0, 0, 7, 0}, false, "failed Invalid packet received"},
      {"player list of 9", {1, 0, 4, 0, 9}, false, "failed Invalid packet received"},
      {"login reply of result 3", {1, 0, 0, 0, 3}, false, "failed Invalid packet received"},
      {"joined name without NUL", {2, 0, 2, 0, 'A', 'l'}, false, "failed Invalid packet received"},
      {"payload of 252 bytes", tooLong, false, "failed Invalid packet received"},
  };
  for (const Case& c : cases) {
    RawServer s;
    s.peer.Send(c.bytes);
    if (c.close) s.peer.Close();
    ASSERT_TRUE(s.recorder.log.WaitFor("failed")) << c.what;
    EXPECT_EQ(s.recorder.log.Events(), (std::vector<std::string>{"connected", c.event})) << c.what;
    if (!c.close) {
      EXPECT_TRUE(s.peer.SeesClosed()) << c.what;
    }
    s.client.sendText("after the end");  // a client that ended takes nothing more
  }
}

// Once disconnect has returned, what was on its way produces no callback and nothing more is sent.
TEST(GameClient, DisconnectEndsEveryCallbackAndSend) {
  Server server;
  Player a(server, "Al");
  Player b(server, "Bo");
  ASSERT_TRUE(a.WaitFor("joined Bo"));
  b.client.sendText("one");
  b.client.sendText("two");
  a.client.disconnect();
  const std::vector<std::string> heard = a.Events();
  a.client.sendText("never sent");
  a.client.login(kPassword, "Al");
  b.client.sendText("three");
  ASSERT_TRUE(b.WaitFor("left Al"));
  EXPECT_EQ(b.PlayerList(), "list Bo");
  EXPECT_EQ(b.recorder.log.Count("text"), 0);
  EXPECT_EQ(a.Events(), heard);
}

// A callback may queue frames on its own client, and may disconnect it.
TEST(GameClient, ACallbackMayQueueFramesAndDisconnect) {
  class Echo : public ClientRecorder {
   public:
    void onPlayerJoined(GameClient& client, std::string name) override {
      ClientRecorder::onPlayerJoined(client, name);
      client.sendText("welcome " + name);
    }
    void onText(GameClient& client, std::string name, std::string text) override {
      ClientRecorder::onText(client, name, text);
      client.disconnect();
    }
  };
  Server server;
  Echo echo;
  GameClient host;
  ASSERT_TRUE(host.connect("127.0.0.1", server.Port(), &echo));
  host.login(kPassword, "Host");
  ASSERT_TRUE(echo.log.WaitFor("first"));
  Player guest(server, "Gu");
  ASSERT_TRUE(guest.WaitFor("text Host: welcome Gu"));
  guest.client.sendText("thanks");
  ASSERT_TRUE(guest.WaitFor("left Host"));
  EXPECT_EQ(echo.log.Count("text"), 1);
}
