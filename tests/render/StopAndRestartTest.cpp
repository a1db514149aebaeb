#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/BfzFileFunctions.h"
#include "core/FileInterface.h"
#include "core/GameState.h"
#include "core/NameHash.h"
#include "game/StopAndRestart.h"
#include "render/TRenderEngine.h"
#include "render/TSortedAtomics.h"
#include "bfzpack/BfzWriter.h"
#include "frontend/TBackupPC.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "gfx/Camera.h"
#include "gfx/Charset.h"
#include "gfx/Engine.h"
#include "gfx/Material.h"
#include "gfx/Raster.h"
#include "gfx/TexDictionary.h"
#include "gfx/Texture.h"
#include "gfx/Toolkit2d.h"
#include "gfx/World.h"
#include "gfx/null/NullDevice.h"
#include "script/EntityNames.h"
#include "sfx/SfxRenderCallbacks.h"
#include "sfx/TCamera.h"
#include "sfx/TSFXManager.h"
#include "support/LogCapture.h"
#include "support/MountedArchives.h"
#include "support/TempDir.h"

namespace {

using Kind = gfx::null::Call::Kind;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

constexpr uint32_t kFull = gfx::kVideoModeExclusive;

// A started engine in the full-screen 640 x 480 x 32 mode (index 3) of a device whose 800 x 600
// x 32 comes first windowed (2), then full screen (4); with its interface world, effects, texts
// and menus, as the game has them in the menus.
class Restart : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
    gfx::SetVideoModeTable({{"Display",
                             {{1024, 768, 32, 0},
                              {640, 480, 16, kFull},
                              {800, 600, 32, 0},
                              {640, 480, 32, kFull},
                              {800, 600, 32, kFull}}}});
    engine = std::make_unique<TRenderEngine>();
    ASSERT_EQ(engine->Open(nullptr), 1);
    ASSERT_TRUE(gfx::EngineSetVideoMode(3));
    gFullScreen = 1;
    gWindowWidth = 640;
    gWindowHeight = 480;
    gfx::SetTextureReadCallback(nullptr);  // the kit's own reader, whatever a test left
    ASSERT_EQ(engine->Start(), 1);
    gTRenderEngine = engine.get();
    archives.emplace(dir.Path(), nullptr, nullptr);
    InstallSfxRenderCallbacks();
    ASSERT_EQ(engine->CreateInterfaceWorld(), 1);
    gTSFXManager = new TSFXManager;
    gTText = new TText;
    gTInterfaceMenu = new TInterfaceMenu;
    gTInterfaceMenu->InitInterfaceMenu();
  }
  void TearDown() override {
    delete gTInterfaceMenu;
    gTInterfaceMenu = nullptr;
    delete gTText;
    gTText = nullptr;
    delete gTSFXManager;
    gTSFXManager = nullptr;
    gTRenderEngine = nullptr;
    engine.reset();
    gfx::SetVideoModeTable({});
    gFullScreen = 0;
    gWindowWidth = 640;
    gWindowHeight = 480;
    gSelectedEntities.Clear();
  }

  static std::vector<Kind> KitCalls() {
    std::vector<Kind> kinds;
    for (Kind kind : gfx::null::CurrentNullDevice()->Kinds())
      if (kind == Kind::kStop || kind == Kind::kStart || kind == Kind::kApplyVideoMode) kinds.push_back(kind);
    return kinds;
  }
  static size_t DictionaryCount() {
    size_t count = 0;
    gfx::TexDictionary::ForAllDictionaries([&count](gfx::TexDictionary*) {
      ++count;
      return true;
    });
    return count;
  }

  TempDir dir;
  ScopedCurrentDir cd{dir.Path()};
  std::optional<testsupport::MountedArchives> archives;  // as start-up mounts them
  std::unique_ptr<TRenderEngine> engine;
};

TEST_F(Restart, WindowedOrInTheSameModeNothingChanges) {
  struct Case {
    int32_t fullScreen;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {0, {}},
      {1,
       {"StopAndRestart oldmode: 640 480 32", "StopAndRestart newmode: 640 480 32",
        "StopAndRestart pas de changement de res car oldmode et newmode sont identique"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fullScreen);
    gFullScreen = c.fullScreen;
    gfx::World* world = engine->interfaceWorld;
    TCamera* camera = engine->interfaceCamera;
    gfx::TexDictionary* dictionary = engine->texDictionary;
    TText* text = gTText;
    TSFXManager* effects = gTSFXManager;
    gfx::Brush2d* brush = gTInterfaceMenu->brush;
    gfx::null::CurrentNullDevice()->calls.clear();
    testsupport::LogCapture log;
    // In a window even a mode that exists is not taken.
    const int32_t width = c.fullScreen ? 640 : 800, height = c.fullScreen ? 480 : 600;
    EXPECT_EQ(StopAndRestart(width, height, 32, 1), 1);
    EXPECT_EQ(log.Lines(), c.log);
    EXPECT_TRUE(KitCalls().empty());
    EXPECT_EQ(gfx::EngineGetCurrentVideoMode(), 3);
    EXPECT_EQ(engine->interfaceWorld, world);
    EXPECT_EQ(engine->interfaceCamera, camera);
    EXPECT_EQ(engine->texDictionary, dictionary);
    EXPECT_EQ(gTText, text);
    EXPECT_EQ(gTSFXManager, effects);
    EXPECT_EQ(gTInterfaceMenu->brush, brush);
    EXPECT_EQ(gWindowWidth, 640);
  }
}

TEST_F(Restart, ARealChangeTakesTheFirstFullScreenModeOfThatSize) {
  testsupport::LogCapture log;
  gfx::null::CurrentNullDevice()->calls.clear();
  EXPECT_EQ(StopAndRestart(800, 600, 32, 0), 1);
  EXPECT_EQ(gfx::EngineGetCurrentVideoMode(), 4);
  EXPECT_EQ(KitCalls(), (std::vector<Kind>{Kind::kStop, Kind::kApplyVideoMode, Kind::kStart}));
  for (const auto& call : gfx::null::CurrentNullDevice()->calls) {
    if (call.kind == Kind::kApplyVideoMode) {
      EXPECT_EQ(call.mode, (gfx::VideoMode{800, 600, 32, kFull}));
    }
  }
  EXPECT_EQ(gWindowWidth, 800);
  EXPECT_EQ(gWindowHeight, 600);
  const std::vector<std::string> expected{
      "StopAndRestart oldmode: 640 480 32",         "StopAndRestart newmode: 800 600 32",
      "StopAndRestart: res changé en 800 * 600 * 32", "StopAndRestart relle mode: 800 600 32",
      "rect adjust: 0 0 800 600 ",
  };
  std::vector<std::string> lines = log.Lines();
  ASSERT_GE(lines.size(), expected.size());
  lines.resize(expected.size());  // the rebuilt objects log what they miss after these
  EXPECT_EQ(lines, expected);
  // The new interface camera draws into rasters of the new size, and so does the 2D toolkit.
  ASSERT_NE(engine->cameraRaster, nullptr);
  EXPECT_EQ(engine->cameraRaster->width, 800);
  EXPECT_EQ(engine->depthRaster->height, 600);
  ASSERT_NE(engine->interfaceCamera, nullptr);
  EXPECT_EQ(engine->interfaceCamera->camera->raster, engine->cameraRaster);
  float width = 0, height = 0;
  gfx::Get2dClipSize(&width, &height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);

  // And back: the same way down.
  EXPECT_EQ(StopAndRestart(640, 480, 16, 0), 1);
  EXPECT_EQ(gfx::EngineGetCurrentVideoMode(), 1);
  EXPECT_EQ(gWindowWidth, 640);
  EXPECT_EQ(engine->cameraRaster->width, 640);
}

TEST_F(Restart, AnAbsentModeKeepsThePreviousOneAndRebuildsAllTheSame) {
  // A race in progress with what the engine and the game hold of it.
  const gfx::BBox box{{100, 100, 100}, {-100, -100, -100}};
  engine->trackWorld = gfx::World::Create(box);
  engine->objectsWorld = gfx::World::Create(box);
  engine->raceCamera = new TCamera(engine->trackWorld, engine->cameraRaster, engine->depthRaster);
  engine->objectsCamera = gfx::Camera::Create();
  engine->objectsWorld->AddCamera(engine->objectsCamera);
  gfx::TexDictionary* raceDictionary = gfx::TexDictionary::Create();
  gfx::Texture* texture = gfx::Texture::Create(nullptr);
  texture->SetName("road");
  raceDictionary->Add(texture);
  gfx::Texture::Destroy(texture);
  gDisplayInfo = 1;
  ASSERT_EQ(engine->PrintText("12 Fps", 0, 0, 0), 1);
  ASSERT_TRUE(engine->modelCache.InsertUnique(NameHash64("vul.dff"), nullptr));
  ASSERT_TRUE(gSelectedEntities.InsertUnique(NameHash64("pod"), nullptr));
  TBackupPC backup;
  backup.clippingRatio = 0.8f;
  ASSERT_NE(backup.saveList.Append(TPlayerSaveInfo{}), nullptr);
  gTBackup = &backup;
  engine->baseClipDistance = engine->clipDistance = engine->fogDistance = 7;
  engine->fogColour[0] = engine->fogColour[3] = 9;
  gSortBias = 3;
  gTSFX_PodLightCount = 4;

  gTInterfaceMenu->ClearPlayerSetups();  // as a network race leaves the menus' players

  testsupport::LogCapture log;
  gfx::null::CurrentNullDevice()->calls.clear();
  EXPECT_EQ(StopAndRestart(1280, 1024, 32, 1), 1);
  gTBackup = nullptr;
  EXPECT_EQ(backup.saveList.count, 0) << "a full restart forgets the player saves' list";
  EXPECT_TRUE(log.Contains("StopAndRestart: impossible de changer la res en 1280 * 1024 * 32"));
  EXPECT_FALSE(log.Contains("relle mode"));
  EXPECT_EQ(gfx::EngineGetCurrentVideoMode(), 3);
  EXPECT_EQ(KitCalls(), (std::vector<Kind>{Kind::kStop, Kind::kApplyVideoMode, Kind::kStart}));
  EXPECT_EQ(gWindowWidth, 640);
  EXPECT_EQ(gWindowHeight, 480);

  // The race's worlds and cameras are gone; the menus' are made anew.
  EXPECT_EQ(engine->trackWorld, nullptr);
  EXPECT_EQ(engine->objectsWorld, nullptr);
  EXPECT_EQ(engine->raceCamera, nullptr);
  EXPECT_EQ(engine->objectsCamera, nullptr);
  ASSERT_NE(engine->interfaceWorld, nullptr);
  ASSERT_NE(engine->interfaceCamera, nullptr);
  EXPECT_EQ(engine->interfaceCamera->camera->GetWorld(), engine->interfaceWorld);
  EXPECT_NE(engine->directionalLight, nullptr);
  EXPECT_EQ(gfx::GetEngineState(), gfx::EngineState::kStarted);

  // One dictionary, the engine's, current; the race's went with the old kit.
  EXPECT_EQ(DictionaryCount(), 1u);
  EXPECT_EQ(gfx::TexDictionary::GetCurrent(), engine->texDictionary);
  EXPECT_NE(gCharsetWhite, nullptr);
  EXPECT_NE(gCharsetRed, nullptr);
  // The texture-read hook wraps the kit's own reader, not itself.
  gfx::Texture* missing = gfx::GetTextureReadCallback()("missing", "missingmask");
  EXPECT_EQ(missing, nullptr);
  gfx::Texture::Destroy(missing);
  EXPECT_NE(gTText, nullptr);
  EXPECT_NE(gTSFXManager, nullptr);
  EXPECT_NE(gTInterfaceMenu->brush, nullptr);
  EXPECT_NE(gTInterfaceMenu->path, nullptr);
  const auto* player = gTInterfaceMenu->players.Find(NameHash64("Player1"));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->value->aiDriving, -99);

  EXPECT_EQ(engine->textQueue.count, 0);
  EXPECT_EQ(engine->modelCache.count, 0);
  EXPECT_EQ(gSelectedEntities.count, 0);
  EXPECT_EQ(engine->baseClipDistance, 500);
  EXPECT_FLOAT_EQ(engine->clipDistance, 3000);  // (0.8 - 0.5) x 500 x 20
  EXPECT_FLOAT_EQ(engine->fogDistance, 2000);
  EXPECT_EQ(engine->fogColour[0], 0);
  EXPECT_EQ(engine->fogColour[3], 1);
  EXPECT_EQ(gSortBias, 0);
  EXPECT_EQ(gTSFX_PodLightCount, 1);
}

// A menu model read before the change keeps its textures: they leave the released dictionaries
// but live on with the materials that use them, until those go.
TEST_F(Restart, TexturesInUseOutliveTheDictionaries) {
  gfx::Texture* road = gfx::Texture::Create(nullptr);
  road->SetName("road");
  engine->texDictionary->Add(road);
  gfx::Material* material = gfx::Material::Create();
  material->SetTexture(road);
  gfx::Texture::Destroy(road);  // the reader's reference went to the material
  gfx::Texture* unused = gfx::Texture::Create(nullptr);
  engine->texDictionary->Add(unused);
  gfx::Texture::Destroy(unused);

  EXPECT_EQ(StopAndRestart(800, 600, 32, 0), 1);
  EXPECT_EQ(engine->texDictionary->Find("road"), nullptr);
  ASSERT_EQ(material->GetTexture(), road);
  EXPECT_EQ(road->Name(), "road");
  EXPECT_EQ(road->RefCount(), 1);
  gfx::Material::Destroy(material);
}

TEST_F(Restart, WithoutSavesTheClipDistanceStaysAtItsBase) {
  gTBackup = nullptr;
  engine->clipDistance = 7;
  EXPECT_EQ(StopAndRestart(800, 600, 32, 0), 1);
  EXPECT_EQ(engine->clipDistance, 500);
  EXPECT_FLOAT_EQ(engine->fogDistance, 1000.0f / 3);
}

// The interface camera and the texts are made after the archives are back in the restarted kit.
TEST_F(Restart, AfterARestartFilesComeFromTheArchivesAgain) {
  bfz::BfzWriter data;
  data.Add("Setup.ini", "Camera_Interface_Focal 0.5\n");
  data.Add("TEXTES\\Textes.txt", "403\tGO\r\n");
  archives.reset();
  archives.emplace(dir.Path(), &data, nullptr);
  testsupport::LogCapture log;
  EXPECT_EQ(StopAndRestart(800, 600, 32, 0), 1);
  EXPECT_EQ(gfx::GetFileFunctions()->open, BfzFileOpen);
  EXPECT_EQ(gFileInterface, gfx::GetFileFunctions());
  EXPECT_FALSE(log.Contains("Impossible de loader"));
  // The interface camera's focal came from an archive.
  EXPECT_FLOAT_EQ(engine->interfaceCamera->camera->viewWindow.x, 0.5f);
  EXPECT_FLOAT_EQ(engine->interfaceCamera->camera->viewWindow.y, 0.375f);
  // And the new text object has its texts.
  ASSERT_NE(gTText, nullptr);
  EXPECT_STREQ(gTText->GetTextAtIndex(403), "GO");
}

}  // namespace
