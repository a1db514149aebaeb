// The task scheduler, pulses, the callback dispatcher, the stopwatch and the counter manager's refresh;
// also built under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "Utility/Activity.h"
#include "Utility/CallbackDispatcher.h"
#include "Utility/CounterManager.h"
#include "Utility/LocalClock.h"
#include "Utility/Pulse.h"
#include "Utility/RateCounter.h"
#include "Utility/Stopwatch.h"
#include "Utility/SystemError.h"
#include "Utility/TaskScheduler.h"

namespace {

using netduptest::Eventually;

// Reads the LocalClock singleton for both due times and recorded run times, so the two can be
// compared directly. Differences between two readings are in milliseconds.
Time Now() { return LocalClock::GetInstance()->GetTime(); }

// What the tasks of a test did, in order, with the time of each run.
struct RunLog {
  // Guards runs: tasks append on the scheduler's side while the test body polls or reads.
  std::mutex mutex;
  std::vector<std::pair<std::uint32_t, Time>> runs;
  // Takes the lock, so Eventually can poll the size while tasks are still appending. Code that
  // holds the mutex must read runs directly instead, because a std::mutex cannot be locked twice
  // by one thread.
  std::size_t Size() {
    std::lock_guard lock(mutex);
    return runs.size();
  }
  // Task callback: the first argument is the ScheduledTask itself, the second the context given at
  // scheduling, here the log. The task's user value is copied into the log during the run, so the
  // checks never need the task afterwards.
  static CallbackValue Record(CallbackValue pTask, CallbackValue context) {
    RunLog* pLog = reinterpret_cast<RunLog*>(context);
    std::lock_guard lock(pLog->mutex);
    pLog->runs.emplace_back(reinterpret_cast<ScheduledTask*>(pTask)->GetUserValue(), Now());
    return 0;
  }
};

TEST(TaskScheduler, RunsTasksInDueOrderNeverEarlyAndTheNewestFirstAmongEqualTimes) {
  TaskScheduler oScheduler;
  RunLog oLog;
  // The 80 ms lead lets all the calls below be queued before the first future task falls due;
  // otherwise the order among equal times would not be put to the test.
  const Time tDue = Now() + std::int64_t(80);
  // Queued in the order 3, 1, 2, 0 and expected to run as 0, 2, 1, 3: the past time first, then
  // the two tasks due at tDue with the later queued one ahead, then the one 40 ms later.
  oScheduler.ScheduleTaskAt(&RunLog::Record, CallbackValue(&oLog), tDue + std::int64_t(40), 3);
  oScheduler.ScheduleTaskAt(&RunLog::Record, CallbackValue(&oLog), tDue, 1);
  oScheduler.ScheduleTaskAt(&RunLog::Record, CallbackValue(&oLog), tDue, 2);
  oScheduler.ScheduleTaskAt(&RunLog::Record, CallbackValue(&oLog), Time(0), 0);  // past: at once
  ASSERT_TRUE(Eventually([&] { return oLog.Size() == 4; }));
  std::lock_guard lock(oLog.mutex);
  EXPECT_EQ(oLog.runs[0].first, 0u);
  EXPECT_EQ(oLog.runs[1].first, 2u);
  EXPECT_EQ(oLog.runs[2].first, 1u);
  EXPECT_EQ(oLog.runs[3].first, 3u);
  EXPECT_GE(oLog.runs[1].second, tDue);
  EXPECT_GE(oLog.runs[3].second, tDue + std::int64_t(40));
  EXPECT_EQ(oScheduler.GetNbTasks(), 0u);  // one-shot tasks are gone after their run
}

TEST(TaskScheduler, RepeatsACountedTaskThenDropsItAndCancelsAnEndlessOne) {
  TaskScheduler oScheduler;
  RunLog oCounted, oEndless;
  // Taken before scheduling, so it is a true lower bound for the run times checked at the end.
  const Time tStart = Now();
  oScheduler.ScheduleTask(&RunLog::Record, CallbackValue(&oCounted), 30, 3);
  // A repeat count of -1 means no end: the task goes on every 20 ms until it is cancelled, whereas
  // the one above is dropped after 3 runs.
  ScheduledTask* pEndless = oScheduler.ScheduleTask(&RunLog::Record, CallbackValue(&oEndless), 20, -1);
  ASSERT_TRUE(Eventually([&] { return oCounted.Size() == 3 && oEndless.Size() >= 4; }));
  EXPECT_TRUE(oScheduler.CancelTask(pEndless));
  // Read only after the cancellation has returned. The 100 ms sleep that follows covers five
  // periods of 20 ms, so a task still alive would change the size.
  const std::size_t uiAfterCancel = oEndless.Size();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(oEndless.Size(), uiAfterCancel);
  EXPECT_EQ(oCounted.Size(), 3u);
  EXPECT_EQ(oScheduler.GetNbTasks(), 0u);
  std::lock_guard lock(oCounted.mutex);
  // Run ui may not come before its own multiple of the period: 30, 60 and 90 ms after tStart.
  for (std::size_t ui = 0; ui < 3; ++ui) EXPECT_GE(oCounted.runs[ui].second - tStart, TimeInterval(30 * (ui + 1)));
}

TEST(TaskScheduler, CancellingATaskThatHasRunLeavesItAlone) {
  TaskScheduler oScheduler;
  RunLog oLog;
  ScheduledTask* pTask = oScheduler.ScheduleTaskAt(&RunLog::Record, CallbackValue(&oLog), Now(), 7);
  ASSERT_TRUE(Eventually([&] { return oLog.Size() == 1; }));
  // The refusal is reported twice, by the false result and by the last error, which is read before
  // another call can replace it.
  EXPECT_FALSE(oScheduler.CancelTask(pTask));  // already deleted: never touched again
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_ITEM_NOT_FOUND);
}

TEST(TaskScheduler, ATaskMayScheduleAndCancelFromItsOwnCallback) {
  struct Chain {
    TaskScheduler* pScheduler;
    RunLog oLog;
    ScheduledTask* pVictim = nullptr;
    // Runs inside the scheduler's own callback: it logs itself, cancels another task that is still
    // waiting, then queues a follow-up with user value 99. Both scheduler calls must return
    // without waiting for the current run to end.
    static CallbackValue Step(CallbackValue pTask, CallbackValue context) {
      Chain* p = reinterpret_cast<Chain*>(context);
      RunLog::Record(pTask, CallbackValue(&p->oLog));
      p->pScheduler->CancelTask(p->pVictim);
      p->pScheduler->ScheduleTask(&RunLog::Record, CallbackValue(&p->oLog), 5, 1, 99);
      return 0;
    }
  };
  TaskScheduler oScheduler;
  Chain oChain{&oScheduler, {}};
  // The victim has to be stored before Step is scheduled, since Step reads pVictim. Its 10 s
  // period keeps it from running during the test, so user value 13 should not appear in the log.
  oChain.pVictim = oScheduler.ScheduleTask(&RunLog::Record, CallbackValue(&oChain.oLog), 10000, -1, 13);
  oScheduler.ScheduleTask(&Chain::Step, CallbackValue(&oChain), 5, 1, 1);
  ASSERT_TRUE(Eventually([&] { return oChain.oLog.Size() == 2; }));
  std::lock_guard lock(oChain.oLog.mutex);
  EXPECT_EQ(oChain.oLog.runs[1].first, 99u);
  // Zero shows that the victim was removed too; being endless, it would otherwise still be
  // counted.
  EXPECT_EQ(oScheduler.GetNbTasks(), 0u);
}

TEST(TaskScheduler, CancellingARunningTaskWaitsForItsRunHoweverLongAndItNeverRunsAgain) {
  // The owner frees the task's context as soon as the cancellation returns.
  struct Slow {
    std::atomic<int> iRuns{0};
    std::atomic<bool> bInRun{false};
    static CallbackValue Run(CallbackValue, CallbackValue context) {
      Slow* p = reinterpret_cast<Slow*>(context);
      p->bInRun = true;
      // Only the first run is slow. The flag is raised before the sleep and lowered after it, so
      // it tells whether a run is under way.
      if (++p->iRuns == 1) std::this_thread::sleep_for(std::chrono::milliseconds(5500));  // past the 5 s limit
      p->bInRun = false;
      return 0;
    }
  };
  TaskScheduler oScheduler;
  auto pSlow = std::make_unique<Slow>();
  ScheduledTask* pTask = oScheduler.ScheduleTask(&Slow::Run, CallbackValue(pSlow.get()), 10, -1);
  // Cancelling before the callback has been entered would only remove a waiting task, so the test
  // first makes sure that a run is in progress.
  ASSERT_TRUE(Eventually([&] { return pSlow->bInRun.load(); }));
  EXPECT_TRUE(oScheduler.CancelTask(pTask));
  // A cleared flag proves that CancelTask returned after the callback had finished its sleep. The
  // single run shows that the 10 ms periods missed meanwhile were not made up.
  EXPECT_FALSE(pSlow->bInRun);
  EXPECT_EQ(pSlow->iRuns, 1);
  pSlow.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a run now would touch the freed context
  EXPECT_EQ(oScheduler.GetNbTasks(), 0u);
}

TEST(CounterManager, RefreshesItsCountersOnceASecondThroughTheScheduler) {
  TaskScheduler oScheduler;
  RateCounter oCounter("Test");
  {
    // The inner scope destroys the manager while the scheduler and the counter it uses still
    // exist, and lets the task count be checked afterwards.
    CounterManager oManager(&oScheduler);
    EXPECT_EQ(oScheduler.GetNbTasks(), 1u);
    oManager.Register(&oCounter);
    // Added before the first refresh, about a second away, so that this sampling picks up the 5.
    oCounter.Add(5);
    ASSERT_TRUE(Eventually([&] { return oCounter.GetSamplings() >= 1; }));
    EXPECT_GE(oManager.GetElapsed(), 900);
    EXPECT_EQ(oCounter.GetCurrent(), 5u);
    oManager.Unregister(&oCounter);
  }
  EXPECT_EQ(oScheduler.GetNbTasks(), 0u);  // the manager cancelled its task
}

// A period long enough that a busy machine's scheduling delays stay well inside the margins.
TEST(Pulse, WaitsForTheRestOfThePeriodAndNotAfterALongStep) {
  // The argument is a frequency per second: 1000 / 5 gives the period of 200 ms.
  Pulse oPulse(5);  // 200 ms
  EXPECT_EQ(oPulse.GetPeriod(), 200);
  const Time tFirst = Now();
  oPulse.Wait();  // the first wait returns at once
  EXPECT_LT(Now() - tFirst, 100);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const Time tShort = Now();
  oPulse.Wait();
  // The 50 ms slept since the previous wait count towards the period, so 200 - 50 = 150 ms remain.
  EXPECT_GE(Now() - tShort, 140);  // the 150 ms left of the period, give or take a tick
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Time tLong = Now();
  oPulse.Wait();
  EXPECT_LT(Now() - tLong, 100);  // a step longer than the period waits no more
  std::int32_t lCycle = 0, lWork = 0, lMin = 0, lMax = 0;
  std::uint32_t ulCycles = 0;
  oPulse.GetStatistics(&lCycle, &lWork, &lMin, &lMax, &ulCycles);
  // Three waits make two cycles, because the first one only sets the starting point. One cycle
  // lasted about 200 ms and the other at least 300 ms, hence the bounds on the maximum and
  // minimum.
  EXPECT_EQ(ulCycles, 2u);
  EXPECT_GE(lMax, 300);
  EXPECT_LT(lMin, lMax);
  // Each output pointer may be null when the caller does not want that value.
  oPulse.GetStatistics(nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(Pulse, WakeEndsAWaitEarly) {
  Pulse oPulse(0.5);  // 2 s
  // Uses up the first wait, which returns at once; the next one would otherwise not block and Wake
  // would have nothing to end.
  oPulse.Wait();
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    oPulse.Wake();
  });
  const Time tStart = Now();
  oPulse.Wait();
  waker.join();
  EXPECT_LT(Now() - tStart, 1000);
}

TEST(Stopwatch, AddsRunningTimeAcrossPausesAndRefusesWrongStates) {
  Stopwatch oWatch;
  EXPECT_EQ(oWatch.GetState(), Stopwatch::STOPPED);
  // -1 marks a refused call, since a valid elapsed time cannot be negative.
  EXPECT_EQ(oWatch.Pause(), -1);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INVALID_OPERATION);
  ASSERT_TRUE(oWatch.Start());
  EXPECT_FALSE(oWatch.Start());
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  // Pause returns the running time so far, which then stays fixed until Resume.
  const std::int32_t lPaused = oWatch.Pause();
  EXPECT_GE(lPaused, 40);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(oWatch.GetElapsed(), lPaused);  // a pause does not count
  ASSERT_TRUE(oWatch.Resume());
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(oWatch.GetElapsed(), lPaused + 10);
  EXPECT_FALSE(oWatch.Resume());  // running again already
  // Stop returns the total over both running stretches; a second Stop is refused, as the watch is
  // no longer running.
  EXPECT_GE(oWatch.Stop(), lPaused + 10);
  EXPECT_EQ(oWatch.Stop(), -1);
}

// A subject that records on which thread its callbacks ran.
struct Subject {
  std::atomic<int> iCalls{0};
  std::atomic<int> iIdle{0};
  std::mutex mutex;
  std::vector<std::thread::id> vecThreads;
  // The thread ID is stored before the counter rises, so a count of n means that at least n IDs
  // are recorded.
  static CallbackValue Call(CallbackValue subject, CallbackValue) {
    Subject* p = reinterpret_cast<Subject*>(subject);
    {
      std::lock_guard lock(p->mutex);
      p->vecThreads.push_back(std::this_thread::get_id());
    }
    ++p->iCalls;
    return 0;
  }
  static CallbackValue Idle(CallbackValue subject, CallbackValue) {
    ++reinterpret_cast<Subject*>(subject)->iIdle;
    return 0;
  }
};

TEST(CallbackDispatcher, RunsSynchronousCallsFromSeveralThreadsOnItsOwnThreadOneAfterTheOther) {
  Subject oSubject;
  std::thread::id idDispatcher;
  {
    // The dispatcher is destroyed at the end of this scope, so the thread IDs can be read below
    // without the lock.
    CallbackDispatcher oDispatcher{CallbackValue(&oSubject)};
    auto caller = [&] {
      // A failed ASSERT leaves only this lambda, not the test; the count of 400 below would then
      // reveal the missing calls.
      for (int i = 0; i < 200; ++i) ASSERT_TRUE(oDispatcher.CallSynchronously(&Subject::Call, 0));
    };
    std::thread t1(caller), t2(caller);
    t1.join();
    t2.join();
    // Exact without polling: a synchronous call returns after its callback has run, so 2 x 200
    // calls are complete once both threads are joined.
    EXPECT_EQ(oSubject.iCalls, 400);
    // Fetches the dispatcher's thread ID by running a callback there. The local variable is filled
    // in by the time the call returns.
    oDispatcher.CallSynchronously(
        [](CallbackValue, CallbackValue context) -> CallbackValue {
          *reinterpret_cast<std::thread::id*>(context) = std::this_thread::get_id();
          return 0;
        },
        CallbackValue(&idDispatcher));
  }
  for (const std::thread::id& id : oSubject.vecThreads) EXPECT_EQ(id, idDispatcher);
  EXPECT_NE(idDispatcher, std::this_thread::get_id());
}

TEST(CallbackDispatcher, RunsEventCallbacksAndTheIdleCallbackEvenWhileEventsKeepItBusy) {
  Subject oSubject;
  CallbackDispatcher oDispatcher{CallbackValue(&oSubject)};
  Event* pEvent = oDispatcher.RegisterEvent(&Subject::Call, 0);
  oDispatcher.SetIdleCallback(&Subject::Idle, 0, 10);
  std::atomic<bool> bStop{false};
  std::thread signaller([&] {
    while (!bStop) {
      // Signalling about every 200 microseconds keeps the event almost constantly pending, so the
      // idle callback gets its turn only if the dispatcher does not wait for a quiet moment.
      pEvent->Signal();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  ASSERT_TRUE(Eventually([&] { return oSubject.iIdle >= 5 && oSubject.iCalls >= 5; }));
  bStop = true;
  // The signalling thread uses pEvent, so it must have ended before the event is unregistered.
  signaller.join();
  oDispatcher.UnregisterEvent(pEvent);
}

TEST(CallbackDispatcher, ACallFromItsOwnThreadRunsAtOnceAndNothingRunsAfterStop) {
  Subject oSubject;
  CallbackDispatcher oDispatcher{CallbackValue(&oSubject)};
  struct Nested {
    CallbackDispatcher* pDispatcher;
    static CallbackValue Outer(CallbackValue, CallbackValue context) {
      // Would wait for itself for ever if it queued.
      reinterpret_cast<Nested*>(context)->pDispatcher->CallSynchronously(&Subject::Call, 0);
      return 0;
    }
  } oNested{&oDispatcher};
  // Outer runs on the dispatcher's thread and makes the nested call from there. The count of 1
  // right afterwards shows that the inner callback ran before the outer one returned.
  ASSERT_TRUE(oDispatcher.CallSynchronously(&Nested::Outer, CallbackValue(&oNested)));
  EXPECT_EQ(oSubject.iCalls, 1);
  EXPECT_TRUE(oDispatcher.Stop(5000));
  // After Stop the call is refused instead of queued: it returns false, sets the shutting-down
  // error and leaves the count at 1.
  EXPECT_FALSE(oDispatcher.CallSynchronously(&Subject::Call, 0));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_NET_SHUTTING_DOWN);
  EXPECT_EQ(oSubject.iCalls, 1);
}

}  // namespace

namespace {

struct CountingActivity : Activity {
  CountingActivity() : Activity("Counting") {}
  void Step() override { ++iSteps; }
  // Atomic because the test reads it while Step may be running on the activity's side.
  std::atomic<int> iSteps{0};
};

TEST(Activity, RunsPeriodicallyUntilStoppedOrOnceAndCanStartAgain) {
  CountingActivity oActivity;
  EXPECT_FALSE(oActivity.IsRunning());
  ASSERT_TRUE(oActivity.Start(100));  // every 10 ms
  EXPECT_TRUE(oActivity.IsPeriodic());
  EXPECT_FALSE(oActivity.Start(100));  // running already
  ASSERT_TRUE(netduptest::Eventually([&] { return oActivity.iSteps >= 5; }));
  // Returns with no step left in progress, so the count taken next is final; the 50 ms sleep spans
  // five periods of 10 ms.
  oActivity.StopPeriodic();
  EXPECT_FALSE(oActivity.IsRunning());
  const int iAfterStop = oActivity.iSteps;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(oActivity.iSteps, iAfterStop);
  // A frequency of 0 asks for a single step. WaitForEnd then makes the count exactly one higher.
  ASSERT_TRUE(oActivity.Start(0));
  oActivity.WaitForEnd();
  EXPECT_EQ(oActivity.iSteps, iAfterStop + 1);
  EXPECT_FALSE(oActivity.IsRunning());
  // A one-shot activity is no longer running once its step has ended, waited for or not.
  ASSERT_TRUE(oActivity.Start(0));
  ASSERT_TRUE(netduptest::Eventually([&] { return oActivity.iSteps == iAfterStop + 2; }));
  // Polled separately from the step count, because the count rises inside Step, a moment before
  // the activity is marked as ended. Starting again too early would be refused.
  EXPECT_TRUE(netduptest::Eventually([&] { return !oActivity.IsRunning(); }, std::chrono::seconds(2)));
  ASSERT_TRUE(oActivity.Start(0));  // and starts again
  oActivity.WaitForEnd();
  EXPECT_EQ(oActivity.iSteps, iAfterStop + 3);
}

}  // namespace
