// What the player is told: every failure on standard error, each line queued for the screen once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PlayerNotices.h"

namespace {

// The queue of notices outlives the calls that fill it, so the test empties it at the end. A line
// is compared with those still waiting, not with those already dropped.
TEST(PlayerNotices, EveryFailureIsSaidOnStandardErrorButALineWaitingForTheScreenIsNotQueuedAgain) {
  testing::internal::CaptureStderr();
  // Three equal calls print three lines but leave one entry in the queue.
  for (int i = 0; i < 3; ++i) TellPlayer("the options could not be saved: cannot write 'a'");
  TellPlayer("the profile could not be saved: cannot write 'b'");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "skyvolta3: the options could not be saved: cannot write 'a'\n"
            "skyvolta3: the options could not be saved: cannot write 'a'\n"
            "skyvolta3: the options could not be saved: cannot write 'a'\n"
            "skyvolta3: the profile could not be saved: cannot write 'b'\n");
  EXPECT_EQ(PendingNotices(), (std::vector<std::string>{"the options could not be saved: cannot write 'a'",
                                                        "the profile could not be saved: cannot write 'b'"}));
  // Takes out the first line, so its text is no longer waiting and may be queued again.
  DropOldestNotice();
  testing::internal::CaptureStderr();
  TellPlayer("the options could not be saved: cannot write 'a'");
  // Ends the capture and discards the text, since the output format was checked above.
  testing::internal::GetCapturedStderr();
  // The repeated line joins at the back, behind the one that was still waiting.
  EXPECT_EQ(PendingNotices(), (std::vector<std::string>{"the profile could not be saved: cannot write 'b'",
                                                        "the options could not be saved: cannot write 'a'"}))
      << "once shown and gone, the same failure is told again";
  while (!PendingNotices().empty()) DropOldestNotice();
}

}  // namespace
