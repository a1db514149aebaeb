// The demo's menus played as a player plays them: keys, typed text and the mouse given to the game
// through the window's events, what the screens print and what the saves hold checked.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/PlayerNotices.h"
#include "frontend/TBackupPC.h"
#include "frontend/TInterfaceMenu.h"
#include "game/ConfigIni.h"
#include "game/DemoGame.h"
#include "game/DemoRaceFixture.h"
#include "game/MenuScreen.h"
#include "game/ScriptEval.h"
#include "input/InputEvents.h"
#include "os/Events.h"
#include "os/Path.h"
#include "os/Window.h"
#include "render/TRenderEngine.h"
#include "race/TTrack.h"
#include "sfx/TCamera.h"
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
    Start();
  }
  void Start() {
    ASSERT_EQ(InitGame(), 1);
    Frames(3);
    ASSERT_EQ(Screen(), "menu_intro");
  }
  // The game ended and started again, as a player quits and comes back: only the files stay.
  void Restart() {
    ExitGame();
    gfx::ResetFileFunctions();
    gFileInterface = gfx::GetFileFunctions();
    delete gBfzFileSystem;
    gBfzFileSystem = nullptr;
    ResetProgramStart();
    StartNullEngineWithDemoData(dir.Path().string());
    if (HasFatalFailure()) return;
    Start();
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
      // What the screens print, frame by frame, and where; in each interpreter, as a race's end
      // opens a new one.
      if (gTScriptManager)
        RunLua("Printed = {} PrintedY = {}\n"
               "if not PrintHooked then\n"
               "  PrintHooked = true\n"
               "  local print = PrintStringAt\n"
               "  PrintStringAt = function(x, y, text, ...)\n"
               "    Printed[#Printed + 1] = text\n"
               "    PrintedY[#Printed] = y\n"
               "    return print(x, y, text, ...)\n"
               "  end\n"
               "end");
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
  // The height the text was printed at in the last frame (the virtual 480-line screen, y up), or
  // nothing when it was not printed.
  static std::optional<float> ShownAt(const std::string& text) {
    const std::vector<std::string> shown = Shown();
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i] == text) return EvalNumber("PrintedY[" + std::to_string(i + 1) + "]");
    return std::nullopt;
  }
  // The menu lines on screen now, top down, without their cursor mark.
  static std::vector<std::string> ShownLines() {
    std::vector<std::string> lines;
    for (const std::string& shown : Shown())
      if (shown.starts_with("> ") || shown.starts_with("  ")) lines.push_back(shown.substr(2));
    return lines;
  }
  // The line the cursor is on, without its mark.
  static std::string Chosen() {
    for (const std::string& shown : Shown())
      if (shown.starts_with("> ")) return shown.substr(2);
    return "";
  }
  // Walks the cursor down to the menu line of that text, from the screen's first line, and chooses
  // it with Enter: where the cursor was left is the screen's own business.
  void Choose(const std::string& line) {
    for (int i = 0; i < 30; ++i) {
      const std::string before = Chosen();
      Tap(SDL_SCANCODE_UP);
      if (Chosen() == before) break;
    }
    for (int i = 0; i < 30 && Chosen() != line; ++i) Tap(SDL_SCANCODE_DOWN);
    ASSERT_EQ(Chosen(), line);
    Tap(SDL_SCANCODE_RETURN);
  }
  // The names of the saved profiles on the profile screen, top down: the cursor walked from NEW
  // PROFILE down to BACK, as far as the list goes, and put back where it was.
  std::vector<std::string> ProfileLines() {
    int above = 0;
    for (; !Chosen().starts_with("NEW PROFILE") && above < 40; ++above) Tap(SDL_SCANCODE_UP);
    std::vector<std::string> names;
    for (Tap(SDL_SCANCODE_DOWN); Chosen() != "BACK" && names.size() < 40; Tap(SDL_SCANCODE_DOWN))
      names.push_back(Chosen());
    for (size_t i = 0; i < names.size() + 1; ++i) Tap(SDL_SCANCODE_UP);
    for (int i = 0; i < above; ++i) Tap(SDL_SCANCODE_DOWN);
    return names;
  }
  // A profile made by keys and typed text from the main menu; the screen that follows is left
  // with Escape.
  void MakeProfile(const char* utf8Name) {
    Choose("PROFILE");
    ASSERT_EQ(Screen(), "menu_profile");
    // The screen opens on the profile in play.
    for (int i = 0; i < 30 && !Chosen().starts_with("NEW PROFILE"); ++i) Tap(SDL_SCANCODE_UP);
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

  Choose("PROFILE");
  ASSERT_EQ(Screen(), "menu_profile");
  std::vector<std::string> expected = {"Zo\xE9"};
  for (int i = 2; i <= 10; ++i) expected.push_back("P" + std::to_string(i));
  expected.push_back("PILOT 11");
  EXPECT_EQ(ProfileLines(), expected);

  // Escape while typing drops the name: no profile is made.
  for (int i = 0; i < 30 && !Chosen().starts_with("NEW PROFILE"); ++i) Tap(SDL_SCANCODE_UP);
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
  Choose("PROFILE");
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

// Bytes of no save, as long as a save, whose name field ends within it: the list once took them for
// a profile with a garbage name.
std::string NoSave(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 20261218;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  bytes[20] = '\0';
  return bytes;
}

std::string FileBytes(const std::filesystem::path& path);

// A save of random bytes and one cut in half are moved beside themselves, never over a file set
// aside before, said on standard error and on screen, and left out of the list.
TEST_F(DemoMenus, DamagedSavesAreSetAsideAndSaidAndNeverListed) {
  MakeProfile("Ann");
  MakeProfile("Bob");
  const auto save = [](const std::string& name) { return std::filesystem::path(os::ResolvePath("SAVE\\" + name)); };
  const std::string whole = FileBytes(save("2.sav"));
  const std::string noise = NoSave(whole.size()), cut = whole.substr(0, whole.size() / 2);
  std::ofstream(save("3.sav"), std::ios::binary) << noise;
  std::ofstream(save("2.sav"), std::ios::binary | std::ios::trunc) << cut;
  std::ofstream(save("2.sav.damaged"), std::ios::binary) << "set aside before";
  static std::vector<std::string> drawn;
  gfx::Font2dSetDrawnTextWatch([](std::string_view text, gfx::V2d, float) { drawn.emplace_back(text); });

  testing::internal::CaptureStderr();
  Choose("PROFILE");
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(Screen(), "menu_profile");
  EXPECT_EQ(ProfileLines(), std::vector<std::string>{"Ann"});
  EXPECT_EQ(FileBytes(save("3.sav.damaged")), noise);
  EXPECT_EQ(FileBytes(save("2.sav.damaged-2")), cut);
  EXPECT_EQ(FileBytes(save("2.sav.damaged")), "set aside before");
  EXPECT_FALSE(std::filesystem::exists(save("2.sav")));
  EXPECT_FALSE(std::filesystem::exists(save("3.sav")));
  const struct {
    const char* file;
    const char* why;
    const char* aside;
  } told[] = {{"2.sav", "the file is too short", "2.sav.damaged-2"}, {"3.sav", "", "3.sav.damaged"}};
  // Each notice has its few seconds on screen in turn.
  std::string pictures;
  for (int i = 0; i < 3; ++i) {
    drawn.clear();
    Frames(1);
    for (const std::string& text : drawn) pictures += text;
    clock.Advance(8000);
  }
  std::erase(pictures, ' ');
  for (const auto& t : told) {
    // The reason of the noise is whichever of its fields fails first.
    const std::string start = "the profile '" + save(t.file).string() + "' is damaged (" + t.why;
    const std::string end = "): set aside as '" + save(t.aside).string() + "'";
    const size_t at = said.find("skyvolta3: " + start);
    ASSERT_NE(at, std::string::npos) << said;
    const std::string line = said.substr(at + 11, said.find('\n', at) - at - 11);
    EXPECT_TRUE(line.ends_with(end)) << line;
    std::string withoutBlanks = line;
    std::erase(withoutBlanks, ' ');
    EXPECT_NE(pictures.find(withoutBlanks), std::string::npos) << line << " on the screen";
  }
  gfx::Font2dSetDrawnTextWatch({});

  // A save damaged after the list was made is set aside as it is loaded, and leaves the list.
  std::ofstream(save("1.sav"), std::ios::binary | std::ios::trunc) << whole.substr(0, 80);
  Tap(SDL_SCANCODE_DOWN);
  ASSERT_EQ(Chosen(), "Ann");
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(Screen(), "menu_profile");
  EXPECT_EQ(FileBytes(save("1.sav.damaged")), whole.substr(0, 80));
  EXPECT_EQ(ProfileLines(), std::vector<std::string>{});
  ShowEveryNotice();
}

// The profile last made or loaded is in play at the next start: PLAY goes on with it and the
// profile screen opens on it. One whose save is gone leaves no profile in play.
TEST_F(DemoMenus, TheLastProfileIsInPlayAtTheNextStartAndTheProfileScreenOpensOnIt) {
  MakeProfile("Ann");
  MakeProfile("Bob");
  MakeProfile("Cid");
  Choose("PROFILE");
  for (int i = 0; i < 5 && Chosen() != "Bob"; ++i) Tap(SDL_SCANCODE_UP);
  ASSERT_EQ(Chosen(), "Bob");
  Tap(SDL_SCANCODE_RETURN);
  ASSERT_EQ(Screen(), "menu_track");

  Restart();
  ASSERT_EQ(Screen(), "menu_intro");
  Frames(1);
  EXPECT_TRUE(Shows("PILOT: Bob"));
  Tap(SDL_SCANCODE_RETURN);  // PLAY
  EXPECT_EQ(Screen(), "menu_track");
  Tap(SDL_SCANCODE_ESCAPE);
  Choose("PROFILE");
  EXPECT_EQ(Chosen(), "Bob");

  std::filesystem::remove(os::ResolvePath("SAVE\\2.sav"));
  Restart();
  Frames(1);
  EXPECT_FALSE(Shows("PILOT: Bob"));
  Tap(SDL_SCANCODE_RETURN);  // PLAY
  EXPECT_EQ(Screen(), "menu_profile");
  EXPECT_TRUE(Chosen().starts_with("NEW PROFILE"));
}

// The profile in play deleted from the list is in play no more: PLAY asks for a profile, in this run
// and after a restart, and its save stays gone.
TEST_F(DemoMenus, TheProfileInPlayDeletedIsInPlayNoMore) {
  MakeProfile("Ann");
  Choose("PROFILE");
  ASSERT_EQ(Chosen(), "Ann");
  Tap(SDL_SCANCODE_TAB);
  Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_RETURN);  // YES
  EXPECT_FALSE(Saved("1"));
  Choose("BACK");
  Frames(1);
  EXPECT_FALSE(Shows("PILOT: Ann"));
  Choose("PLAY");
  EXPECT_EQ(Screen(), "menu_profile");
  Tap(SDL_SCANCODE_ESCAPE);
  Restart();
  Frames(1);
  EXPECT_FALSE(Shows("PILOT: Ann"));
  EXPECT_FALSE(Saved("1"));
}

// 21 profiles and more lines than the screen holds: the list scrolls with the cursor, every line
// reached stands above the screen's foot, and the mouse points at the lines where they are drawn.
TEST_F(DemoMenus, ALongProfileListScrollsWithTheCursorAndTheMouse) {
  for (int i = 1; i <= 21; ++i) {
    TBackupPC other;
    SetBackupName(other.playerInfo.playerName, ("P" + std::to_string(i)).c_str());
    ASSERT_EQ(other.WritePlayerSave(std::to_string(i).c_str()), 1);
  }
  Choose("PROFILE");
  ASSERT_EQ(Screen(), "menu_profile");
  // The foot of the screen holds its keys' hint (at 60) and the notices (at 84).
  const auto onScreen = [](const std::string& line) {
    const std::optional<float> y = ShownAt(line);
    return y && *y >= 100.0f && *y < 400.0f;
  };
  EXPECT_TRUE(onScreen("> NEW PROFILE"));
  for (int i = 1; i <= 21; ++i) {
    Tap(SDL_SCANCODE_DOWN);
    EXPECT_TRUE(onScreen("> P" + std::to_string(i))) << i;
  }
  Tap(SDL_SCANCODE_DOWN);
  EXPECT_TRUE(onScreen("> BACK"));
  EXPECT_FALSE(ShownAt("  NEW PROFILE")) << "scrolled off the top";
  for (const std::string& line : ShownLines()) EXPECT_TRUE(onScreen("  " + line) || onScreen("> " + line)) << line;

  // The first line drawn is P12 or later; the mouse on it chooses it and a click loads that profile.
  const std::string first = ShownLines().front();
  const int top = 480 - static_cast<int>(*ShownAt("  " + first)) - 8;
  Mouse(300, top, false);
  EXPECT_EQ(Chosen(), first);
  Mouse(300, top, true);
  EXPECT_EQ(Screen(), "menu_track");
  EXPECT_EQ(EvalText("GetPlayerName()"), first);
}

// Back on a screen, by Escape, by its BACK line or from a race, the cursor is where the player left
// it there; a question still opens on NO.
TEST_F(DemoMenus, EveryWayBackFindsTheCursorWhereThePlayerLeftTheScreen) {
  Choose("OPTIONS");
  Choose("VIDEO");
  ASSERT_EQ(Screen(), "menu_video");
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(Chosen(), "VIDEO");
  Tap(SDL_SCANCODE_ESCAPE);
  ASSERT_EQ(Screen(), "menu_intro");
  EXPECT_EQ(Chosen(), "OPTIONS");
  Choose("PROFILE");
  Choose("BACK");
  ASSERT_EQ(Screen(), "menu_intro");
  EXPECT_EQ(Chosen(), "PROFILE");
  Choose("OPTIONS");
  Choose("CONTROLS");
  Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_DOWN);
  const std::string controlsLine = Chosen();
  Tap(SDL_SCANCODE_ESCAPE);
  Choose("CONTROLS");
  EXPECT_EQ(Chosen(), controlsLine);

  for (int i = 0; i < 3 && Screen() != "menu_intro"; ++i) Tap(SDL_SCANCODE_ESCAPE);
  Tap(SDL_SCANCODE_ESCAPE);
  Tap(SDL_SCANCODE_DOWN);
  EXPECT_TRUE(Shows("> YES"));
  Tap(SDL_SCANCODE_ESCAPE);  // answers NO
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(Shows("QUIT THE GAME?"));
  EXPECT_TRUE(Shows("> NO"));
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(gQuitRequested, 0);
}

// The race's view chosen with the view key (F1) is the view of the next race; the race screen and
// the main menu find their cursors where the player left them before the race.
TEST_F(DemoMenus, TheViewChosenInARaceIsTheNextRacesView) {
  MakeProfile("Ann");
  const auto race = [this] {
    for (int i = 0; i < 200 && !(gGameState != 1 && gTrack && gTRenderEngine->raceCamera); ++i) Frames(1);
    ASSERT_NE(gTrack, nullptr);
    Frames(5);
  };
  Choose("PLAY");
  Choose("ARCADE ALONE - DEMO TRACK");
  race();
  if (HasFatalFailure()) return;
  const int32_t before = gTRenderEngine->raceCamera->view;
  Tap(SDL_SCANCODE_F1);
  const int32_t chosen = gTRenderEngine->raceCamera->view;
  ASSERT_NE(chosen, before);
  Tap(SDL_SCANCODE_ESCAPE);  // the pause menu
  Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_RETURN);  // QUIT RACE
  for (int i = 0; i < 100 && Screen() != "menu_results"; ++i) Frames(1);
  ASSERT_EQ(Screen(), "menu_results");
  Tap(SDL_SCANCODE_RETURN);  // MAIN MENU
  ASSERT_EQ(Screen(), "menu_intro");
  EXPECT_EQ(Chosen(), "PLAY");
  Tap(SDL_SCANCODE_RETURN);
  ASSERT_EQ(Screen(), "menu_track");
  EXPECT_EQ(Chosen(), "ARCADE ALONE - DEMO TRACK");
  Tap(SDL_SCANCODE_RETURN);
  race();
  if (HasFatalFailure()) return;
  EXPECT_EQ(gTRenderEngine->raceCamera->view, chosen);
}

// A key bound on the CONTROLS screen that another action had swaps with the chosen action's old
// one, and the screen says so: no action is left without a key.
TEST_F(DemoMenus, AKeyTakenFromAnotherActionSwapsWithItAndIsSaid) {
  Choose("OPTIONS");
  Choose("CONTROLS");
  ASSERT_EQ(Screen(), "menu_controls");
  const auto key = [](int action) {
    return EvalText("GetConfigControl(GetPlayerDefaultConfigIndex(0), " + std::to_string(action) + ")");
  };
  constexpr int kAccelerate = 7, kCamera = 17;
  ASSERT_EQ(key(kAccelerate), "UP");
  ASSERT_EQ(key(kCamera), "F1");
  Choose("ACCELERATE");
  Tap(SDL_SCANCODE_F1);
  EXPECT_EQ(key(kAccelerate), "F1");
  EXPECT_EQ(key(kCamera), "UP");
  EXPECT_TRUE(Shows("CAMERA TAKES UP, THE KEY ACCELERATE HAD"));
  TBackupPC saved;
  ASSERT_EQ(saved.ReadGameSave(), 1);
  EXPECT_EQ(key(kCamera), "UP") << "read back from the saves";
}

// The CONTROLS screen lays its lines out itself, a line every 22 from 410 down (of the layout, y
// up): the mouse points at them there, a click on an action's key waits for the new key, and a
// click on BACK goes back.
TEST_F(DemoMenus, TheMouseWorksTheControlsScreen) {
  Choose("OPTIONS");
  Choose("CONTROLS");
  ASSERT_EQ(Screen(), "menu_controls");
  const std::string menu = gametest::MenuScreenObject() + ".menu";
  auto windowY = [&](const std::string& text) {
    const int count = static_cast<int>(EvalNumber("#" + menu + ".lines"));
    for (int i = 1; i <= count; ++i)
      if (EvalText(menu + ".lines[" + std::to_string(i) + "].text") == text) return 64 + 22 * i;
    ADD_FAILURE() << "no line " << text;
    return 0;
  };
  Mouse(320, windowY("ACCELERATE"), false);
  EXPECT_EQ(EvalText(menu + ".lines[" + menu + ".chosen].text"), "ACCELERATE") << "pointed at, it is chosen";
  Mouse(320, windowY("ACCELERATE"), true);
  EXPECT_EQ(EvalNumber("IsInAcqMode()"), 1) << "the click waits for the new key";
  Tap(SDL_SCANCODE_W);
  EXPECT_EQ(EvalText("GetConfigControl(GetPlayerDefaultConfigIndex(0), 7)"), "W");
  Mouse(100, windowY("BACK"), true);
  EXPECT_EQ(Screen(), "menu_options");
}

TEST_F(DemoMenus, AnOptionChangedAndLeftWithEscapeIsKept) {
  Choose("OPTIONS");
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
         Choose("PROFILE");
         for (int i = 0; i < 3; ++i) Tap(SDL_SCANCODE_UP);
         Tap(SDL_SCANCODE_RETURN);
         Type("Lost");
         Tap(SDL_SCANCODE_RETURN);
       },
       "menu_track", newSave, "the profile could not be saved"},
      {"an option",
       [&] {
         Choose("OPTIONS");
         Tap(SDL_SCANCODE_LEFT);
       },
       "menu_options", game, "the options and best times could not be saved"},
      {"a video setting",
       [&] {
         Choose("OPTIONS");
         Choose("VIDEO");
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

// A data home and a config home where no folder can be made (sysfs takes none, whoever runs the
// test, root included): a profile and a video setting saved there are told with what stopped their
// folders, not as files that are missing.
TEST_F(DemoMenus, ASaveWhoseFolderCannotBeMadeIsToldWithTheCause) {
  const std::filesystem::path home = "/sys/skyvolta3-test-home";
  if (!std::filesystem::is_directory("/sys/kernel") || mkdir(home.c_str(), 0700) == 0) GTEST_SKIP() << "no sysfs";
  const int cause = errno;
  ASSERT_NE(cause, ENOENT);
  const std::string kept = gSaveFolder;
  gSaveFolder = (home / "SAVE").string();
  gPlayerConfigIni = (home / "config/config.ini").string();
  testing::internal::CaptureStderr();
  Choose("PROFILE");
  Tap(SDL_SCANCODE_RETURN);  // NEW PROFILE
  Type("Lost");
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(Screen(), "menu_track") << "the game goes on";
  Tap(SDL_SCANCODE_ESCAPE);
  Choose("OPTIONS");
  Choose("VIDEO");
  Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_RIGHT);  // VSYNC
  const std::string said = testing::internal::GetCapturedStderr();
  gSaveFolder = kept;
  gPlayerConfigIni.clear();
  for (const std::string& line :
       {"the profile could not be saved: cannot write '" + (home / "SAVE/1.sav").string() + "' (",
        "the video settings could not be saved: cannot write '" + (home / "config/config.ini").string() + "' ("})
    EXPECT_NE(said.find(line + std::strerror(cause) + ")"), std::string::npos) << line << " in\n" << said;
  EXPECT_EQ(said.find(std::strerror(ENOENT)), std::string::npos) << said;
  ShowEveryNotice();
}

}  // namespace
}  // namespace gametest
