// Threads, locks, events and callbacks; also built alone under ThreadSanitizer.
#include <pthread.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "TraceCapture.h"
#include "Utility/Callback.h"
#include "Utility/CriticalSection.h"
#include "Utility/EventHandler.h"
#include "Utility/ObjectThreadRoot.h"
#include "Utility/ReadWriteLock.h"
#include "Utility/SpinTest.h"
#include "Utility/SystemError.h"

namespace {

using netduptest::Eventually;
using netduptest::TraceCapture;
using namespace std::chrono_literals;


// Both threads take the lock twice per step. A lock that is not recursive would hang at the second
// taking, and one that did not exclude would lose increments of the plain int; 2 threads times
// 1000 steps must give 2000.
TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CriticalSection cs;
  int iCounter = 0;
  auto add = [&] {
    for (int i = 0; i < 1000; ++i) {
      ScopedCS outer(cs);
      ScopedCS inner(cs);
      ++iCounter;
    }
  };
  std::thread t1(add), t2(add);
  t1.join();
  t2.join();
  EXPECT_EQ(iCounter, 2000);
}

TEST(ReadWriteLock, ReadersShareAndAWriterWaitsForTheLastOfThem) {
  // Fair or not, the lock must keep the same rules, so the whole scenario runs once for each
  // setting.
  for (bool bFair : {false, true}) {
    ReadWriteLock rwl(bFair);
    std::atomic<int> iReadersInside{0};
    std::atomic<bool> bWriterIn{false};
    std::atomic<bool> bLeave{false};
    auto reader = [&] {
      rwl.BeginRead();
      ++iReadersInside;
      while (!bLeave) std::this_thread::sleep_for(1ms);
      EXPECT_FALSE(bWriterIn.load());
      // Counted down while the read lock is still held, so a writer that gets in correctly must
      // see 0.
      --iReadersInside;
      rwl.EndRead();
    };
    std::thread r1(reader), r2(reader);
    // The writer starts only once both readers are inside, so it has two of them to wait for and
    // cannot hold the second one back.
    ASSERT_TRUE(Eventually([&] { return iReadersInside == 2; }));  // both inside at once
    std::thread writer([&] {
      rwl.BeginWrite();
      bWriterIn = true;
      EXPECT_EQ(iReadersInside.load(), 0);
      bWriterIn = false;
      rwl.EndWrite();
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(bWriterIn.load());
    bLeave = true;
    r1.join();
    r2.join();
    writer.join();
  }
}

// The first reader takes the gate on this thread and the last reader gives it back on another. A
// mutex that must be unlocked by the thread that locked it could not serve as that gate.
TEST(ReadWriteLock, TheLastReaderLetsTheWriterInFromAnotherThread) {
  ReadWriteLock rwl(false);
  rwl.BeginRead();  // this thread took the writers' gate as the first reader
  // The thread ends without EndRead, so its read stays counted. After this thread's own EndRead
  // one reader remains, and the writer must still wait.
  std::thread second([&] { rwl.BeginRead(); });
  second.join();
  rwl.EndRead();
  std::atomic<bool> bWritten{false};
  std::thread writer([&] {
    rwl.BeginWrite();
    bWritten = true;
    rwl.EndWrite();
  });
  std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(bWritten.load());
  std::thread([&] { rwl.EndRead(); }).join();  // the gate is given back by another thread
  writer.join();
  EXPECT_TRUE(bWritten);
}

TEST(ReadWriteLock, WritersExcludeEachOtherAndReaders) {
  ReadWriteLock rwl(true);
  // A plain int on purpose: the lock alone orders the accesses, so a gap in its exclusion can show
  // as a changed value or as a data race under ThreadSanitizer.
  int iShared = 0;
  std::atomic<bool> bBroken{false};
  std::vector<std::thread> vThreads;
  for (int t = 0; t < 3; ++t)
    vThreads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        ScopedWrite write(rwl);
        const int iSeen = ++iShared;
        // Yielding inside the lock gives the other threads a chance to run between the two looks
        // at the value, which must still agree.
        std::this_thread::yield();
        if (iShared != iSeen) bBroken = true;
      }
    });
  for (int t = 0; t < 3; ++t)
    vThreads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        ScopedRead read(rwl);
        const int iSeen = iShared;
        std::this_thread::yield();
        if (iShared != iSeen) bBroken = true;
      }
    });
  for (auto& t : vThreads) t.join();
  EXPECT_FALSE(bBroken);
  // Only the three writers count, 200 times each, hence 600.
  EXPECT_EQ(iShared, 600);
}

TEST(EventHandler, TimesOutWithItsCode) {
  EventHandler oHandler(4);
  oHandler.RegisterEvent(1);
  Event* pEvent = nullptr;
  // A time-out of 0 polls: with nothing signalled it fails at once and leaves the time-out code as
  // the last error.
  EXPECT_FALSE(oHandler.Wait(0, &pEvent));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_TIMEOUT);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(oHandler.Wait(30, &pEvent));
  // Only the lower bound is checked, because a busy machine may wake the thread much later.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

// IDs are 100 plus the slot. Slot 3 is signalled before slot 1, yet 101 comes out first and 103
// second, so the slot decides and not the order of signalling. Each successful wait uses up one
// signal, which leaves the third wait nothing.
TEST(EventHandler, TheLowestSignalledSlotWinsAndEventsResetThemselves) {
  EventHandler oHandler(4);
  std::vector<Event*> vEvents;
  for (std::uint32_t ul = 0; ul < 4; ++ul) vEvents.push_back(oHandler.RegisterEvent(100 + ul));
  vEvents[3]->Signal();
  vEvents[1]->Signal();
  Event* pEvent = nullptr;
  ASSERT_TRUE(oHandler.Wait(0, &pEvent));
  EXPECT_EQ(pEvent->GetID(), 101u);
  ASSERT_TRUE(oHandler.Wait(0, &pEvent));
  EXPECT_EQ(pEvent->GetID(), 103u);
  EXPECT_FALSE(oHandler.Wait(0, &pEvent));
  // A reset or a test takes a signal away.
  vEvents[2]->Signal();
  vEvents[2]->Reset();
  EXPECT_FALSE(vEvents[2]->IsSignaled());
  vEvents[0]->Signal();
  // Asking takes the signal as well, so the wait that follows finds none.
  EXPECT_TRUE(vEvents[0]->IsSignaled());
  EXPECT_FALSE(oHandler.Wait(0, &pEvent));
}

TEST(EventHandler, WakesAWaiterOnAnotherThread) {
  EventHandler oHandler(2);
  Event* pEvent = oHandler.RegisterEvent(7);
  Event* pGot = nullptr;
  std::thread waiter([&] { EXPECT_TRUE(oHandler.Wait(EventHandler::INFINITE_WAIT, &pGot)); });
  // Gives the waiter time to block first. If it is late the test still passes, since a signal
  // stays until something takes it.
  std::this_thread::sleep_for(10ms);
  pEvent->Signal();
  waiter.join();
  EXPECT_EQ(pGot, pEvent);
}

TEST(EventHandler, SlotsAreReusedAndAFullHandlerRefuses) {
  TraceCapture capture;
  EventHandler oHandler(2);
  Event* pFirst = oHandler.RegisterEvent(1);
  // This event is never signalled and its callback is only asked whether it is defined, so the 0
  // given in place of an integer's address is not used.
  Event* pSecond = oHandler.RegisterEvent(2, Callback(&Callback::AddToInteger, 0));
  EXPECT_TRUE(pSecond->GetCallback().IsDefined());
  EXPECT_EQ(oHandler.RegisterEvent(3), nullptr);
  EXPECT_EQ(capture.Count("System check failed"), 1u);
  pFirst->Signal();
  oHandler.UnregisterEvent(pFirst);  // takes its signal with it
  EXPECT_EQ(oHandler.GetNbEvents(), 1);
  // Takes the slot freed by the first event. Had the old signal stayed in the slot, the wait below
  // would return this event.
  Event* pThird = oHandler.RegisterEvent(3);
  EXPECT_EQ(pThird->GetEventHandler(), &oHandler);
  Event* pEvent = nullptr;
  EXPECT_FALSE(oHandler.Wait(0, &pEvent));
  // An event of another handler is refused.
  EventHandler oOther(1);
  // The refusal must leave the event where it is: its own handler still counts two.
  oOther.UnregisterEvent(pThird);
  EXPECT_EQ(capture.Count("System check failed"), 2u);
  EXPECT_EQ(oHandler.GetNbEvents(), 2);
}

TEST(CallbackChain, InvokesInKeyOrder) {
  CallbackChain oChain;
  // Static, so that the lambda can reach it without a capture and still convert to a plain
  // function pointer. It is cleared because it outlives one run of the test.
  static std::vector<int> s_vOrder;
  s_vOrder.clear();
  auto record = [](CallbackValue argument, CallbackValue context) -> CallbackValue {
    s_vOrder.push_back(int(context * 10 + argument));
    return 0;
  };
  EXPECT_EQ(oChain.Add(record, 1), 0u);
  EXPECT_EQ(oChain.Add(record, 2), 1u);
  EXPECT_EQ(oChain.Add(record, 3), 2u);
  oChain.Remove(1);
  oChain.InvokeAll(5);
  // Each entry is context times 10 plus argument. Removing key 1 drops context 2, so invoking with
  // 5 leaves 15 and 35.
  EXPECT_EQ(s_vOrder, (std::vector<int>{15, 35}));
  TraceCapture capture;
  oChain.Remove(1);
  EXPECT_TRUE(capture.Contains("it!=m_mapCB.end() : System check failed"));
}

TEST(Callback, StockCallbacksAddAndSubtract) {
  int iValue = 10;
  // The context carries the integer's address and Invoke brings the amount: 10 + 5 - 3 = 12.
  Callback(&Callback::AddToInteger, reinterpret_cast<CallbackValue>(&iValue)).Invoke(5);
  Callback(&Callback::SubtractFromInteger, reinterpret_cast<CallbackValue>(&iValue)).Invoke(3);
  EXPECT_EQ(iValue, 12);
  TraceCapture capture;
  EXPECT_EQ(Callback().Invoke(1), 0u);
  EXPECT_TRUE(capture.Contains("m_pfCallback!=NULL : System check failed"));
}

struct Worker {
  void Body() {
    bStarted = true;
    while (!bStop) std::this_thread::sleep_for(1ms);
  }
  // Atomic, because the test's thread and the worker's both use these flags while the worker runs.
  std::atomic<bool> bStarted{false};
  std::atomic<bool> bStop{false};
};

TEST(ObjectThread, StartsOnceAndJoinsWithATimeOut) {
  Worker oWorker;
  ObjectThread<Worker> oThread("Worker", &oWorker, &Worker::Body);
  // Taken as a base, so the checks hold whatever number of threads is already counted.
  const std::int32_t iBefore = ObjectThreadRoot::NbRunningThreads();
  ASSERT_TRUE(oThread.Start());
  EXPECT_EQ(ObjectThreadRoot::NbRunningThreads(), iBefore + 1);
  EXPECT_TRUE(Eventually([&] { return oWorker.bStarted.load(); }));
  EXPECT_FALSE(oThread.Start());
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INVALID_OPERATION);
  // A wait that times out leaves the thread running and still joinable, so the longer wait below
  // can succeed.
  EXPECT_FALSE(oThread.Wait(20));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_TIMEOUT);
  oWorker.bStop = true;
  EXPECT_TRUE(oThread.Wait(5000));
  EXPECT_EQ(ObjectThreadRoot::NbRunningThreads(), iBefore);
  EXPECT_TRUE(oThread.Wait(0));  // no thread: at once
  // After a successful wait the object starts again.
  oWorker.bStop = false;
  // Both flags are reset before the restart: a stale stop flag would end the body at once, and a
  // stale start flag would satisfy the check before the new thread had run.
  oWorker.bStarted = false;
  ASSERT_TRUE(oThread.Start());
  EXPECT_TRUE(Eventually([&] { return oWorker.bStarted.load(); }));
  oWorker.bStop = true;
  EXPECT_TRUE(oThread.Wait(5000));
}

struct PriorityReader {
  void Body() {
    // On Linux a nice value belongs to a thread, and 0 names the calling one, so the body has to
    // read it itself.
    iBefore = getpriority(PRIO_PROCESS, 0);
    // Set only after the first reading, so the test cannot change the priority before the starting
    // value is recorded.
    bStarted = true;
    while (!bStop) std::this_thread::sleep_for(1ms);
    iAfter = getpriority(PRIO_PROCESS, 0);
  }
  // 99 lies outside the range of nice values, so a reading that was never made shows up.
  int iBefore = 99, iAfter = 99;
  std::atomic<bool> bStarted{false}, bStop{false};
};

TEST(ObjectThread, PrioritiesApplyAtStartAndWhileRunning) {
  // Going from a nice value above 5 back to 5 would raise the priority, which an ordinary user may
  // not do.
  if (getpriority(PRIO_PROCESS, 0) > 5) GTEST_SKIP() << "the tests already run below the priorities used here";
  PriorityReader oReader;
  ObjectThread<PriorityReader> oThread("Priority", &oReader, &PriorityReader::Body);
  // Lowering a priority needs no right.
  EXPECT_TRUE(oThread.SetPriority(THREAD_PRIORITY_BELOW_NORMAL));
  ASSERT_TRUE(oThread.Start());
  ASSERT_TRUE(Eventually([&] { return oReader.bStarted.load(); }));
  EXPECT_TRUE(oThread.SetPriority(THREAD_PRIORITY_IDLE));
  oReader.bStop = true;
  ASSERT_TRUE(oThread.Wait(5000));
  // The priority set before the start gives nice 5 and the one set while running gives 19. Both
  // are read after the wait has succeeded, when the body has finished writing them.
  EXPECT_EQ(oReader.iBefore, 5);
  EXPECT_EQ(oReader.iAfter, 19);
}

struct ErrorReader {
  void Body() {
    ulSeen = SystemError::GetLast();
    pthread_getname_np(pthread_self(), szName, sizeof szName);
  }
  // Starts at 1, so that 0 proves the thread read a clear last error.
  std::uint32_t ulSeen = 1;
  char szName[32] = "";
};

TEST(ObjectThread, ANewThreadIsNamedStartsWithNoLastErrorAndTracesItsLife) {
  TraceCapture capture(0x8000);
  // Set on the starting thread, to show that the new one does not inherit it.
  SystemError::SetLast(SYSTEMERROR_GEN_DEADLOCK);
  ErrorReader oReader;
  {
    // The inner block destroys the thread object before the traces are counted.
    ObjectThread<ErrorReader> oThread("CallbackDispatcher", &oReader, &ErrorReader::Body);
    ASSERT_TRUE(oThread.Start());
    ASSERT_TRUE(oThread.Wait(5000));
  }
  EXPECT_EQ(oReader.ulSeen, 0u);
  // The name has 18 characters; the system's copy is cut, while the trace shows it whole.
  EXPECT_STREQ(oReader.szName, "CallbackDispatc");  // the system keeps 15 characters
  EXPECT_TRUE(capture.Contains("Thread CallbackDispatcher has been created"));
  EXPECT_EQ(capture.Count("ObjectThreadRoot::NbRunningThreads()="), 2u);
}

TEST(SpinTest, KeepsWaitingOrGivesUpAtTheTimeOut) {
  TraceCapture capture;
  SpinTest oKeep(5, 30);
  int iTests = 0;
  // Without giving up, Test goes on returning true past its time-out and reports each one. The
  // loop leaves at the second report, and the limit of 200 keeps it finite should none come.
  while (oKeep.Test("Spin.cpp", 12, "never") && iTests < 200) {
    ++iTests;
    if (capture.Count("Timeout occured waiting to satisfy never, at <Spin.cpp,12>") == 2) break;
  }
  EXPECT_EQ(capture.Count("Timeout occured waiting to satisfy never, at <Spin.cpp,12>"), 2u);

  SpinTest oGiveUp(5, 30);
  oGiveUp.SetGiveUpOnTimeout();
  const auto start = std::chrono::steady_clock::now();
  // The body is empty because Test does the waiting itself; it returns false once the 30 ms are
  // over, and gives up without a trace.
  while (oGiveUp.Test("Spin.cpp", 20, "never")) {
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
  EXPECT_EQ(capture.Count("<Spin.cpp,20>"), 0u);
}

// A wait that must not give up says so once a second from 20 s on, and not before.
TEST(SpinTest, ALongWaitIsReportedOnceASecondFromTwentySeconds) {
  TraceCapture capture;
  // The waited time is passed in, so 22 seconds are played through without waiting. In steps of
  // 100 ms the reports fall at 20000, 21000 and 22000, which makes three.
  for (std::uint32_t ulWaited = 0; ulWaited <= 22000; ulWaited += 100) SpinTest::ReportLongWait(ulWaited, "Wait.cpp", 7, "done");
  EXPECT_EQ(capture.Count("Timeout occured waiting to satisfy done, at <Wait.cpp,7>"), 3u);
}

}  // namespace
