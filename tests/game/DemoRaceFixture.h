#pragma once
// The demo's Arcade race on the null back end at a fake clock: the demo's own scripts (every one the
// game loads for the race: the global ones, the mode's and the track's), pod properties and
// behaviour files, the countdown texts and the demo track. An error in one of its scripts fails the
// test, where the game only logs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "audio/Device.h"
#include "gfx/Engine.h"
#include "input/TInputPC.h"
#include "game/DemoGenerated.h"
#include "game/GameFixture.h"
#include "game/ScriptFileErrors.h"
#include "physics/TPhyObject.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "render/NullEngineFixture.h"
#include "render/TRenderEngine.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace gametest {

inline std::string DemoFile(const std::string& relative) {
  std::ifstream in(std::string(SV_DEMO_DATA) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The render engine on the null graphics device, and the demo's generated track in the folder.
inline void StartNullEngineWithDemoData(const std::string& folder,
                                        gfx::DeviceFactory factory = gfx::null::CreateNullDevice) {
  gfx::SetDeviceFactory(factory);
  ASSERT_EQ(CreateRenderEngine(), 1);
  ASSERT_EQ(gTRenderEngine->Open(nullptr), 1);
  ASSERT_EQ(gTRenderEngine->Start(), 1);
  ASSERT_TRUE(CopyDemoGenerated(folder));
}

class DemoRace : public Game {
 protected:
  void TearDown() override {
    Game::TearDown();
    delete gTGameMode;
    gTGameMode = nullptr;
    for (const std::string& error : scriptErrors.Lines()) ADD_FAILURE() << error;
  }

  // extra: more files, or other contents for the files above; gameIni: more Game.ini lines.
  void StartDemoRace(const std::vector<std::pair<std::string, std::string>>& extra = {},
                     const std::string& gameIni = "") {
    std::vector<std::pair<std::string, std::string>> files = {
        {"TEXTES\\Textes.txt", "400\tONE\n401\tTWO\n402\tTHREE\n403\tGO\n"},
        {"CIRCUITS\\Demo\\Track.ini", "HauteurStart 1.0\n"},
    };
    for (const char* file : {"SCRIPTS/Global.lua", "SCRIPTS/Arcade.lua", "CIRCUITS/GlobalTracks.lua",
                             "CIRCUITS/Demo/Demolua.lua", "PODS/Pod.ini", "IA/script.txt", "IA/IA_Neutre.txt",
                             "IA/Moden.txt"}) {
      std::string path = file;
      std::replace(path.begin(), path.end(), '/', '\\');
      files.emplace_back(path, DemoFile(file));
    }
    // An extra file of a path above takes its place.
    for (const auto& file : extra) {
      auto same = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == file.first; });
      if (same != files.end())
        same->second = file.second;
      else
        files.push_back(file);
    }
    // Without the clip that the demo plays before its race.
    WriteData("CompteARebourd 1\nDisplayInfo 0\nNoVideo 1\n" + gameIni, files);
    StartNullEngineWithDemoData(dir.Path().string(), deviceFactory);
    if (HasFatalFailure()) return;
    AddFilesFromDemoData();
    ASSERT_EQ(InitGame(), 1);
    GameFrame();  // the Arcade mode records its competitors
    GameFrame();  // the race start makes them
    ASSERT_NE(gTrack, nullptr);
    ASSERT_NE(gTEntityManager, nullptr);
  }

  // Files made from the demo's generated ones (a model copied under another name) once they are in
  // the folder, before the game starts.
  virtual void AddFilesFromDemoData() {}

  // The game's clock moves on, and a sound device that renders on demand plays as long.
  void Advance(int ms) {
    clock.Advance(ms);
    soundsEnded += audio::RenderDevices(ms);
  }

  // Runs the countdown to its "go".
  void Go() {
    Advance(3600);
    GameFrame();
  }

  void Frames(int n, int ms = 20) {
    for (int i = 0; i < n; ++i) {
      Advance(ms);
      GameFrame();
    }
  }

  // One frame with the control held; it is let go afterwards.
  void FrameWith(int32_t control) {
    gTInput->controls[control].primary.reset();
    gTInput->controls[control].secondary.reset();
    gTInput->controls[control].value = 255;
    Frames(1);
    gTInput->controls[control].value = 0;
  }

  // The first errors of the game's scripts (one failing every frame says so once a frame).
  testsupport::LogCapture scriptErrors{IsScriptFileError, 10};
  // The back end the race draws on: the null one, or one that watches it.
  gfx::DeviceFactory deviceFactory = gfx::null::CreateNullDevice;
  // The sounds that played to their end on a device that renders on demand.
  uint32_t soundsEnded = 0;

  static gfx::V3d Position(const TEntity* pod) {
    gfx::V3d at;
    pod->phyObject->GetPosition(&at);
    return at;
  }
};

}  // namespace gametest
