#include "os/Events.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

int gObserved = 0;
void Observe(const SDL_Event&) { ++gObserved; }

class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(os::StartEvents());
    os::Message m{};
    while (os::PeekMessage(m)) {
    }
  }
  void TearDown() override {
    os::SetEventObserver(nullptr);
    os::StopEvents();
  }
};

TEST_F(Events, PostedMessagesComeBackInOrder) {
  gObserved = 0;
  os::SetEventObserver(Observe);
  os::PostFocusChange(false);
  os::PostFocusChange(true);
  os::PostWindowClose();
  os::PostQuitMessage(7);
  std::thread([] { os::PostWakeUp(); }).join();
  std::vector<os::MessageKind> kinds;
  os::Message m{};
  int code = -1;
  while (os::PeekMessage(m)) {
    kinds.push_back(m.kind);
    if (m.kind == os::MessageKind::kQuit) code = m.code;
  }
  EXPECT_EQ(kinds, (std::vector<os::MessageKind>{os::MessageKind::kFocusLost, os::MessageKind::kFocusGained,
                                                 os::MessageKind::kDestroyed, os::MessageKind::kQuit,
                                                 os::MessageKind::kWakeUp}));
  EXPECT_EQ(code, 7);
  EXPECT_EQ(gObserved, 5);
}

TEST_F(Events, WaitReturnsOnceAMessageIsPostedFromAnotherThread) {
  std::thread poster([] { os::PostWakeUp(); });
  os::WaitMessage();
  poster.join();
  // The video driver may queue events of its own meanwhile: the wake-up must be among them.
  os::Message m{};
  int wakeUps = 0;
  while (os::PeekMessage(m)) wakeUps += m.kind == os::MessageKind::kWakeUp;
  EXPECT_EQ(wakeUps, 1);
}

}  // namespace
