/*
 * Follows the render engine through its life on the null device: the constructor initialises the
 * kit, Open() attaches the plugins and opens it, Start() starts it, and the destructor takes it
 * all down again. Failures show as a return of 0 and a text in the log, which LogCapture collects.
 * Other tests cover the queue of debug texts and the wrapping of the texture read callback. The
 * fixture makes no engine, because several tests have to step in between construction, Open() and
 * Start().
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameState.h"
#include "render/TRenderEngine.h"
#include "gfx/Atomic.h"
#include "gfx/Engine.h"
#include "gfx/FileFunctions.h"
#include "gfx/KitPlugins.h"
#include "gfx/Plugin.h"
#include "gfx/Raster.h"
#include "gfx/Render.h"
#include "gfx/TexDictionary.h"
#include "gfx/Texture.h"
#include "gfx/null/NullDevice.h"
#include "support/LogCapture.h"

namespace {

using Kind = gfx::null::Call::Kind;

class RenderEngine : public ::testing::Test {
 protected:
  void SetUp() override { gfx::SetDeviceFactory(gfx::null::CreateNullDevice); }
  // Put back here and not in the test, so that it also happens when an ASSERT ends the test early.
  void TearDown() override { gDisplayInfo = 1; }
};

// Entry i is the text logged when the plugin of kAttachIds[i] is refused, so the two tables must
// keep the same length and order. The texts are compared whole: their uneven blanks and
// punctuation have to match the engine's.
const char* const kAttachTexts[] = {
    " Erreur: RpWorldPluginAttach  !!!",       " Erreur: RpSplinePluginAttach  !!!",
    "Erreur : RpMatFXPluginAttach() !!!",      " Erreur: RpAtomicNamePluginAttach  !!!",
    " Erreur: RpMaterialNamePluginAttach  !!!", " Erreur: RpHAnimPluginAttach  !!!",
    " Erreur: RpSkinPluginAttach  !!!",        " Erreur: RpRandomPluginAttach  !!!",
    " Erreur: RpCollisionPluginAttach  !!!",   " Erreur: RpLODAtomicPluginAttach  !!!",
    " Erreur: RpParticlesAtomicPluginAttach  !!!", " Erreur: RpAtomicExtInfosPluginAttach  !!!",
    " Erreur: RpMorphPluginAttach  !!!",       " Erreur: RpUserDataPluginAttach   !!!",
    " Erreur: RpPVSPluginAttach  !!!",
};

// The engine plugin ids in attach order (the program's own: atomic name, material name, extras).
const uint32_t kAttachIds[] = {gfx::kWorldPluginId,    gfx::kSplinePluginId,    gfx::kMatFXPluginId,
                               0x100,                  0x101,                   gfx::kHAnimPluginId,
                               gfx::kSkinPluginId,     gfx::kRandomPluginId,    gfx::kCollisionPluginId,
                               gfx::kLODAtomicPluginId, gfx::kParticlesAtomicPluginId, 0x106,
                               gfx::kMorphPluginId,    gfx::kUserDataPluginId,  gfx::kPVSPluginId};

TEST_F(RenderEngine, OpensAndStartsTheKitWithItsPlugins) {
  testsupport::LogCapture log;
  {
    TRenderEngine engine;
    EXPECT_EQ(gfx::GetEngineState(), gfx::EngineState::kInitialised);
    ASSERT_EQ(engine.Open(nullptr), 1);
    ASSERT_EQ(engine.Start(), 1);
    EXPECT_EQ(gfx::GetEngineState(), gfx::EngineState::kStarted);
    EXPECT_EQ(gfx::EngineGetResourceArenaSize(), 0xA00000u);
    // The charsets are globals that exist while the engine runs; after its destructor the white
    // one is expected to be null again, not just freed.
    EXPECT_NE(gCharsetWhite, nullptr);
    EXPECT_NE(gCharsetRed, nullptr);
    ASSERT_NE(engine.texDictionary, nullptr);
    EXPECT_EQ(gfx::TexDictionary::GetCurrent(), engine.texDictionary);
    EXPECT_EQ(engine.texDictionaryCopy, engine.texDictionary);
    // Every plugin is in: attaching any of them again is refused.
    for (uint32_t id : kAttachIds) EXPECT_LT(gfx::RegisterEnginePlugin(0, id, nullptr, nullptr), 0) << id;
  }
  EXPECT_EQ(gfx::GetEngineState(), gfx::EngineState::kNone);
  EXPECT_EQ(gCharsetWhite, nullptr);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(RenderEngine, StopsAtTheFirstPluginThatFailsWithItsText) {
  // One round per plugin. With the third id taken, the first two attach, the third is refused, its
  // text is the only line logged, and the fourth id is still free.
  for (size_t failing = 0; failing < std::size(kAttachIds); ++failing) {
    SCOPED_TRACE(kAttachTexts[failing]);
    testsupport::LogCapture log;
    // Made before the id is taken, as its constructor initialises the kit that the registration
    // needs. Each round also relies on the previous engine's destructor having ended the kit;
    // otherwise the log would hold a further line.
    TRenderEngine engine;
    // Taking a plugin's id first makes its attach refused.
    ASSERT_GE(gfx::RegisterEnginePlugin(0, kAttachIds[failing], nullptr, nullptr), 0);
    EXPECT_EQ(engine.Open(nullptr), 0);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{kAttachTexts[failing]});
    // The last plugin has no successor to check.
    if (failing + 1 < std::size(kAttachIds)) {
      EXPECT_GE(gfx::RegisterEnginePlugin(0, kAttachIds[failing + 1], nullptr, nullptr), 0)
          << "the next plugin was not attached";
    }
    EXPECT_EQ(gfx::EngineDevice(), nullptr) << "the kit is not opened";
  }
}

TEST_F(RenderEngine, ReportsAKitThatDoesNotInitOrOpen) {
  testsupport::LogCapture log;
  gfx::SetDeviceFactory([]() -> std::unique_ptr<gfx::Device> {
    auto device = std::make_unique<gfx::null::NullDevice>();
    device->failOpen = true;
    return device;
  });
  {
    // The block ends this engine before the test initialises the kit itself below.
    TRenderEngine engine;
    EXPECT_EQ(engine.Open(nullptr), 0);
    EXPECT_TRUE(log.Contains(" Erreur: RwEngineOpen  !!!"));
  }
  // A kit already initialised refuses a second init: reported, and the open fails after it.
  const gfx::MemoryFunctions memory{std::malloc, std::free, std::realloc, std::calloc};
  // Replaces the factory whose device fails to open, or the EngineOpen() below would fail as well.
  gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
  ASSERT_TRUE(gfx::EngineInit(&memory));
  ASSERT_TRUE(gfx::EngineOpen(nullptr));
  {
    TRenderEngine refused;
    // Checked before Open() is called, so the report comes from the constructor, which can only
    // log and not return a failure.
    EXPECT_TRUE(log.Contains(" Erreur: RwEngineInit  !!!"));
    EXPECT_EQ(refused.Open(nullptr), 0);
  }
  // The test initialised and opened this kit itself, so it also closes and ends it, in reverse
  // order.
  gfx::EngineClose();
  gfx::EngineTerm();
}

TEST_F(RenderEngine, QueuesDebugTextsOnlyWithTheDebugDisplayAndDrawsThemOnce) {
  TRenderEngine engine;
  ASSERT_EQ(engine.Open(nullptr), 1);
  ASSERT_EQ(engine.Start(), 1);
  gDisplayInfo = 0;
  EXPECT_EQ(engine.PrintText("hidden", 1, 2, 0), 0);
  EXPECT_EQ(engine.textQueue.count, 0);
  gDisplayInfo = 1;
  std::string text = "12 Fps";
  ASSERT_EQ(engine.PrintText(text.c_str(), 40, 20, 0), 1);
  text[0] = 'X';  // the queue keeps its own copy
  ASSERT_EQ(engine.PrintText("red", 30, 145, 1), 1);
  ASSERT_EQ(engine.PrintText("display only", 0, 0, 2), 1);
  EXPECT_EQ(engine.textQueue.count, 3);
  // Still the first text after two more were added: new ones go to the back of the queue.
  EXPECT_STREQ(engine.textQueue.head->value.text, "12 Fps");

  auto* device = gfx::null::CurrentNullDevice();
  gfx::Raster* raster = gfx::RasterCreate(640, 480, 32, gfx::RasterType::kCamera);
  gfx::CameraView view;
  view.frameBuffer = raster;
  ASSERT_TRUE(gfx::BeginCameraUpdate(view));
  // Drops what opening the camera update recorded, so that only the calls of DrawTexts() are
  // counted.
  device->calls.clear();
  EXPECT_EQ(engine.DrawTexts(), 1);
  gfx::EndCameraUpdate();
  std::vector<const gfx::Raster*> textures;
  for (const auto& call : device->calls)
    if (call.kind == Kind::kDraw) textures.push_back(call.batch.texture);
  ASSERT_EQ(textures.size(), 2u) << "charset 2 is drawn only through the in-game display";
  EXPECT_NE(textures[0], textures[1]) << "white, then red";
  // The third text is gone as well, although nothing was drawn for it.
  EXPECT_EQ(engine.textQueue.count, 0);
  device->calls.clear();
  engine.DrawTexts();
  // A second pass finds an empty queue and asks nothing of the device.
  EXPECT_TRUE(device->calls.empty());
  gfx::RasterDestroy(raster);
}

TEST_F(RenderEngine, ReadsTexturesWithoutMasksKeepingTheMaskName) {
  TRenderEngine engine;
  ASSERT_EQ(engine.Open(nullptr), 1);
  // Static because the lambda below has to turn into a plain function pointer and so cannot
  // capture a local variable.
  static std::string askedMask;
  // Set after Open() and before Start(), which puts a callback of its own around the one it finds.
  gfx::SetTextureReadCallback([](const char*, const char* mask) -> gfx::Texture* {
    askedMask = mask;
    return gfx::Texture::Create(nullptr);
  });
  ASSERT_EQ(engine.Start(), 1);
  // Goes through the engine's callback: the inner one is asked for "road" with an empty mask, and
  // the name "roadmask" is then written on the texture it returns.
  gfx::Texture* texture = gfx::GetTextureReadCallback()("road", "roadmask");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(askedMask, "");
  EXPECT_EQ(texture->MaskName(), "roadmask");
  gfx::Texture::Destroy(texture);
}

}  // namespace
