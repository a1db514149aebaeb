// The demo's menus played as a player plays them: keys, typed text and the mouse given to the game
// through the window's events, what the screens print and what the saves hold checked.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/PlayerNotices.h"
#include "frontend/TBackupPC.h"
#include "frontend/TInterfaceMenu.h"
#include "game/ConfigIni.h"
#include "game/DemoGame.h"
#include "game/DemoRaceFixture.h"
#include "game/ScriptEval.h"
#include "input/InputEvents.h"
#include "os/Events.h"
#include "os/Path.h"
#include "os/Window.h"
#include "gfx/Font2d.h"
#include "support/TypedText.h"

namespace gametest {
namespace {

class DemoMenus : public Game {
 protected:
  // The demo's own data and menus on the null graphics device, without its clips, in a window of
  // SDL's offscreen driver so that the game has a keyboard and a mouse.
  void SetUp() override {
    Game::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    os::SetEventObserver(input::ProcessEvent);
    window = os::Window::Create("skyvolta3", 640, 480);
    ASSERT_NE(window, nullptr);
    gHWnd = window.get();
    ASSERT_TRUE(PackStage(SV_DEMO_DATA, dir.Path(), "StartInterface 1\nNoVideo 1\nDisplayInfo 0\n"));
    StartNullEngineWithDemoData(dir.Path().string());
    if (HasFatalFailure()) return;
    ASSERT_EQ(InitGame(), 1);
    Frames(3);
    // What the screens print, frame by frame.
    RunLua("Printed = {}\n"
           "local print = PrintStringAt\n"
           "PrintStringAt = function(x, y, text, ...) Printed[#Printed + 1] = text return print(x, y, text, ...) end");
    ASSERT_EQ(Screen(), "menu_intro");
  }
  void TearDown() override {
    Game::TearDown();
    gHWnd = nullptr;
    window.reset();
    os::SetEventObserver(nullptr);
    gQuitRequested = 0;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      for (os::Message message{}; os::PeekMessage(message);) {
      }
      if (gTScriptManager) RunLua("Printed = {}");
      clock.Advance(20);
      GameFrame();
    }
  }
  static void Push(const SDL_Event& e) {
    SDL_Event copy = e;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
  }
  // A key down for two frames, then up for three.
  void Tap(SDL_Scancode key) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = key;
    Push(e);
    Frames(2);
    e.type = SDL_KEYUP;
    Push(e);
    Frames(3);
  }
  // Text as the system gives it for the keys typed with the keyboard's layout (UTF-8).
  void Type(const char* utf8) {
    Push(testsupport::TypedTextEvent(utf8));
    Frames(2);
  }
  // The pointer moved to (x, y) of the window, then, when asked, a click of the left button, as
  // quick as a tool's: down and up before the next frame.
  void Mouse(int x, int y, bool click) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
    Frames(2);
    if (!click) return;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    Push(e);
    e.type = SDL_MOUSEBUTTONUP;
    Push(e);
    Frames(3);
  }

  // What the game has to tell the player has its time on screen, and goes.
  void ShowEveryNotice() {
    for (int i = 0; i < 4 && !PendingNotices().empty(); ++i) {
      clock.Advance(8000);
      Frames(1);
    }
    ASSERT_TRUE(PendingNotices().empty());
  }
  static std::string Screen() { return gTInterfaceMenu ? gTInterfaceMenu->currentInterface : ""; }
  // The texts the screen printed in the last frame, in order.
  static std::vector<std::string> Shown() {
    std::vector<std::string> shown;
    const int count = static_cast<int>(EvalNumber("#Printed"));
    for (int i = 1; i <= count; ++i) shown.push_back(EvalText("Printed[" + std::to_string(i) + "]"));
    return shown;
  }
  static bool Shows(const std::string& text) {
    for (const std::string& shown : Shown())
      if (shown == text) return true;
    return false;
  }
  // The names on the saved profiles' lines of the profile screen, top down.
  static std::vector<std::string> ProfileLines() {
    std::vector<std::string> lines;
    for (const std::string& shown : Shown()) {
      const size_t pods = shown.find("  (");
      if (pods != std::string::npos && shown.find("pods)") != std::string::npos) lines.push_back(shown.substr(2, pods - 2));
    }
    return lines;
  }
  // A profile made by keys and typed text from the main menu; the screen that follows is left
  // with Escape.
  void MakeProfile(const char* utf8Name) {
    for (int i = 0; i < 2; ++i) Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_RETURN);  // PROFILE
    ASSERT_EQ(Screen(), "menu_profile");
    Tap(SDL_SCANCODE_UP);
    Tap(SDL_SCANCODE_UP);
    Tap(SDL_SCANCODE_UP);
    Tap(SDL_SCANCODE_RETURN);  // NEW PROFILE: the name is typed
    Type(utf8Name);
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_EQ(Screen(), "menu_track");
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(Screen(), "menu_intro");
  }
  static std::string SavedName(const std::string& save) {
    TBackupPC backup;
    if (backup.LoadPlayerSave(save.c_str()) != 1) return "(no save " + save + ")";
    return backup.playerInfo.playerName;
  }
  static bool Saved(const std::string& save) { return TBackupPC().LoadPlayerSave(save.c_str()) == 1; }

  std::unique_ptr<os::Window> window;
};

TEST_F(DemoMenus, EscapeWalksBackToTheMainMenuWhichAsksBeforeQuitting) {
  const struct {
    const char* screen;
    std::vector<const char*> back;  // the screens each Escape shows
  } walks[] = {
      {"menu_profile", {"menu_intro"}},
      {"menu_options", {"menu_intro"}},
      {"menu_controls", {"menu_options", "menu_intro"}},
      {"menu_track", {"menu_intro"}},
      {"menu_results", {"menu_intro"}},
      {"Menu_MultiHost", {"Menu_Multi", "menu_intro"}},
      {"Menu_MultiJoin", {"Menu_Multi", "menu_intro"}},
  };
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk.screen);
    RunLua(std::string("LoadInterface('") + walk.screen + "')");
    Frames(3);
    ASSERT_EQ(Screen(), walk.screen);
    for (const char* back : walk.back) {
      Tap(SDL_SCANCODE_ESCAPE);
      EXPECT_EQ(Screen(), back);
    }
  }

  // On the main menu Escape asks; NO, or Escape again, stays.
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(Shows("QUIT THE GAME?"));
  EXPECT_TRUE(Shows("> NO"));
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(Shows("QUIT THE GAME?"));
  EXPECT_TRUE(Shows("> PLAY"));
  Tap(SDL_SCANCODE_ESCAPE);
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(Shows("QUIT THE GAME?"));
  EXPECT_EQ(gQuitRequested, 0);
  EXPECT_TRUE(Shows("> PLAY")) << "the answer does not act on the menu";
  Tap(SDL_SCANCODE_ESCAPE);
  Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(gQuitRequested, 1);
}

TEST_F(DemoMenus, AProfileTakesTheTypedNameAndTheListKeepsTheOrderTheyWereMadeIn) {
  MakeProfile("Zo\xC3\xA9");  // "Zoé", a letter outside ASCII
  EXPECT_EQ(SavedName("1"), "Zo\xE9") << "kept as the game's 8-bit text";
  for (int i = 0; i < 9; ++i) MakeProfile(("P" + std::to_string(i + 2)).c_str());
  MakeProfile("  ");
  EXPECT_EQ(SavedName("10"), "P10");
  EXPECT_EQ(SavedName("11"), "PILOT 11") << "no name typed, the number names it";

  for (int i = 0; i < 2; ++i) Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_RETURN);
  ASSERT_EQ(Screen(), "menu_profile");
  std::vector<std::string> expected = {"Zo\xE9"};
  for (int i = 2; i <= 10; ++i) expected.push_back("P" + std::to_string(i));
  expected.push_back("PILOT 11");
  EXPECT_EQ(ProfileLines(), expected);

  // Escape while typing drops the name: no profile is made.
  Tap(SDL_SCANCODE_RETURN);
  Type("Gone");
  EXPECT_TRUE(Shows("> NAME: Gone_"));
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(Screen(), "menu_profile") << "the Escape that ends the typing goes back nowhere";
  EXPECT_FALSE(Saved("12"));
}

TEST_F(DemoMenus, DeletingAProfileAsksAndOnlyYesDeletes) {
  MakeProfile("Keep");
  MakeProfile("Drop");
  for (int i = 0; i < 2; ++i) Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_RETURN);
  Tap(SDL_SCANCODE_UP);
  Tap(SDL_SCANCODE_UP);
  Tap(SDL_SCANCODE_UP);
  Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_DOWN);  // "Drop"
  const std::vector<std::string> both = ProfileLines();
  ASSERT_EQ(both.size(), 2u);
  // Escape and NO answer no, and Tab on a line that is no profile asks nothing.
  for (SDL_Scancode answer : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_RETURN}) {
    Tap(SDL_SCANCODE_TAB);
    EXPECT_TRUE(Shows("DELETE Drop?"));
    Tap(answer);
    EXPECT_EQ(Screen(), "menu_profile");
    EXPECT_EQ(ProfileLines(), both);
    EXPECT_TRUE(Saved("2"));
  }
  Tap(SDL_SCANCODE_TAB);
  Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_RETURN);  // YES
  EXPECT_FALSE(Saved("2"));
  EXPECT_TRUE(Saved("1"));
  EXPECT_EQ(ProfileLines(), std::vector<std::string>{both[0]});
  Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_TAB);  // BACK
  EXPECT_FALSE(Shows("DELETE BACK?"));
  EXPECT_TRUE(Saved("1"));
}

TEST_F(DemoMenus, AnOptionChangedAndLeftWithEscapeIsKept) {
  for (int i = 0; i < 3; ++i) Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_RETURN);
  ASSERT_EQ(Screen(), "menu_options");
  const int before = static_cast<int>(EvalNumber("GetVolumeSon()"));
  Tap(SDL_SCANCODE_LEFT);
  const std::string changed = "SOUND VOLUME  " + std::to_string(before - 10);
  Frames(1);
  EXPECT_TRUE(Shows("> " + changed));
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(Screen(), "menu_intro");
  TBackupPC saved;
  ASSERT_EQ(saved.ReadGameSave(), 1);
  EXPECT_EQ(saved.soundVolume, before - 10);
}

TEST_F(DemoMenus, TheMousePointsAtALineAndAClickActsOnIt) {
  // The main menu's title is at (220, 380) of the 640 x 480 layout, each line 24 below the last
  // from 30 under it; the window is as large as the layout, its y from the top.
  const int optionsY = 480 - (380 - 30 - 24 * 4) - 8;
  Mouse(300, optionsY, false);
  EXPECT_TRUE(Shows("> OPTIONS"));
  Mouse(300, optionsY - 24, false);
  EXPECT_TRUE(Shows("> PROFILE"));
  Mouse(300, optionsY, true);
  EXPECT_EQ(Screen(), "menu_options");
  Mouse(10, 10, true);
  EXPECT_EQ(Screen(), "menu_options") << "a click beside the lines does nothing";
}

// The bytes of a file on disk; empty when there is none.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A data home that takes no new file: a folder stands where each file is written before it
// replaces the old one, which stops a write whoever runs the test, root included.
TEST_F(DemoMenus, ASaveThatCannotBeWrittenIsSaidOnScreenAndOnStandardErrorAndTheGameGoesOn) {
  MakeProfile("Keep");
  const std::filesystem::path save = os::ResolvePath("SAVE\\1.sav"), game = os::ResolvePath("SAVE\\game.dat");
  const std::filesystem::path config = dir.Path() / "home" / "config.ini";
  std::filesystem::create_directories(config.parent_path());
  std::ofstream(config) << "VSync 1\n";
  gPlayerConfigIni = config.string();
  const std::vector<std::filesystem::path> kept = {save, game, config};
  std::vector<std::string> keptBytes;
  for (const auto& file : kept) keptBytes.push_back(FileBytes(file));
  ASSERT_FALSE(keptBytes[0].empty());
  ASSERT_FALSE(keptBytes[1].empty());
  const std::filesystem::path newSave = save.parent_path() / "2.sav";
  for (const auto& file : {newSave, game, config}) std::filesystem::create_directory(file.string() + ".tmp");
  // The texts the picture draws, frame by frame.
  static std::vector<std::string> drawn;
  gfx::Font2dSetDrawnTextWatch([](std::string_view text, gfx::V2d, float) { drawn.emplace_back(text); });

  const struct {
    const char* what;
    std::function<void()> walk;  // from the main menu to the screen after the failed save
    const char* screen;
    std::filesystem::path file;
    const char* told;
  } cases[] = {
      {"a new profile",
       [&] {
         for (int i = 0; i < 2; ++i) Tap(SDL_SCANCODE_DOWN);
         Tap(SDL_SCANCODE_RETURN);
         for (int i = 0; i < 3; ++i) Tap(SDL_SCANCODE_UP);
         Tap(SDL_SCANCODE_RETURN);
         Type("Lost");
         Tap(SDL_SCANCODE_RETURN);
       },
       "menu_track", newSave, "the profile could not be saved"},
      {"an option",
       [&] {
         for (int i = 0; i < 3; ++i) Tap(SDL_SCANCODE_DOWN);
         Tap(SDL_SCANCODE_RETURN);
         Tap(SDL_SCANCODE_LEFT);
       },
       "menu_options", game, "the options and best times could not be saved"},
      {"a video setting",
       [&] {
         for (int i = 0; i < 3; ++i) Tap(SDL_SCANCODE_DOWN);
         Tap(SDL_SCANCODE_RETURN);
         for (int i = 0; i < 3; ++i) Tap(SDL_SCANCODE_DOWN);
         Tap(SDL_SCANCODE_RETURN);  // VIDEO
         Tap(SDL_SCANCODE_DOWN);
         Tap(SDL_SCANCODE_RIGHT);  // VSYNC
       },
       "menu_video", config, "the video settings could not be saved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShowEveryNotice();
    testing::internal::CaptureStderr();
    c.walk();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Screen(), c.screen) << "the game goes on";
    const std::string line = std::string(c.told) + ": cannot write '" + c.file.string() + "'";
    EXPECT_NE(said.find("skyvolta3: " + line), std::string::npos) << said;
    // On the screen in its turn: a line told before it stands there first for its few seconds. A
    // notice wider than the screen is drawn in several lines, broken at blanks.
    const auto withoutBlanks = [](std::string text) {
      std::erase(text, ' ');
      return text;
    };
    bool shown = false;
    for (int i = 0; i < 3 && !shown; ++i) {
      if (i > 0) clock.Advance(8000);
      drawn.clear();
      Frames(1);
      std::string picture;
      for (const std::string& text : drawn) picture += text;
      shown = withoutBlanks(picture).find(withoutBlanks(line)) != std::string::npos;
    }
    EXPECT_TRUE(shown) << "on the screen";
    for (int i = 0; i < 3 && Screen() != "menu_intro"; ++i) Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(Screen(), "menu_intro");
  }
  gfx::Font2dSetDrawnTextWatch({});
  gPlayerConfigIni.clear();
  for (const auto& file : {newSave, game, config}) std::filesystem::remove(file.string() + ".tmp");
  ShowEveryNotice();
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(FileBytes(kept[i]), keptBytes[i]) << kept[i] << " stays whole";
  EXPECT_FALSE(std::filesystem::exists(newSave));
  EXPECT_EQ(SavedName("1"), "Keep");
}

}  // namespace
}  // namespace gametest
