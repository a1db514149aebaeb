// F11 in the middle of a race: the full screen switches at once, and the player's config.ini is
// written without the frame waiting for the disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "core/PlayerNotices.h"
#include "game/ConfigIni.h"
#include "game/MessageLoop.h"
#include "game/WindowedGame.h"
#include "os/Events.h"

namespace {

using gametest::WindowedGame;
using Clock = std::chrono::steady_clock;

// config.ini is written beside itself first; here that file is a pipe, whose writer waits until
// somebody reads it, as a write may wait on a slow or busy disk.
TEST_F(WindowedGame, F11WritesTheSettingsWithoutTheFrameWaitingForTheDisk) {
  const std::string config = (dir.Path() / "config.ini").string();
  gPlayerConfigIni = config;
  ASSERT_EQ(mkfifo((config + ".tmp").c_str(), 0600), 0);
  std::mutex mutex;
  std::condition_variable returned;
  bool done = false;
  std::string written;
  // The disk answers once F11 was handled, or after a few seconds when the handling waits for it.
  std::thread disk([&] {
    {
      std::unique_lock lock(mutex);
      returned.wait_for(lock, std::chrono::seconds(3), [&] { return done; });
    }
    {
      std::ifstream in(config + ".tmp");
      written.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The written file is flushed to disk: the pipe's flush wants a writer, and then fails. With
    // no reader left, this open waits for the flush's.
    const int fd = open((config + ".tmp").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) close(fd);
  });
  const auto before = Clock::now();
  WndProc({os::MessageKind::kToggleFullScreen, 0});
  const auto took = Clock::now() - before;
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  returned.notify_one();
  disk.join();
  FinishConfigIniWrites();
  EXPECT_LT(took, std::chrono::seconds(1)) << "F11 waited for the disk";
  EXPECT_NE(written.find("Display 1\n"), std::string::npos) << written;
  ASSERT_FALSE(PendingNotices().empty()) << "the failed write is told";
  EXPECT_NE(PendingNotices().back().find("the video settings could not be saved"), std::string::npos);
  while (!PendingNotices().empty()) DropOldestNotice();
  gPlayerConfigIni.clear();
}

}  // namespace
