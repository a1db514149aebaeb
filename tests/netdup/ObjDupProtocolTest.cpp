/*
 * Checks how ObjDupProtocol turns messages into handler calls. Messages from its static builders,
 * or assembled by hand field by field, go through HandleMessage, and a Recorder acting as the
 * handlers turns what arrives into text for comparison. Counters and captured traces show the
 * rest: what was refused, and that a dispatch is over even after a handler threw. The last test
 * dispatches on a second thread, so that a wait can be seen both to time out and to end.
 */
#include "ObjDup/ObjDupProtocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TraceCapture.h"
#include "Utility/Message.h"
#include "Utility/SystemError.h"

namespace {

// Records what reaches each handler, as text.
struct Recorder : ObjDupHandlers {
  std::vector<std::string> vCalls;
  bool bAccepting = true;
  void Add(const std::string& s) { vCalls.push_back(s); }
  static std::string H(DOHandle d) { return std::to_string(d.GetClassID()) + "," + std::to_string(d.GetObjectID()); }
  // The protocol has consumed the kind and the handle by now, so the next byte is the first
  // dataset index.
  void OnUpdate(DOHandle d, Message& m) override {
    std::uint8_t uc = 0;
    m.ExtractUChar(uc);
    Add("update " + H(d) + " index " + std::to_string(uc));
  }
  void OnDiscovery(DOHandle d, std::uint32_t ul, Message&) override { Add("discovery " + H(d) + " from " + std::to_string(ul)); }
  void OnDelete(DOHandle d) override { Add("delete " + H(d)); }
  void OnAction(DOHandle d, std::uint32_t ul, Message&) override { Add("action " + H(d) + " method " + std::to_string(ul)); }
  void OnImmigrationRequest(DOHandle d, std::uint32_t ul) override { Add("immigration " + H(d) + " from " + std::to_string(ul)); }
  void OnMasterChange(DOHandle d, std::uint32_t a, std::uint32_t b) override {
    Add("master " + H(d) + " " + std::to_string(a) + "->" + std::to_string(b));
  }
  void OnObserverRegistered(std::uint32_t ul, DOHandle d) override { Add("observer " + std::to_string(ul) + " " + H(d)); }
  void OnObserverUnregistered(std::uint32_t ul) override { Add("no observer " + std::to_string(ul)); }
  void OnEndOfStream(std::uint32_t ul) override { Add("end " + std::to_string(ul)); }
  bool IsAccepting() override { return bAccepting; }
};

const DOHandle dohCar = DOHandle::Make(7, 5);

TEST(ObjDupProtocol, EveryBuiltKindReachesItsHandlerWithItsFields) {
  Recorder rec;
  ObjDupProtocol protocol(rec);
  // ulPayload is the size before any body is added: 4 bytes for the kind, 4 for each handle,
  // station or method, 1 for a dataset index. An update is thus 4 + 4 + 1 = 9 and a master change
  // 4 + 4 + 4 + 4 = 16.
  const struct {
    std::function<std::unique_ptr<Message>()> fBuild;
    std::uint32_t ulPayload;
    const char* szCall;
  } cases[] = {
      {[] { return ObjDupProtocol::CreateUpdateMessage(dohCar, 2); }, 9, "update 7,5 index 2"},
      {[] { return ObjDupProtocol::CreateDiscoveryMessage(dohCar, 3); }, 12, "discovery 7,5 from 3"},
      {[] { return ObjDupProtocol::CreateDeleteMessage(dohCar); }, 8, "delete 7,5"},
      {[] { return ObjDupProtocol::CreateActionMessage(dohCar, 4); }, 12, "action 7,5 method 4"},
      {[] { return ObjDupProtocol::CreateImmigrationRequestMessage(dohCar, 3); }, 12, "immigration 7,5 from 3"},
      {[] { return ObjDupProtocol::CreateMasterChangeMessage(dohCar, 3, 4); }, 16, "master 7,5 3->4"},
      {[] { return ObjDupProtocol::CreateObserverRegisteredMessage(2, dohCar); }, 12, "observer 2 7,5"},
      {[] { return ObjDupProtocol::CreateObserverUnregisteredMessage(2); }, 8, "no observer 2"},
      {[] { return ObjDupProtocol::CreateEndOfStreamMessage(6); }, 8, "end 6"},
  };
  for (const auto& c : cases) {
    rec.vCalls.clear();
    auto pMessage = c.fBuild();
    EXPECT_EQ(pMessage->GetPayloadSize(), c.ulPayload) << c.szCall;
    EXPECT_TRUE(protocol.HandleMessage(*pMessage));
    EXPECT_EQ(rec.vCalls, std::vector<std::string>{c.szCall});
  }
  EXPECT_EQ(protocol.GetActionCounter().GetValue(), 1u);
  // An immigration request and a master change both went through, yet the count rose by one: it
  // does not treat the two alike.
  EXPECT_EQ(protocol.GetMigrationCounter().GetValue(), 1u);
  EXPECT_EQ(protocol.GetRefusedCounter().GetValue(), 0u);
}

TEST(ObjDupProtocol, UnknownKindsAndShortMessagesAreDroppedAndCounted) {
  netduptest::TraceCapture capture;
  Recorder rec;
  ObjDupProtocol protocol(rec);
  // Each body ends before the fields of its kind do, or names a kind with no handler. The master
  // change, for one, holds 12 of its 16 bytes, and the update has 2 of the 4 bytes of its handle.
  const struct {
    const char* szName;
    std::function<void(Message&)> fBuild;
  } cases[] = {
      {"kind 8", [](Message& m) { m.AddULong(8).AddULong(dohCar); }},
      {"kind 254", [](Message& m) { m.AddULong(254).AddULong(dohCar); }},
      {"no kind", [](Message& m) { m.AddUChar(1); }},
      {"update without handle", [](Message& m) { m.AddULong(0).AddUShort(1); }},
      {"discovery without master", [](Message& m) { m.AddULong(1).AddULong(dohCar); }},
      {"action without method", [](Message& m) { m.AddULong(3).AddULong(dohCar); }},
      {"master change cut short", [](Message& m) { m.AddULong(5).AddULong(dohCar).AddULong(1); }},
      {"observer without handle", [](Message& m) { m.AddULong(6).AddULong(2); }},
      {"end of stream without station", [](Message& m) { m.AddULong(255); }},
  };
  std::uint32_t ulRefused = 0;
  for (const auto& c : cases) {
    Message m;
    c.fBuild(m);
    // True even for a dropped message: the counter tells a refusal, not the result.
    EXPECT_TRUE(protocol.HandleMessage(m)) << c.szName;
    EXPECT_EQ(protocol.GetRefusedCounter().GetValue(), ++ulRefused) << c.szName;
    EXPECT_EQ(protocol.GetDispatchInProgress(), 0u);
  }
  EXPECT_TRUE(rec.vCalls.empty());
  EXPECT_EQ(capture.Count("false"), 2u);
}

TEST(ObjDupProtocol, NothingIsDecodedWhileTheStoreLeavesAndThrowingHandlersAreContained) {
  struct Thrower : Recorder {
    void OnDelete(DOHandle) override { throw SystemError(SYSTEMERROR_GEN_ITEM_NOT_FOUND); }
  } rec;
  netduptest::TraceCapture capture;
  ObjDupProtocol protocol(rec);
  rec.bAccepting = false;
  EXPECT_TRUE(protocol.HandleMessage(*ObjDupProtocol::CreateDiscoveryMessage(dohCar, 1)));
  EXPECT_TRUE(rec.vCalls.empty());
  EXPECT_EQ(protocol.GetRefusedCounter().GetValue(), 0u);
  rec.bAccepting = true;
  EXPECT_TRUE(protocol.HandleMessage(*ObjDupProtocol::CreateDeleteMessage(dohCar)));
  // The count must come down when a handler leaves by an exception; otherwise the unlimited wait
  // at the end of this test would never return.
  EXPECT_EQ(protocol.GetDispatchInProgress(), 0u);
  EXPECT_TRUE(capture.Contains("a handler threw the error 0xA0000006"));
  protocol.WaitForDispatchEnd();
}

// A leave's wait for a handler that does not return gives up at its limit and says so; the wait without a
// limit ends once the handler does.
TEST(ObjDupProtocol, ABoundedWaitForTheDispatchGivesUpAtItsLimit) {
  struct Blocker : Recorder {
    std::mutex mutex;
    std::condition_variable cv;
    bool bRelease = false;
    void OnDelete(DOHandle) override {
      std::unique_lock lock(mutex);
      cv.wait(lock, [this] { return bRelease; });
    }
  } rec;
  ObjDupProtocol protocol(rec);
  // With nothing in dispatch, even a limit of 0 succeeds.
  EXPECT_TRUE(protocol.WaitForDispatchEnd(0));
  // The handler blocks on this second thread. The loop that follows waits until the dispatch is
  // counted; without it the bounded wait could find nothing in progress and return true at once.
  std::thread oDispatch([&] { protocol.HandleMessage(*ObjDupProtocol::CreateDeleteMessage(dohCar)); });
  while (protocol.GetDispatchInProgress() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  netduptest::TraceCapture capture;
  const auto tStart = std::chrono::steady_clock::now();
  EXPECT_FALSE(protocol.WaitForDispatchEnd(300));
  EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(300));
  EXPECT_TRUE(capture.Contains("Gave up waiting 300 ms for 1 object messages in dispatch"));
  EXPECT_TRUE(capture.Contains("Timeout occured waiting to satisfy m_avDispatchInProgress.Get()>0, at <ObjDupProtocol.cpp"));
  {
    // Set under the handler's mutex: a change between its test of bRelease and its sleep would
    // otherwise miss the notification and leave it blocked.
    std::lock_guard lock(rec.mutex);
    rec.bRelease = true;
  }
  rec.cv.notify_all();
  EXPECT_TRUE(protocol.WaitForDispatchEnd());
  // Joined before rec and protocol, which the thread uses by reference, go out of scope.
  oDispatch.join();
}

}  // namespace
