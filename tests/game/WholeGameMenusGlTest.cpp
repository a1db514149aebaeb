// The demo game from its intro and main menu, played with the keyboard as a player would: a new
// profile under a typed name, the race after its clip, its pause over the race darkened, the result
// screen with the track's best time, back to the main menu and out; the best time is in the game
// file afterwards under the typed name, which the screen drew with its letters as typed.
#include <algorithm>
#include <cstring>
#include <memory>
#include <deque>
#include <string_view>
#include <string>
#include <vector>

#include "frontend/SaveFileLayout.h"
#include "frontend/TBackupPC.h"
#include "frontend/TInterfaceMenu.h"
#include "game/MenuKeys.h"
#include "game/WholeGameFixture.h"
#include "gfx/Font2d.h"
#include "gfx/Raster.h"
#include "os/Window.h"
#include "support/GlyphReader.h"
#include "support/TypedText.h"

namespace {
using gametest::Screen;

class WholeGameMenus : public WholeGame {
 protected:
  void SetUp() override {
    WholeGame::SetUp();
    gfx::Font2dSetDrawnTextWatch([this](std::string_view text, gfx::V2d at, float height) {
      drawing.push_back({std::string(text), at, height});
    });
  }
  void TearDown() override {
    gfx::Font2dSetDrawnTextWatch({});
    WholeGame::TearDown();
  }

  // A line of text drawn in the picture: its bottom left and cell height in pixels, y up.
  struct TDrawn {
    std::string text;
    gfx::V2d at;
    float height;
  };
  // The line drawn in the second kept picture read back as the kit's glyphs, lit where the picture
  // is bright.
  static std::string ReadLine(const TDrawn& line) {
    const float glyphPixel = line.height / 8;
    return testsupport::ReadGlyphs(
        [](int x, int y) {
          const uint8_t* p = &gShown.pictureAlso[(static_cast<size_t>(y) * gShown.width + x) * 4];
          return p[0] + p[1] + p[2] > 3 * 120;
        },
        line.at.x, static_cast<float>(gShown.height) - line.at.y - line.height, glyphPixel, 6 * glyphPixel,
        static_cast<int>(line.text.size()));
  }

  // A mouse event at the pointer's place in the window, in points from its top left.
  void PushMouse(Uint32 type) const {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = pointer.x;
      e.motion.y = pointer.y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = pointer.x;
      e.button.y = pointer.y;
    }
    SDL_PushEvent(&e);
  }

  SDL_Point pointer{};
  // What the player did and saw, screen by screen.
  std::vector<std::string> screens;
  int resultPictures = 0;
  std::vector<TDrawn> drawing;  // the texts of the picture being drawn
};

// Every file below a folder with its size and time, to show that nothing in it changed.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    files.push_back(entry.path().string() + " " + std::to_string(entry.is_regular_file() ? entry.file_size() : 0) +
                    " " + std::to_string(entry.last_write_time().time_since_epoch().count()));
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(WholeGameMenus, AProfileRacesFromTheMainMenuAndOutlivesTheProgramAndItsQuitRaceKeepsNoBest) {
  CopyDemoGame();
  // The profile and the best times go to the player's folder: the data folder is only read.
  testsupport::TempDir home;
  gametest::PlayersFolders players(home.Path());
  const std::vector<std::string> data = Listing(dir.Path());
  gametest::KeyPlayer keys;
  bool raced = false, quitting = false;
  // The race as it was driven, and paused.
  int raceAt = 0, pauseAt = 0;
  std::vector<uint8_t> racePicture, pausePicture;
  // The name as typed, on the profile screen.
  const std::string typedLine = "> NAME: Zo\xE9\x80_";
  TDrawn typed{"", {}, 0};
  gShown.onShown = [&] {
    keys.OnPicture();
    const bool typedShown =
        std::any_of(drawing.begin(), drawing.end(), [&](const TDrawn& d) { return d.text == typedLine; });
    if (gShown.shown == gShown.captureAlsoAt) {
      for (const TDrawn& d : drawing)
        if (d.text == typedLine) typed = d;
    } else if (typedShown && gShown.captureAlsoAt == 0) {
      gShown.captureAlsoAt = gShown.shown + 1;
    }
    drawing.clear();
    if (gShown.shown == raceAt) racePicture = gShown.picture;
    if (gShown.shown == pauseAt) pausePicture = gShown.picture;
    if (gShown.shown == 3000) os::PostWindowClose();  // a game that lost its way ends all the same
    const std::string screen = gVideoPlaying ? "video" : gGameState == 1 ? Screen() : "race";
    if (screens.empty() || screens.back() != screen) screens.push_back(screen);
    if (screen == "race" && gTInterfaceMenu && gTInterfaceMenu->HasPopup() && pauseAt == 0)
      gShown.captureAt = pauseAt = gShown.shown + 2;
    if (!keys.Idle()) return;
    if (screen == "menu_intro" && !raced) {
      keys.Tap(SDL_SCANCODE_RETURN);  // PLAY: no profile yet, so the profile screen
    } else if (screen == "menu_profile") {
      keys.Tap(SDL_SCANCODE_RETURN);  // NEW PROFILE: its name is typed
      keys.Type("Zo\xC3\xA9\xE2\x82\xAC\xD0\x96");  // "Zoé€Ж": the code page has no Cyrillic letter
      keys.Tap(SDL_SCANCODE_RETURN);
    } else if (screen == "menu_track") {
      keys.Tap(SDL_SCANCODE_DOWN);    // ARCADE ALONE
      keys.Tap(SDL_SCANCODE_RETURN);
    } else if (screen == "race" && gShown.going && !raced) {
      raced = true;
      keys.Hold(SDL_SCANCODE_UP, 90);  // up the straight
      gShown.captureAt = raceAt = gShown.shown + 80;
      keys.Tap(SDL_SCANCODE_ESCAPE);  // the pause menu
      keys.Tap(SDL_SCANCODE_DOWN);    // QUIT RACE
      keys.Tap(SDL_SCANCODE_RETURN);
    } else if (screen == "menu_results") {
      if (++resultPictures == 20) {
        gShown.captureAt = gShown.shown + 1;
        keys.Tap(SDL_SCANCODE_RETURN);  // MAIN MENU
      }
    } else if (screen == "menu_intro" && raced && !quitting) {
      quitting = true;
      for (int i = 0; i < 4; ++i) keys.Tap(SDL_SCANCODE_DOWN);
      keys.Tap(SDL_SCANCODE_RETURN);  // QUIT
    }
  };
  // Nothing reaches standard error while the game runs: the debug log is silent in this build.
  // The sound library's search for a device on this machine would speak there, so it is given
  // its silent device.
  setenv("ALSOFT_DRIVERS", "null", 1);
  const std::filesystem::path errors = home.Path() / "stderr.txt";
  const int status = RunWritingErrorsTo(errors);
  gShown.onShown = nullptr;
  EXPECT_EQ(status, 0);
  ExpectEverythingEnded();
  // The intro comes first; the race menu's clip plays between the frame that asked for the race and
  // the race.
  EXPECT_EQ(screens, (std::vector<std::string>{"video", "menu_intro", "menu_profile", "menu_track", "race", "video",
                                               "race", "menu_results", "menu_intro"}));
  EXPECT_EQ(std::filesystem::file_size(errors), 0u) << [&] {
    std::ifstream in(errors);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();

  // The result screen of the race quit shows no track best, whose colour of its own would stand on
  // the line below the times. An empty picture of no size passes the size check.
  ASSERT_FALSE(gShown.picture.empty()) << "the result screen's picture was not kept";
  ASSERT_EQ(gShown.picture.size(), static_cast<size_t>(gShown.width * gShown.height * 4));
  int bestPixels = 0;
  for (int y = 225; y < 260; ++y)
    for (int x = 160; x < 600; ++x) bestPixels += Near(Pixel(x, y), {185, 200, 215});
  EXPECT_LT(bestPixels, 10) << "a race quit keeps no best";

  // The pause darkens the race behind its texts, and the race is still seen.
  ASSERT_EQ(racePicture.size(), gShown.picture.size()) << "the race was not seen";
  ASSERT_EQ(pausePicture.size(), gShown.picture.size()) << "the pause was not seen";
  const auto light = [](const std::vector<uint8_t>& picture) {
    double sum = 0;
    for (size_t i = 0; i < picture.size(); i += 4) sum += picture[i] + picture[i + 1] + picture[i + 2];
    return sum / static_cast<double>(picture.size() / 4);
  };
  EXPECT_LT(light(pausePicture), 0.7 * light(racePicture));
  EXPECT_GT(light(pausePicture), 0.3 * light(racePicture)) << "the race is not seen behind the pause";

  // The profile is on disk for the next run, in the player's folder.
  // The typed name was drawn with its letters, the accented one and the euro sign too.
  ASSERT_EQ(typed.text, typedLine) << "the name typed was not seen";
  ASSERT_EQ(gShown.pictureAlso.size(), gShown.picture.size());
  EXPECT_EQ(ReadLine(typed), typedLine);

  EXPECT_EQ(Listing(dir.Path()), data);
  EXPECT_TRUE(std::filesystem::is_regular_file(home.Path() / "skyvolta3/SAVE/1.sav"));
  testsupport::ScopedCurrentDir cd(dir.Path());
  TBackupPC next;
  ASSERT_EQ(next.ReadGameSave(), 1);
  EXPECT_STREQ(next.lastGame, "1");
  // The race was left from the pause menu: it keeps nothing, not even a record of the track.
  EXPECT_STREQ(next.bestArcade[0].trackName, "");
  ASSERT_EQ(next.LoadPlayerSave("1"), 1);
  EXPECT_STREQ(next.playerInfo.playerName, "Zo\xE9\x80");
}

// A scaled output as SDL gives it: a drawable of twice the window's size in pixels, while the window
// and the mouse keep their points.
class ScaledOutputDevice : public WatchedDevice {
 public:
  ScaledOutputDevice() : WatchedDevice(gfx::gl::CreateGlDevice()) {}
  bool GetDrawableSize(int* width, int* height) override {
    if (!Inner().GetDrawableSize(width, height)) return false;
    *width *= 2;
    *height *= 2;
    return true;
  }
  bool ShowRaster(const gfx::Raster& raster, bool waitVSync) override {
    shownWidth = raster.width;
    shownHeight = raster.height;
    return WatchedDevice::ShowRaster(raster, waitVSync);
  }
  static inline int shownWidth = 0, shownHeight = 0;
};

// The menus are drawn at the drawable's size, and the pointer, which SDL gives in the window's
// points, hits the line the player sees under it: the main menu's OPTIONS, pointed at in the middle
// of where it was drawn and clicked, opens its screen.
TEST_F(WholeGameMenus, OnAScaledOutputTheMenusAreDrawnAtItsPixelsAndAClickHitsTheLineUnderThePointer) {
  CopyDemoGame();
  testsupport::TempDir home;
  gametest::PlayersFolders players(home.Path());
  setenv("ALSOFT_DRIVERS", "null", 1);
  gfx::SetDeviceFactory([] { return std::unique_ptr<gfx::Device>(new ScaledOutputDevice); });
  int windowWidth = 0, windowHeight = 0, pointedAt = 0;
  std::vector<std::string> screens;
  gShown.onShown = [&] {
    const std::string screen = gVideoPlaying ? "video" : gGameState == 1 ? Screen() : "race";
    if (screens.empty() || screens.back() != screen) screens.push_back(screen);
    if (gShown.shown == 3000 || screen == "menu_options") os::PostWindowClose();
    const std::vector<TDrawn> drawn = std::move(drawing);
    drawing.clear();
    if (screen != "menu_intro") return;
    gHWnd->GetClientSize(&windowWidth, &windowHeight);
    if (pointedAt == 0) {
      for (const TDrawn& line : drawn) {
        if (line.text != "  OPTIONS") continue;
        // The middle of the line's first letters, from the picture's pixels to the window's points.
        const float scale = static_cast<float>(ScaledOutputDevice::shownWidth) / static_cast<float>(windowWidth);
        pointer = {static_cast<int>((line.at.x + line.height) / scale),
                   static_cast<int>((static_cast<float>(ScaledOutputDevice::shownHeight) - line.at.y -
                                     line.height / 2) /
                                    scale)};
        PushMouse(SDL_MOUSEMOTION);
        pointedAt = gShown.shown;
      }
    } else if (gShown.shown == pointedAt + 3) {
      PushMouse(SDL_MOUSEBUTTONDOWN);
      PushMouse(SDL_MOUSEBUTTONUP);
    }
  };
  EXPECT_EQ(Run(0, 0), 0);
  gShown.onShown = nullptr;
  EXPECT_EQ(windowWidth, 640);
  EXPECT_EQ(ScaledOutputDevice::shownWidth, 2 * windowWidth) << "the pictures are drawn at the drawable's size";
  EXPECT_EQ(ScaledOutputDevice::shownHeight, 2 * windowHeight);
  EXPECT_NE(pointedAt, 0) << "OPTIONS was not drawn";
  EXPECT_EQ(screens, (std::vector<std::string>{"video", "menu_intro", "menu_options"}));
}

}  // namespace
