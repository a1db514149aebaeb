/*
 * Tests how the program starts and ends: what ReadConfigIni takes from config.ini, where
 * FindDataPaths looks for the archive and the videos, and what InitGame creates and ExitGame
 * deletes. The tested functions deliver their results in globals, so a test sets the globals it
 * checks to a known value first and puts changed settings back afterwards. File lookups are
 * relative to the current directory, which is why those tests move into a temporary one. The
 * StartAndExit tests write the game's settings before InitGame, since they decide which managers
 * come up.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/AppState.h"
#include "core/VideoSettings.h"
#include "game/ConfigIni.h"
#include "render/CosTable.h"
#include "core/DataPaths.h"
#include "game/GameFrame.h"
#include "game/GameMain.h"
#include "game/MessageLoop.h"
#include "game/Resources.h"
#include "game/ServiceHooks.h"
#include "render/TRenderEngine.h"
#include "frontend/TBackupPC.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "game/ProgramGlobals.h"
#include "game/WindowedGame.h"
#include "input/TInputPC.h"
#include "netgame/NetRaceHooks.h"
#include "os/DiscDrives.h"
#include "os/Events.h"
#include "physics/TPhyWorld.h"
#include "race/TEntityManager.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "script/TScriptManager.h"
#include "sfx/TSFX.h"
#include "sfx/TSFXManager.h"
#include "sound/TSoundManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

TEST(ReadConfigIni, KeysCommentsAndUnknownTokens) {
  struct Case {
    const char* content;  // null: no file
    int result;
    int device, mode;
    const char* unknown;  // the word the log names, or null when the file is read
  };
  // A missing file gives 0 and an empty one 1. In the row with Fullscreen the keys before the
  // unknown word keep their values, 0 and 5, although the result is 0. In the row with "two" the
  // reading ends at the word that is no number, without an error, so the 5 after it is not taken
  // either.
  const Case cases[] = {
      {nullptr, 0, -1, -1, nullptr},
      {"DeviceSelected 1\nVideoModeSelected 5\n", 1, 1, 5, nullptr},
      {"# DeviceSelected 3\nVideoModeSelected 2\n", 1, -1, 2, nullptr},
      {"DeviceSelected 0 VideoModeSelected 5 Fullscreen 1\n", 0, 0, 5, "Fullscreen"},
      {"DeviceSelected two VideoModeSelected 5\n", 1, -1, -1, nullptr},
      {"", 1, -1, -1, nullptr},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Written in upper case here and in lower case by the tests below; both spellings must be
    // found, also where file names are case-sensitive.
    if (c.content) dir.Write("CONFIG.INI", c.content);
    ScopedCurrentDir cd(dir.Path());
    // No file above holds -1, so a -1 after the call means the key was not stored.
    gDeviceSelected = gVideoModeSelected = -1;
    testsupport::LogCapture log;
    EXPECT_EQ(ReadConfigIni(), c.result) << (c.content ? c.content : "(none)");
    EXPECT_EQ(gDeviceSelected, c.device) << (c.content ? c.content : "(none)");
    EXPECT_EQ(gVideoModeSelected, c.mode) << (c.content ? c.content : "(none)");
    const std::string line = std::string("ERROR in ReadConfigIni(): unknown word '") + (c.unknown ? c.unknown : "") +
                             "' in config.ini, the default video mode is used";
    // Without an unknown word the bare function name is searched for and must be absent, so any
    // line naming ReadConfigIni fails the case. A missing file has to stay silent too.
    EXPECT_EQ(log.Contains(c.unknown ? line : "ReadConfigIni"), c.unknown != nullptr)
        << (c.content ? c.content : "(none)");
  }
  gDeviceSelected = gVideoModeSelected = 0;
}

// The player's own config.ini stands for the data folder's once it exists; until then the shipped
// one is read.
TEST(ReadConfigIni, ThePlayersOwnFileStandsForTheShippedOne) {
  struct Case {
    bool shipped, own;
    int mode;
  };
  // The shipped file holds mode 2 and the player's own 7, so the mode tells which one was read.
  // With neither, the mode stays at the -1 set before the call and the result is 0.
  const Case cases[] = {{true, false, 2}, {true, true, 7}, {false, true, 7}, {false, false, -1}};
  for (const Case& c : cases) {
    TempDir data, config;
    if (c.shipped) data.Write("config.ini", "VideoModeSelected 2\n");
    if (c.own) config.Write("skyvolta3/config.ini", "VideoModeSelected 7\n");
    ScopedCurrentDir cd(data.Path());
    // Set even when the file was not written, so the second path tested is a player's file that
    // does not exist yet.
    gPlayerConfigIni = (config.Path() / "skyvolta3/config.ini").string();
    gVideoModeSelected = -1;
    const int read = ReadConfigIni();
    // The path lies in this pass's temporary directory and must not reach a later read.
    gPlayerConfigIni.clear();
    EXPECT_EQ(read, c.mode != -1 ? 1 : 0) << c.shipped << c.own;
    EXPECT_EQ(gVideoModeSelected, c.mode) << c.shipped << c.own;
  }
  gVideoModeSelected = 0;
}

// The VIDEO screen's choices outlive the program in the player's own config.ini, every value in
// its range whatever a hand-edited file holds.
TEST(ReadConfigIni, VideoSettingsRoundTripThroughThePlayersFile) {
  TempDir data, config;
  // Mode 0 here against the 3 saved below: reading 3 back proves that the player's file was used.
  data.Write("config.ini", "DeviceSelected 0\nVideoModeSelected 0\n");
  ScopedCurrentDir cd(data.Path());
  // Nothing has created the skyvolta3 folder at this point, so WriteConfigIni has to make it.
  gPlayerConfigIni = (config.Path() / "skyvolta3/config.ini").string();
  gDeviceSelected = 0;
  gVideoModeSelected = 3;
  gVideoSettings.display = TVideoSettings::kExclusiveFullScreen;
  gVideoSettings.modeWidth = 1024;
  gVideoSettings.modeHeight = 768;
  gVideoSettings.windowWidth = 1500;
  gVideoSettings.windowHeight = 900;
  // The defaults are vsync 1, frame cap 0 and render scale 100, so the values chosen here differ
  // and a setting that was not saved shows up after the reset.
  gVideoSettings.vsync = 0;
  gVideoSettings.frameCap = 75;
  gRenderScale = 60;
  gVideoSettings.renderScaleChosen = 1;
  const TVideoSettings chosen = gVideoSettings;
  ASSERT_EQ(WriteConfigIni(), 1);
  EXPECT_FALSE(std::filesystem::exists(gPlayerConfigIni + ".tmp"));
  ResetVideoSettings();
  gVideoModeSelected = 0;
  ASSERT_EQ(ReadConfigIni(), 1);
  EXPECT_EQ(gVideoModeSelected, 3);
  // Compares whole structs, so a field that is not saved fails here once this test gives it a
  // value other than its default. gRenderScale lies outside the struct and needs its own check.
  EXPECT_EQ(std::memcmp(&gVideoSettings, &chosen, sizeof chosen), 0);
  EXPECT_EQ(gRenderScale, 60);

  struct Case {
    const char* content;
    int32_t display, vsync, frameCap, renderScale, windowWidth;
  };
  // Render scale is held to 50..100 and a positive frame cap to 20..500, so 30 becomes 50 and
  // 100000 becomes 500. A frame cap of 0 is kept, while Display 7, VSync 9 and a width of -4 end
  // as 0, 1 and 0.
  const Case cases[] = {
      {"RenderScale 30\nFrameCap 5\nDisplay 7\n", 0, 1, 20, 50, 0},
      {"RenderScale 250\nFrameCap 100000\nVSync 9\nDisplay 1\n", 1, 1, 500, 100, 0},
      {"FrameCap 0\nVSync 0\nWindowWidth -4\nWindowHeight 600\n", 0, 0, 0, 100, 0},
      {"FrameCap -7\n", 0, 1, TVideoSettings::kFrameCapOff, 100, 0},  // no cap at all
      // An unknown word voids the file: its settings are the defaults, not what came before it.
      {"RenderScale 70\nVSync 0\nFullscreen 1\n", 0, 1, 0, 100, 0},
  };
  for (const Case& c : cases) {
    config.Write("skyvolta3/config.ini", c.content);
    // Nothing is reset between cases, so the read itself must begin from the defaults: the first
    // case has no VSync and expects 1, although the round trip left 0.
    ReadConfigIni();
    EXPECT_EQ(gVideoSettings.display, c.display) << c.content;
    EXPECT_EQ(gVideoSettings.vsync, c.vsync) << c.content;
    EXPECT_EQ(gVideoSettings.frameCap, c.frameCap) << c.content;
    EXPECT_EQ(gRenderScale, c.renderScale) << c.content;
    EXPECT_EQ(gVideoSettings.windowWidth, c.windowWidth) << c.content;
  }
  gPlayerConfigIni.clear();
  ResetVideoSettings();
  gVideoModeSelected = 0;
}

class DataPaths : public ::testing::Test {
 protected:
  // FindDataPaths writes into these global buffers, so the default paths and the disc roots are
  // restored for the tests that follow.
  void TearDown() override {
    os::SetDiscRoots(std::nullopt);
    std::strcpy(gDataArchivePath, "BIGFILES\\DATA.BFZ");
    std::strcpy(gVideoPath, "VIDEOS\\");
  }
  TempDir local, disc, other;
  // Declared after local because it needs that path, and therefore destroyed before it.
  ScopedCurrentDir cd{local.Path()};
  std::string DiscRoot() const { return disc.Path().string() + "/"; }
};

TEST_F(DataPaths, LocalVideosKeepEverythingLocal) {
  // No archive is local here, yet the disc that has one is ignored: a local video is enough to
  // keep both paths.
  local.Write("Videos/Sequence01.wmv", "v");
  disc.Write("BIGFILES/DATA.BFZ", "a");
  os::SetDiscRoots(std::vector<std::string>{DiscRoot()});
  FindDataPaths();
  EXPECT_STREQ(gDataArchivePath, "BIGFILES\\DATA.BFZ");
  EXPECT_STREQ(gVideoPath, "VIDEOS\\");
}

TEST_F(DataPaths, WithALocalArchiveOnlyTheVideosMoveToTheDisc) {
  local.Write("BIGFILES/DATA.BFZ", "local");
  disc.Write("BIGFILES/DATA.BFZ", "disc");
  // The first root holds no archive and must be passed over. The archive is what identifies the
  // disc; it needs no video files on it.
  os::SetDiscRoots(std::vector<std::string>{other.Path().string() + "/", DiscRoot()});
  testsupport::LogCapture log;
  FindDataPaths();
  EXPECT_STREQ(gDataArchivePath, "BIGFILES\\DATA.BFZ");
  EXPECT_EQ(std::string(gVideoPath), DiscRoot() + "VIDEOS\\");
  EXPECT_TRUE(log.Contains("CDRom found on " + DiscRoot()));
}

TEST_F(DataPaths, WithoutALocalArchiveTheDiscServesIt) {
  disc.Write("BIGFILES/DATA.BFZ", "disc");
  os::SetDiscRoots(std::vector<std::string>{DiscRoot()});
  FindDataPaths();
  EXPECT_EQ(std::string(gDataArchivePath), DiscRoot() + "BIGFILES\\DATA.BFZ");
  EXPECT_EQ(std::string(gVideoPath), DiscRoot() + "VIDEOS\\");

  // The call above left the disc's paths in the buffers, so the second half starts again from the
  // defaults.
  std::strcpy(gDataArchivePath, "BIGFILES\\DATA.BFZ");
  std::strcpy(gVideoPath, "VIDEOS\\");
  os::SetDiscRoots(std::vector<std::string>{other.Path().string() + "/"});  // a disc of something else
  FindDataPaths();
  EXPECT_STREQ(gDataArchivePath, "BIGFILES\\DATA.BFZ");
  EXPECT_STREQ(gVideoPath, "VIDEOS\\");
}

TEST(Resources, StringsOfTheWindow) {
  char text[101];
  EXPECT_EQ(LoadStringResource(IDS_APP_TITLE, text, sizeof text), 10);
  EXPECT_STREQ(text, "Skyvolta 3");
  // The result counts characters without the closing zero, so a buffer of 4 yields the 3 of "SKY".
  EXPECT_EQ(LoadStringResource(IDC_SKYVOLTA3, text, 4), 3);
  EXPECT_STREQ(text, "SKY");
  EXPECT_EQ(LoadStringResource(1, text, sizeof text), 0);
}

// The game with its window, the mixer writing to a wave file.
class StartAndExit : public gametest::WindowedGame {};

TEST_F(StartAndExit, WithASoundDeviceEveryManagerStartsAndExitInTheMenusLeavesEveryGlobalNull) {
  WriteData("StartInterface 1\nNoVideo 1\nNoVoice 1\n");
  // Cleared so that the 1 expected below, the cosine of 0, can only come from this InitGame.
  gCosTable[0] = 0;
  ASSERT_EQ(InitGame(), 1);
  ASSERT_NE(gTSoundManager, nullptr);
  EXPECT_EQ(gTSoundManager->IsOpened(), 1);
  EXPECT_EQ(gTSoundManager->voicesOff, 1);
  EXPECT_NE(gTBackup, nullptr);
  EXPECT_NE(gTSFXManager, nullptr);
  EXPECT_NE(gTText, nullptr);
  EXPECT_FLOAT_EQ(gCosTable[0], 1.0f);
  GameFrame();
  ASSERT_EQ(gGameState, 1);

  testsupport::LogCapture log;
  WndProc({os::MessageKind::kDestroyed, 0});
  gametest::ExpectEveryGlobalNull();
  EXPECT_TRUE(log.Contains("Fin d'exectution du jeu normal"));
  // Focus changes after the end find nothing to pause, and a second end deletes nothing twice.
  WndProc({os::MessageKind::kFocusLost, 0});
  EXPECT_EQ(gPaused, 1);
  WndProc({os::MessageKind::kFocusGained, 0});
  EXPECT_EQ(gPaused, 0);
  ExitGame();
  gametest::ExpectEveryGlobalNull();
}

TEST_F(StartAndExit, WithSoundSwitchedOffTheGameStartsSilent) {
  WriteData("StartInterface 1\nNoSound 1\n");
  ASSERT_EQ(InitGame(), 1);
  EXPECT_EQ(gTSoundManager, nullptr);
  EXPECT_NE(gTBackup, nullptr);
  EXPECT_NE(gTSFXManager, nullptr);
  EXPECT_NE(gTText, nullptr);
  // A frame must run with gTSoundManager null and still reach the menus.
  GameFrame();
  EXPECT_EQ(gGameState, 1);
}

// Every layer below the game world reaches up through hooks the start-up installs; one left unset
// is named in the debug log rather than doing nothing.
TEST_F(StartAndExit, StartUpInstallsEveryHookAndNamesOneLeftUnset) {
  WriteData("StartInterface 1\nNoSound 1\n");
  // Captures from before InitGame, so that a hook reported during start-up is seen.
  testsupport::LogCapture log;
  ASSERT_EQ(InitGame(), 1);
  EXPECT_FALSE(log.Contains("is not installed"));
  EXPECT_EQ(CheckServiceHooks(), 0);
  // The network race's start and end reach the input manager's text entry and chat.
  ASSERT_NE(gTInput, nullptr);
  // Gives both hooks something to undo; otherwise hooks that do nothing would pass the checks
  // below.
  gTInput->AddChatLine("hello", 1);
  gTInput->textGrab = true;
  gNetRaceHooks.stopTextGrab();
  gNetRaceHooks.resetChat();
  EXPECT_FALSE(gTInput->textGrab);
  EXPECT_EQ(gTInput->GetLastChatLine(), -1);

  // The hook table is global and outlives the test, so the removed entry is put back at the end.
  const auto kept = gNetRaceHooks.resetChat;
  gNetRaceHooks.resetChat = nullptr;
  EXPECT_EQ(CheckServiceHooks(), 1);
  EXPECT_TRUE(log.Contains("ERROR in InitGame(): The hook 'gNetRaceHooks.resetChat' is not installed !"));
  gNetRaceHooks.resetChat = kept;
}

// An effect that notes, as it goes, which race objects still exist.
struct TeardownProbe : TSFX {
  explicit TeardownProbe(std::string* seen) : TSFX("probe"), seen(seen) {}
  // The words come in this fixed order, whatever order the objects are deleted in; only their
  // presence tells what still existed.
  ~TeardownProbe() override {
    *seen = std::string(gTInterfaceGame ? "display " : "") + (gTEntityManager ? "entities " : "") +
            (gTrack ? "track " : "") + (gTPhyWorld ? "physics " : "") + (gTGameMode ? "mode" : "");
  }
  // Written by the destructor, so the string must outlive the effect.
  std::string* seen;
};

TEST_F(StartAndExit, ExitInARaceTearsTheRaceDownFirst) {
  WriteData("NoSound 1\n");
  ASSERT_EQ(InitGame(), 1);
  gTrack = new TTrack;
  gTEntityManager = new TEntityManager;
  gTInterfaceGame = new TInterfaceGame;
  gTGameMode = new TGameMode(2);
  // Tells an effect that was never deleted from one deleted after everything else, which would
  // leave the text empty.
  std::string seen = "not deleted";
  ASSERT_EQ(gTSFXManager->Add(new TeardownProbe(&seen)), 1);
  ExitGame();
  // The effects go after the in-game display and before the entities, the track, the world and
  // the managers.
  EXPECT_EQ(seen, "entities track physics mode");
  gametest::ExpectEveryGlobalNull();
}

// A save object whose storage answers Init with a chosen result.
class ProbeBackup : public TBackupPC {
 public:
  ProbeBackup(int result, bool* deleted) : result(result), deleted(deleted) {}
  ~ProbeBackup() override { *deleted = true; }
  int Init() override { return result; }

 private:
  int result;
  bool* deleted;
};

TEST(TakeSaveObject, OnlyAFailedInitDropsTheSaveObject) {
  for (const int result : {-1, 0, 1}) {
    bool deleted = false;
    auto* backup = new ProbeBackup(result, &deleted);
    TakeSaveObject(backup);
    // Only -1 counts as a failure; 0 keeps the object just as 1 does.
    EXPECT_EQ(deleted, result == -1) << result;
    EXPECT_EQ(gTBackup, result == -1 ? nullptr : backup) << result;
    // Runs the probe's destructor while the flag it writes is still in scope; after -1 the pointer
    // is null and the delete does nothing.
    delete gTBackup;
    gTBackup = nullptr;
  }
}

}  // namespace
