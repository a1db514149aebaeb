/*
 * Checks the trace output and the code that reports through it: system checks, the guard around
 * user callbacks, and the counters. The trace is a single shared instance, so a test changes its
 * settings through Trace::GetInstance() while a TraceCapture sends the lines to a temporary file,
 * then compares what it reads back. The capture's destructor releases the trace, which puts the
 * default settings back for the next test. Exception handlers are shared in the same way and have
 * to be uninstalled by the test that installs them. Counters are sampled and traced either
 * directly or through a CounterManager's Refresh.
 */
#include "Utility/Trace.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Network/TransportCounters.h"
#include "Network/UDPWindow.h"
#include "TraceCapture.h"
#include "Utility/Buffer.h"
#include "Utility/Callback.h"
#include "Utility/Counter.h"
#include "Utility/CounterManager.h"
#include "Utility/SampledCounter.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/IDGenerator.h"
#include "Utility/Message.h"
#include "Utility/RefCountedObject.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

namespace {

using netduptest::TraceCapture;

// Lower case without 0x or leading zeros, the form in which the trace prefix shows process and
// thread ids: 255 gives "ff".
std::string Hex(unsigned long ulValue) {
  char sz[32];
  std::snprintf(sz, sizeof sz, "%lx", ulValue);
  return sz;
}

TEST(Trace, WritesOnlyTheLevelsOfTheMask) {
  TraceCapture capture;
  Trace* pTrace = Trace::GetInstance();
  pTrace->Output(0x10, "hidden %d", 1);
  // Level 0 shares no bit with any mask, so such a line cannot be written.
  pTrace->Output(0, "never");
  pTrace->Output(1, "shown %d", 2);
  pTrace->EnableLevels(0x10);
  // 0x90 is 0x80 + 0x10: one bit in common with the mask is enough, though 0x80 was not enabled.
  pTrace->Output(0x90, "either bit");
  pTrace->DisableLevels(0x10);
  pTrace->Output(0x10, "hidden again");
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0], "(" + Hex(gettid()) + ") shown 2");
  EXPECT_EQ(capture.Lines()[1], "(" + Hex(gettid()) + ") either bit");
}

TEST(Trace, PrefixesOfProcessThreadAndLineNumber) {
  TraceCapture capture;
  Trace* pTrace = Trace::GetInstance();
  pTrace->ShowProcessID(true);
  pTrace->EnableLineNumbers(true);
  pTrace->Output(1, "first");
  pTrace->Output(1, "second");
  // The line count belongs to the trace and not to the form of the prefix: with the thread id gone
  // the next line still gets number 3.
  pTrace->ShowThreadID(false);
  pTrace->Output(1, "third");
  pTrace->ShowProcessID(false);
  pTrace->EnableLineNumbers(false);
  // The "%d" arrives as an argument and must come out as it is; formatting the finished text a
  // second time would read it as a conversion. With all three parts off, the parentheses go too.
  pTrace->Output(1, "bare %s", "%d");
  const std::string pid = Hex(getpid()), tid = Hex(gettid());
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "(" + pid + "," + tid + ",1) first");
  EXPECT_EQ(lines[1], "(" + pid + "," + tid + ",2) second");
  EXPECT_EQ(lines[2], "(" + pid + ",3) third");
  EXPECT_EQ(lines[3], "bare %d");
}

TEST(Trace, ALongLineIsCutToTheBuffer) {
  TraceCapture capture;
  // Without the prefix the whole line is text, so its length can be compared with LINE_SIZE
  // directly. The length read back does not count the newline, which getline removes.
  Trace::GetInstance()->ShowThreadID(false);
  const std::string text(10000, 'x');
  Trace::GetInstance()->Output(1, "%s", text.c_str());
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].size(), Trace::LINE_SIZE - 2);
}

TEST(Trace, AFileThatCannotBeOpenedStopsAllOutput) {
  // No TraceCapture here: the test needs the trace to fall back to standard output, which gtest
  // redirects until GetCapturedStdout below.
  testing::internal::CaptureStdout();
  Trace* pTrace = Trace::GetInstance();
  EXPECT_FALSE(pTrace->OpenFile("/nonexistent-folder/trace.txt"));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_IO_ERROR);
  pTrace->Output(1, "lost");
  pTrace->UseStandardOutput();
  pTrace->Output(1, "back");
  const std::string out = testing::internal::GetCapturedStdout();
  // Done by hand, as no TraceCapture destructor does it for this test.
  Trace::Release();
  EXPECT_EQ(out.find("lost"), std::string::npos);
  EXPECT_NE(out.find("back"), std::string::npos);
}

TEST(Trace, AnUnknownDeviceIsRefused) {
  TraceCapture capture;
  // The refused value leaves the file device in place, so both the failed check and the next line
  // land in the capture.
  Trace::GetInstance()->SetDevice(7);
  Trace::GetInstance()->Output(1, "still here");
  EXPECT_TRUE(capture.Contains("iDevice<=FILE_DEVICE : System check failed (Trace.cpp"));
  EXPECT_TRUE(capture.Contains("still here"));
}

TEST(SystemCheckTrace, TracesTheExpressionFileAndLine) {
  TraceCapture capture;
  Trace::GetInstance()->ShowThreadID(false);
  // SystemCheck hands its condition back, so a caller can branch on it; only the false one writes,
  // which leaves one line.
  EXPECT_FALSE(SystemCheck(false, "m_pBuffer != NULL", "Message", 115));
  EXPECT_TRUE(SystemCheck(true, "fine", "Message", 116));
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], "m_pBuffer != NULL : System check failed (Message, #115)");
}

// A failed check of the middleware names its invariant in the words of its documentation, not in those of
// the code that tests it (NULL, not nullptr; the documented member names), with the file it is in.
TEST(SystemCheckTrace, FailedChecksOfTheMiddlewareWriteTheirDocumentedTexts) {
  const struct {
    const char* szLine;
    void (*pfFail)();
  } cases[] = {
      {"m_pBuffer != NULL : System check failed (Message.cpp", [] { Message(nullptr).AddULong(1); }},
      {"GetContentSize()>0 : System check failed (Buffer.cpp", [] { Buffer(8).ExtractLastByte(); }},
      {"m_uiRefCount>0 : System check failed (RefCountedObject.cpp", [] { RefCount().Decrement(); }},
      {"m_pfCallback!=NULL : System check failed (Callback.cpp", [] { Callback().Invoke(1); }},
      {"idLast<=MAXID : System check failed (IDGenerator.cpp", [] { IDGenerator().Init(1, 0xFFFFFFFFu); }},
      {"iDevice<=FILE_DEVICE : System check failed (Trace.cpp", [] { Trace::GetInstance()->SetDevice(7); }},
  };
  for (const auto& c : cases) {
    // A new capture for each case starts from an empty file, so the count of one line covers this
    // case alone. The previous capture reset the settings, which is why the thread id is switched
    // off again each time.
    TraceCapture capture;
    Trace::GetInstance()->ShowThreadID(false);
    c.pfFail();
    const auto vLines = capture.Lines();
    ASSERT_EQ(vLines.size(), 1u) << c.szLine;
    // rfind from position 0 matches only at the start of the line. The expected text stops after
    // the file name, so the check's line number may change without breaking the test.
    EXPECT_EQ(vLines[0].rfind(c.szLine, 0), 0u) << vLines[0];
  }
}

// Keeps what the guard reported and then passes the record on to the base class, whose tracing the
// tests also look for. The context is copied into a string, so it can be read after the call; an
// empty one means that the handler was not called.
struct RecordingHandler : ExceptionHandler {
  void HandleException(const ExceptionRecord& erRecord) override {
    context = erRecord.szContext;
    code = erRecord.ulCode;
    ExceptionHandler::HandleException(erRecord);
  }
  std::string context;
  std::uint32_t code = 0;
};

TEST(ExceptionGuard, AnInstalledHandlerAbandonsTheCallAndTracesTheContext) {
  TraceCapture capture;
  RecordingHandler handler;
  ASSERT_TRUE(ExceptionHandler::Install(&handler));
  RecordingHandler second;
  // One handler at a time: the second is refused and the first stays in force, as the calls below
  // show.
  EXPECT_FALSE(ExceptionHandler::Install(&second));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_MULTIPLE_HANDLERS);

  // False means that the callback was abandoned by an exception, true that it ran to its end. The
  // handler gets the two names joined by "::" and the code of the thrown SystemError.
  EXPECT_FALSE(GuardUserCallback("ApplicationCtrlInterface", "StationEvent", true,
                                 [] { throw SystemError(SYSTEMERROR_NET_CONNECT); }));
  EXPECT_EQ(handler.context, "ApplicationCtrlInterface::StationEvent");
  EXPECT_EQ(handler.code, SYSTEMERROR_NET_CONNECT);
  EXPECT_TRUE(GuardUserCallback("DataSet", "OperationEnd", true, [] {}));
  // The handler is a local object installed by address, so it has to be taken out before the test
  // returns.
  EXPECT_EQ(ExceptionHandler::Uninstall(), &handler);

  EXPECT_TRUE(capture.Contains("SYSTEM EXCEPTION in context <ApplicationCtrlInterface::StationEvent>"));
  EXPECT_TRUE(capture.Contains("Exception in context of: ApplicationCtrlInterface::StationEvent"));
}

TEST(ExceptionGuard, WithoutAHandlerTheExceptionGoesOn) {
  TraceCapture capture;
  RecordingHandler handler;
  ASSERT_TRUE(ExceptionHandler::Install(&handler));
  // A guard that does not handle lets it pass even with a handler installed.
  EXPECT_THROW(GuardUserCallback("Execution of Thread", "Worker", false, [] { throw 5; }), int);
  ExceptionHandler::Uninstall();
  EXPECT_THROW(GuardUserCallback("DuplicatedObject", "update", true, [] { throw 5; }), int);
  EXPECT_TRUE(handler.context.empty());
  // Both guards traced their exception before letting it go on, although neither called the
  // handler.
  EXPECT_EQ(capture.Count("SYSTEM EXCEPTION in context"), 2u);
}

TEST(Counters, CountKeepTheirMaximumAndTrace) {
  TraceCapture capture;
  Counter oCounter(0x20, "DiscoveryMsgReceived");
  oCounter.Add(3);
  // The first Add came before tracing was selected and leaves no line. 0x21 contains the counter's
  // own bit 0x20, so the next Add is traced, with the new value 3 + 5 = 8.
  oCounter.SelectTrace(0x21);
  oCounter.Add(5);
  EXPECT_EQ(oCounter.GetValue(), 8u);
  EXPECT_EQ(oCounter.GetMaximum(), 8u);
  oCounter.Report(true);  // report is off
  // 0x40 has no bit in common with the counter's 0x20, so the Report after it writes nothing.
  oCounter.SelectReport(0x40);
  oCounter.Report(true);
  oCounter.SelectReport(0x20);
  oCounter.Report(false);
  oCounter.Report(true);
  EXPECT_EQ(capture.Count("***Incrementing DiscoveryMsgReceived counter to 8***"), 1u);
  EXPECT_EQ(capture.Count("<DiscoveryMsgReceived counter value : 8>"), 1u);
  EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(Counters, ALongNameIsCut) {
  const std::string name(200, 'n');
  Counter oCounter(1, name.c_str());
  // One place of NAME_SIZE goes to the terminating zero, which leaves NAME_SIZE - 1 characters of
  // the name.
  EXPECT_EQ(std::string(oCounter.GetName()), name.substr(0, Counter::NAME_SIZE - 1));
}

TEST(Counters, ASampledCounterSamplesWhenItTracesAndTracesItsBounds) {
  TraceCapture capture;  // the default mask
  SampledCounter oCounter("Retransmission", 0x200000);
  oCounter.Add(2);
  oCounter.Increment();
  EXPECT_EQ(oCounter.GetCurrent(), 3u);
  EXPECT_EQ(oCounter.GetMaximum(), 3u);
  oCounter.Trace(0x100000);  // another level: sampled, not traced
  EXPECT_EQ(oCounter.GetSamplings(), 1u);
  EXPECT_TRUE(capture.Lines().empty());
  // The flags are compared with the counter's own level, not with the trace mask: the line appears
  // although the capture enables only level 1.
  oCounter.Trace(0x200000);
  EXPECT_EQ(oCounter.GetSamplings(), 2u);
  EXPECT_EQ(capture.Count("Counter Retransmission:  3.00, Mn=  0.00, Mx= 3.00"), 1u);
}

TEST(Counters, TheTransportCountersTraceAllUnderTheDefaultMask) {
  CounterManager oManager;
  TransportCounters oCounters;
  oCounters.Get(TransportCounters::PACKET_SENT)->Add(12);
  // Takes the one sample that the figures below rest on, so current, minimum, maximum and average
  // are all 12. It runs before the capture exists, which keeps anything it traces out of the
  // count.
  oManager.Refresh();
  TraceCapture capture;
  oCounters.TraceAll();
  EXPECT_EQ(capture.Count("Counter "), TransportCounters::NB_COUNTERS);
  EXPECT_EQ(capture.Count("Counter Packet Sent: 12.00, T=12.00, Mn= 12.00, Mx=12.00, A=12.00"), 1u);
}

TEST(Counters, TheDispatchQueuesDiscardsAreRegisteredWithTheManager) {
  // Declared before the queue, so that it is there when the queue's counter registers and still
  // there when the counter leaves.
  CounterManager oManager;
  oManager.EnableReports(0x100000);
  TraceCapture capture;
  {
    UDPDispatchQueue oQueue(8);
    oManager.Refresh();
    EXPECT_EQ(capture.Count("Counter Packets Discarded:  0.00"), 1u);
  }
  oManager.Refresh();  // unregistered with its queue
  EXPECT_EQ(capture.Count("Counter Packets Discarded"), 1u);
}

// Writes its calls into a log shared with the other counters, so that one string shows their
// order: the id for a sample, the flags in decimal for a trace. The log is held by reference and
// must outlive the counter.
struct FakeRateCounter : RateCounter {
  explicit FakeRateCounter(std::string& log, char id) : log(log), id(id) {}
  void Sample() override { log += id; }
  void Trace(std::uint32_t ulFlags) override { log += std::to_string(ulFlags); }
  std::string& log;
  char id;
};

TEST(Counters, TheManagerSamplesInRegistrationOrder) {
  std::string log;
  FakeRateCounter a(log, 'a'), b(log, 'b');
  CounterManager oManager;
  EXPECT_EQ(CounterManager::GetInstance(), &oManager);
  oManager.Register(&b);
  oManager.Register(&a);
  oManager.Register(&b);  // once only
  oManager.Refresh();
  // No digit yet: until reports are enabled, Refresh samples without tracing.
  EXPECT_EQ(log, "ba");
  oManager.EnableReports(4);
  oManager.Unregister(&b);
  oManager.Refresh();
  // The second Refresh adds "a4": b is gone, and a is sampled before it is traced with the flags
  // 4.
  EXPECT_EQ(log, "baa4");
}

}  // namespace
