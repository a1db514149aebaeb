/*
 * Checks that an installed log sink receives the lines of several threads running at once.
 */
#include "os/DebugLogSink.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/LogCapture.h"

namespace {

TEST(DebugLogSink, InstalledSinkReceivesLinesFromAnyThread) {
  testsupport::LogCapture log;
  EXPECT_TRUE(os::DebugLogEnabled());
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([] {
      for (int k = 0; k < 50; ++k) os::EmitDebugLog("line");
    });
  // Joined before counting, so that all 4 x 50 lines have been emitted.
  for (auto& t : threads) t.join();
  EXPECT_EQ(log.Lines().size(), 200u);
}

}  // namespace
