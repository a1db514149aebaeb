/*
 * Runs ListRetr on a real KThread against a scripted meta server on loopback and checks what its
 * listener hears and whether the connection gets closed. Frames built with LobbyFrameWriter go out
 * through LobbyPeer, the retrieval thread turns them into callbacks, and Recorder writes each
 * callback as one line into an EventLog that the test thread waits on. The thread is started
 * before the peer accepts, because the connect comes from that thread. The last test leaves the
 * network out and drives KThread's protected regions directly.
 */
#include <gtest/gtest.h>

#include <thread>

#include "EventLog.h"
#include "LobbyPeer.h"
#include "netgame/orvo_ipd/KThread.h"
#include "netgame/orvo_ipd/ListRetr.h"

using namespace orvo_ipd;
using lobbytest::EventLog;
using lobbytest::LobbyPeer;

namespace {

using Bytes = std::vector<uint8_t>;

LobbyFrame Greeting() { return LobbyFrameWriter(kFrameGreeting).Text("hello").Finish(); }
LobbyFrame EndOfList() { return LobbyFrameWriter(kFrameEndOfList).Finish(); }

// A game-list frame of `count` games named after their index, from `first` on.
LobbyFrame GameList(int count, int first = 0) {
  // Entry i gets address 10.0.0.i, port 2300 + i, i players and state 1, so a mixed-up field or
  // entry shows in the values. GameList(2, 3) holds Game3 on port 2303 and Game4 on port 2304.
  LobbyFrameWriter writer(kFrameGameList);
  writer.U8(static_cast<uint8_t>(count));
  for (int i = first; i < first + count; ++i)
    writer.Ipv4(0x0A000000u + i).U16(static_cast<uint16_t>(2300 + i)).U8(static_cast<uint8_t>(i)).U8(1).Text("Game" + std::to_string(i));
  return writer.Finish();
}

Bytes Concat(std::initializer_list<LobbyFrame> frames) {
  Bytes bytes;
  for (const LobbyFrame& frame : frames) bytes.insert(bytes.end(), frame.Bytes().begin(), frame.Bytes().end());
  return bytes;
}

class Recorder : public ListRetrListener {
 public:
  void onFailed(ListRetr&, const std::string& message) override { log.Add("failed " + message); }
  void onGamesReceived(ListRetr&, std::vector<GameEntry> games) override {
    // One line per callback keeps the grouping visible: a frame of three games must read "games
    // Game0 Game1 Game2", not three lines.
    std::string line = "games";
    for (const GameEntry& game : games) line += " " + game.name;
    log.Add(line);
    // This runs after the log line is added, so a test woken by that line may still be ahead of
    // it; hence the wait for the thread's end before reading.
    received.insert(received.end(), games.begin(), games.end());
  }
  void onDone(ListRetr&) override { log.Add("done"); }

  EventLog log;
  std::vector<GameEntry> received;  // read by the test once the thread has ended
};

// A retrieval against a meta-server double on loopback, its thread started.
struct Retrieval {
  explicit Retrieval(std::chrono::milliseconds timeout = ListRetr::kDefaultTimeout)
      : meta(LobbyPeer::Listening()), retrieval(meta.Endpoint(), &recorder) {
    // Set before the thread exists, so the connect already runs under this time-out.
    retrieval.setTimeout(timeout);
    thread = KThread::create(ListRetr::run, &retrieval);
    EXPECT_TRUE(thread);
    EXPECT_TRUE(meta.Accept());
  }
  // The order of these members matters: meta comes first because its endpoint goes into retrieval,
  // and thread comes last so that it is destroyed before the objects its routine uses.
  LobbyPeer meta;
  Recorder recorder;
  ListRetr retrieval;
  std::unique_ptr<KThread> thread;
};

}  // namespace

TEST(ListRetr, ListsInSeveralFramesArriveWholeThenDone) {
  Retrieval r;
  // The first list stands ahead of the greeting and is still delivered.
  Bytes bytes = Concat({GameList(1, 7), Greeting(), GameList(3), GameList(2, 3), EndOfList()});
  // Frames cut across sends arrive whole all the same.
  r.meta.Send(Bytes(bytes.begin(), bytes.begin() + 5));
  // The first cut leaves only the 4-byte header and the count byte of the first frame. The second,
  // at byte 40, falls in the third frame between Game0's port and its player count: 19 bytes of
  // list, 10 of greeting, then 4 + 1 + 4 + 2.
  r.meta.Send(Bytes(bytes.begin() + 5, bytes.begin() + 40));
  r.meta.Send(Bytes(bytes.begin() + 40, bytes.end()));
  ASSERT_TRUE(r.recorder.log.WaitFor("done"));
  r.thread->kill();  // the thread has ended: returns at once
  r.thread->kill();
  EXPECT_EQ(r.recorder.log.Events(),
            (std::vector<std::string>{"games Game7", "games Game0 Game1 Game2", "games Game3 Game4", "done"}));
  ASSERT_EQ(r.recorder.received.size(), 6u);
  // Index 0 is Game7 from the first frame, so Game0 sits at 1, Game1 at 2 and Game2 at 3.
  EXPECT_EQ(r.recorder.received[1].address, 0x0A000000u);
  EXPECT_EQ(r.recorder.received[2].port, 2301);
  EXPECT_EQ(r.recorder.received[3].players, 2);
  EXPECT_EQ(r.recorder.received[3].state, 1u);
  EXPECT_TRUE(r.meta.SeesClosed());
}

// Each way a meta server can misbehave, and the one failure it ends with.
TEST(ListRetr, AMisbehavingMetaServerEndsTheRetrievalWithItsMessage) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool closeAfter;
    std::vector<std::string> events;
  };
  // A length of 253 plus the 4-byte header makes 257 bytes, one more than a frame may have.
  Bytes tooLong{253, 0, 1, 0};
  tooLong.resize(4 + 253, 1);
  // Games handed over before the fault stay in the log, followed by a single failure and no
  // "done". A first greeting is accepted; the repeated one is the protocol error.
  const Case cases[] = {
      {"second greeting", Concat({Greeting(), GameList(1), Greeting(), EndOfList()}), false,
       {"games Game0", "failed Protocol error"}},
      {"close without the end frame", Concat({Greeting(), GameList(2)}), true,
       {"games Game0 Game1", "failed Connection closed"}},
      {"close inside a frame", Bytes{5, 0, 1}, true, {"failed Connection closed"}},
      {"frame of another type", Concat({Greeting(), LobbyFrameWriter(3).Finish()}), false, {"failed Get invalid datas"}},
      {"empty game list", Concat({Greeting(), LobbyFrameWriter(kFrameGameList).U8(0).Finish()}), false,
       {"failed Protocol error"}},
      {"frame past 256 bytes", tooLong, false, {"failed Invalid data received"}},
  };
  for (const Case& c : cases) {
    Retrieval r;
    r.meta.Send(c.bytes);
    if (c.closeAfter) r.meta.Close();
    EXPECT_TRUE(r.recorder.log.WaitFor("failed")) << c.what;
    // Ending the thread first means the comparison would also catch a callback that came after the
    // failure.
    r.thread->kill();
    EXPECT_EQ(r.recorder.log.Events(), c.events) << c.what;
    if (!c.closeAfter) {
      EXPECT_TRUE(r.meta.SeesClosed()) << c.what;
    }
  }
}

TEST(ListRetr, ASilentMetaServerTimesOut) {
  Retrieval r(std::chrono::milliseconds(200));
  // The greeting shows that the connection stands, so it is the wait for the next frame that runs
  // out, with another message than a connect that times out.
  r.meta.Send(Greeting());
  ASSERT_TRUE(r.recorder.log.WaitFor("failed"));
  r.thread->kill();
  EXPECT_EQ(r.recorder.log.Events(), std::vector<std::string>{"failed Connection timed out"});
}

TEST(ListRetr, AClosedPortGivesTheConnectFailureWithItsCode) {
  lobbytest::ClosedPort closed;
  Recorder recorder;
  ListRetr retrieval({net::kLoopbackAddress, closed.Port()}, &recorder);
  auto thread = KThread::create(ListRetr::run, &retrieval);
  ASSERT_TRUE(recorder.log.WaitFor("failed"));
  thread->kill();
  // 10061 is the Winsock code for a refused connection.
  EXPECT_EQ(recorder.log.Events(), std::vector<std::string>{"failed Cannot connect TCP socket (Error code 10061)"});
}

// A meta server whose queue is full never answers the connect: the time-out ends the connect,
// and a kill does not wait for the network at all.
TEST(ListRetr, AConnectThatGetsNoAnswerTimesOutOrEndsAtAKill) {
  LobbyPeer meta = LobbyPeer::Listening(0);
  // This connection is never accepted and so keeps the queue full; it has to outlive both
  // retrievals below.
  LobbyPeer filler = LobbyPeer::Connected(meta.Endpoint().port);
  {
    Recorder recorder;
    ListRetr retrieval(meta.Endpoint(), &recorder);
    retrieval.setTimeout(std::chrono::milliseconds(200));
    auto thread = KThread::create(ListRetr::run, &retrieval);
    ASSERT_TRUE(recorder.log.WaitFor("failed"));
    // 10060 is the Winsock code for a connect that timed out.
    EXPECT_EQ(recorder.log.Events(), std::vector<std::string>{"failed Cannot connect TCP socket (Error code 10060)"});
  }
  Recorder recorder;
  ListRetr retrieval(meta.Endpoint(), &recorder);
  auto thread = KThread::create(ListRetr::run, &retrieval);
  // The default time-out stands here, so the kill is what ends the connect, and it must leave no
  // failure in the log.
  thread->kill();
  EXPECT_TRUE(recorder.log.Events().empty());
}

TEST(ListRetr, AKillWhileWaitingEndsTheThreadWithoutCallbackAndClosesTheConnection) {
  Retrieval r;
  r.meta.Send(Greeting());
  r.thread->kill();
  EXPECT_TRUE(r.meta.SeesClosed());
  EXPECT_TRUE(r.recorder.log.Events().empty());
}

// The callback holds the thread in a protected region: the kill waits for it, and the frames
// that were already there are never handed over.
TEST(ListRetr, AKillDuringACallbackLetsItFinishAndNothingFollows) {
  class SlowRecorder : public Recorder {
   public:
    void onGamesReceived(ListRetr& retrieval, std::vector<GameEntry> games) override {
      log.Add("entered");
      // Waiting for the pending kill makes sure that it arrives inside the callback. The limit of
      // 5000 rounds of 1 ms keeps the test from hanging if no kill comes.
      for (int i = 0; i < 5000 && !KThread::killPending(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Recorder::onGamesReceived(retrieval, std::move(games));
    }
  };
  LobbyPeer meta = LobbyPeer::Listening();
  SlowRecorder recorder;
  ListRetr retrieval(meta.Endpoint(), &recorder);
  auto thread = KThread::create(ListRetr::run, &retrieval);
  ASSERT_TRUE(meta.Accept());
  meta.Send(Concat({Greeting(), GameList(1), GameList(2), EndOfList()}));
  ASSERT_TRUE(recorder.log.WaitFor("entered"));
  thread->kill();
  // The base callback still logs its line after the kill was requested, while GameList(2) and the
  // end frame leave no trace.
  EXPECT_EQ(recorder.log.Events(), (std::vector<std::string>{"entered", "games Game0"}));
  EXPECT_TRUE(meta.SeesClosed());
}

TEST(KThread, ProtectedRegionsNestAndAKillWaitsForTheOutermost) {
  struct Shared {
    EventLog log;
    std::atomic<bool> release{false};
  } shared;
  auto routine = [](void* parameter) {
    auto* s = static_cast<Shared*>(parameter);
    KThread::protect(true);
    KThread::protect(true);
    // Logged only once both regions are entered, so the kill cannot strike before the thread is
    // protected.
    s->log.Add("inside");
    while (!KThread::killPending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    KThread::protect(false);
    s->log.Add("inner left");  // still inside the outer region
    // Leaving the outermost region with a kill pending ends the thread inside this call.
    KThread::protect(false);
    s->log.Add("after the regions");  // never reached
    return 0;
  };
  auto thread = KThread::create(routine, &shared);
  ASSERT_TRUE(shared.log.WaitFor("inside"));
  thread->kill();
  EXPECT_EQ(shared.log.Events(), (std::vector<std::string>{"inside", "inner left"}));
}
