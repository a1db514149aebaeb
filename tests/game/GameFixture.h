#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/AppState.h"
#include "core/FileInterface.h"
#include "core/FrameTime.h"
#include "game/GameFrame.h"
#include "game/GameMain.h"
#include "core/TBfzFileSystem.h"
#include "bfzpack/BfzWriter.h"
#include "frontend/video/VideoPlayback.h"
#include "game/ProgramGlobals.h"
#include "gfx/FileFunctions.h"
#include "os/Events.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace gametest {

// A data root with the archives the game reads, and the game's globals as at program start.
class Game : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(os::StartEvents());
    ResetProgramStart();
  }
  void TearDown() override {
    ExitGame();
    os::Message m{};
    while (os::PeekMessage(m)) {
    }
    os::StopEvents();
    gfx::ResetFileFunctions();
    gFileInterface = gfx::GetFileFunctions();
    delete gBfzFileSystem;
    gBfzFileSystem = nullptr;
  }
  // The main archive with Game.ini and the other files given as {game path, content}.
  void WriteData(const std::string& gameIni, const std::vector<std::pair<std::string, std::string>>& files = {}) {
    bfz::BfzWriter data;
    data.Add("Game.ini", gameIni);
    for (const auto& [path, content] : files) data.Add(path, content);
    data.Write(dir.Path() / "BIGFILES/DATA.BFZ");
  }

  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd{dir.Path()};
  testsupport::FakeClock clock{1000};
};

}  // namespace gametest
