#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlFixture.h"
#include "NullEngineFixture.h"
#include "SquareAtomic.h"
#include "render/AtomicRenderModes.h"
#include "core/GameState.h"
#include "game/SamplesPassed.h"
#include "gfx/CameraRender.h"
#include "render/RpAtomicExtInfos.h"
#include "render/TRenderEngine.h"
#include "render/TSortedAtomics.h"
#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "gfx/MatFX.h"
#include "gfx/Material.h"
#include "gfx/PngImage.h"
#include "gfx/Raster.h"
#include "gfx/TexDictionary.h"
#include "gfx/Texture.h"
#include "gfx/Toolkit2d.h"
#include "gfx/World.h"
#include "sfx/TCamera.h"
#include "support/TempDir.h"

namespace {

// A render engine started on GL as gTRenderEngine, its cameras drawing into one 640 x 480
// picture with depth, as the game's do. Cameras look along +z from the origin.
class FramesGl : public EngineFixture {
 protected:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  FramesGl() : EngineFixture(gfx::gl::CreateGlDevice) {}

  void SetUp() override {
    EngineFixture::SetUp();
    picture = gfx::RasterCreate(kWidth, kHeight, 32, gfx::RasterType::kCamera);
    depth = gfx::RasterCreate(kWidth, kHeight, 24, gfx::RasterType::kZBuffer);
    gfx::Open2d(picture);
    gGameState = 2;
  }

  void TearDown() override {
    gSortedAtomics.Clear();
    gGameState = 0;
    DestroyAtomicsWithFrames(atomics);
    for (TCamera** camera : {&engine->raceCamera, &engine->interfaceCamera}) {
      if (!*camera) continue;
      (*camera)->Destroy();
      delete *camera;
      *camera = nullptr;
    }
    if (engine->objectsCamera) {
      gfx::Frame* f = engine->objectsCamera->GetFrame();
      gfx::Camera::Destroy(engine->objectsCamera);
      gfx::Frame::Destroy(f);
      engine->objectsCamera = nullptr;
    }
    for (gfx::World** world : {&engine->trackWorld, &engine->objectsWorld}) {
      gfx::World::Destroy(*world);
      *world = nullptr;
    }
    gfx::RasterDestroy(picture);
    gfx::RasterDestroy(depth);
    EngineFixture::TearDown();
  }

  std::vector<int> Pixel(int x, int y) { return ReadPixel(*picture, x, y); }

  static gfx::World* CreateWorld() { return gfx::World::Create({{1000, 1000, 1000}, {-1000, -1000, -1000}}); }

  // A square of half size h at depth z in the colour of its material, in the world with a mode.
  gfx::Atomic* AddSquare(gfx::World* world, float z, float h, gfx::Rgba colour, int32_t mode) {
    gfx::Material* material = gfx::Material::Create();
    material->color = colour;
    gfx::Atomic* a = CreateSquareAtomic(z, h, gfx::kGeometryModulateMaterialColor, material);
    AtomicSetRenderMode(a, mode);
    world->AddAtomic(a);
    atomics.push_back(a);
    return a;
  }

  // The race camera in the track world (which may be null) and the objects camera in the
  // objects world, both on the one picture.
  void MakeRaceCameras() {
    engine->raceCamera = new TCamera(engine->trackWorld, picture, depth);
    engine->raceCamera->camera->viewWindow = {0.5f, 0.375f};
    engine->objectsWorld = CreateWorld();
    engine->objectsCamera = gfx::Camera::Create();
    engine->objectsCamera->SetFrame(gfx::Frame::Create());
    engine->objectsCamera->raster = picture;
    engine->objectsCamera->zRaster = depth;
    engine->objectsCamera->viewWindow = {0.5f, 0.375f};
    engine->objectsWorld->AddCamera(engine->objectsCamera);
  }

  gfx::Raster* picture = nullptr;
  gfx::Raster* depth = nullptr;
  std::vector<gfx::Atomic*> atomics;
};

void WritePng(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
  gfx::Image image;
  image.width = image.height = 2;
  for (int i = 0; i < 4; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, 255});
  ASSERT_TRUE(gfx::WritePngImage(path.c_str(), image));
}

TEST_F(FramesGl, LoadingScreenBarGrowsFromItsPlaceToItsFullWidth) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd(dir.Path());
  dir.Write("Interfaces/Textures/keep", "");
  WritePng("INTERFACES\\TEXTURES\\INTERFACE_chargement.png", 0, 0, 255);
  WritePng("INTERFACES\\TEXTURES\\loading.png", 255, 0, 0);
  engine->interfaceCamera = new TCamera(nullptr, picture, depth);

  // The full bar is 540 x 21 at (52, 30) from the top left, over the background.
  DrawLoadingScreen(100);
  EXPECT_THAT(Pixel(52, 30), NearRgba(255, 0, 0, 255));
  EXPECT_THAT(Pixel(591, 50), NearRgba(255, 0, 0, 255));
  EXPECT_THAT(Pixel(320, 40), NearRgba(255, 0, 0, 255));
  for (auto [x, y] : {std::pair{51, 40}, {592, 40}, {320, 29}, {320, 51}, {320, 240}, {0, 479}})
    EXPECT_THAT(Pixel(x, y), NearRgba(0, 0, 255, 255)) << x << "," << y;

  DrawLoadingScreen(50);
  EXPECT_THAT(Pixel(321, 40), NearRgba(255, 0, 0, 255));
  EXPECT_THAT(Pixel(323, 40), NearRgba(0, 0, 255, 255));

  DrawLoadingScreen(0);
  EXPECT_THAT(Pixel(200, 40), NearRgba(0, 0, 255, 255));

  // Both textures were read once into the engine's dictionary, which stays the current one.
  EXPECT_NE(engine->texDictionary->Find("loading"), nullptr);
  EXPECT_NE(engine->texDictionary->Find("INTERFACE_chargement"), nullptr);
  EXPECT_EQ(gfx::TexDictionary::GetCurrent(), engine->texDictionary);
}

TEST_F(FramesGl, LoadingScreenWithoutTexturesDrawsPlainRectangles) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd(dir.Path());
  engine->interfaceCamera = new TCamera(nullptr, picture, depth);
  DrawLoadingScreen(100);
  EXPECT_THAT(Pixel(320, 40), NearRgba(255, 255, 255, 255));
  EXPECT_THAT(Pixel(320, 240), NearRgba(255, 255, 255, 255));
}

TEST_F(FramesGl, TrackWorldIsTexturedAndFoggedTowardsTheClipDistance) {
  // One textured square of the track's static geometry, 20 units away: halfway between the fog
  // distance (10) and the clip distance (30), so half fog colour and half texture.
  engine->trackWorld = CreateWorld();
  gfx::WorldSector* sector = engine->trackWorld->Sectors().front();
  const float xy[4][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
  for (const auto& p : xy) {
    sector->vertices.push_back({p[0], p[1], 20});
    sector->prelit.push_back({255, 255, 255, 255});
  }
  sector->texCoords = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  sector->triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
  gfx::Raster* image = gfx::RasterCreate(1, 1, 32, gfx::RasterType::kTexture);
  uint8_t* p = gfx::RasterLock(image);
  p[0] = p[1] = p[2] = 200;
  p[3] = 255;
  gfx::RasterUnlock(image);
  gfx::Texture* texture = gfx::Texture::Create(image);
  gfx::Material* material = gfx::Material::Create();
  material->SetTexture(texture);
  gfx::Texture::Destroy(texture);
  engine->trackWorld->AddMaterial(material);
  gfx::Material::Destroy(material);
  engine->trackWorld->flags = gfx::kGeometryTextured | gfx::kGeometryPrelit;
  MakeRaceCameras();
  engine->fogDistance = 10;
  engine->clipDistance = 30;
  engine->fogColour[0] = 0;
  engine->fogColour[1] = 0;
  engine->fogColour[2] = 255;

  engine->RenderRace();
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(100, 100, 227, 255));
  EXPECT_THAT(Pixel(2, 2), NearRgba(0, 0, 255, 1)) << "cleared to the fog colour around it";
}

TEST_F(FramesGl, TransparentObjectsBlendBackToFrontOverTheOpaqueOnes) {
  MakeRaceCameras();
  // Added nearest first, so that only the sorting draws them farthest first.
  AddSquare(engine->objectsWorld, 10, 2, {0, 255, 0, 128}, kRenderModeTransparent);
  AddSquare(engine->objectsWorld, 15, 4, {0, 0, 255, 128}, kRenderModeTransparent);
  AddSquare(engine->objectsWorld, 20, 8, {255, 0, 0, 255}, kRenderModeOpaque);
  engine->RenderRace();
  // Red, then blue half over it, then green half over both.
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(63, 128, 64, 255));
}

TEST_F(FramesGl, MultiplyingEntryDarkensWhatIsBehindIt) {
  MakeRaceCameras();
  gfx::Atomic* filter = AddSquare(engine->objectsWorld, 10, 2, {128, 255, 255, 255}, kRenderModeTransparent);
  RpAtomicExtInfosSetAlpha(filter, 3);
  AddSquare(engine->objectsWorld, 20, 8, {255, 255, 0, 255}, kRenderModeOpaque);
  engine->RenderRace();
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(128, 255, 0, 255));
}

// The pods' solid parts are drawn before the track world's geometry and its other atomics: the
// track behind them then passes no sample, and the picture is the one the world draws in its own
// order. A see-through part of a pod still goes after the track and is laid over it.
TEST_F(FramesGl, APodsSolidPartsGoFirstSoThatTheTrackBehindThemPassesNoSampleAndThePictureIsTheSame) {
  engine->trackWorld = CreateWorld();
  MakeRaceCameras();
  AddSquare(engine->trackWorld, 20, 8, {200, 200, 200, 255}, kRenderModeOpaque);
  AddSquare(engine->trackWorld, 10, 1, {255, 0, 0, 255}, kRenderModePod);
  gfx::Atomic* glass = AddSquare(engine->trackWorld, 9, 0.5f, {0, 0, 255, 128}, kRenderModePod);
  glass->GetFrame()->Translate({3, 0, 9}, gfx::CombineOp::Replace);
  gfx::Camera* camera = engine->raceCamera->camera;
  struct Drawn {
    std::vector<uint8_t> picture;
    long samples = 0;
  } drawn[2];
  for (const bool solidFirst : {false, true}) {
    ASSERT_TRUE(gfx::CameraClear(camera, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ));
    ASSERT_TRUE(gfx::CameraBeginUpdate(camera));
    ::SetRenderState(gfx::kRenderStateVertexAlphaEnable, 0);
    SetAlphaBlending();
    SetDepthStates(1, 1);
    gametest::SamplesPassed samples;
    samples.Begin();
    if (solidFirst) {
      RenderSolidPodsFirst(*engine->trackWorld);
    } else {
      engine->trackWorld->Render();
    }
    drawn[solidFirst].samples = samples.End();
    gfx::CameraEndUpdate(camera);
    drawn[solidFirst].picture = gfx::EngineDevice()->ReadRaster(*picture);
  }
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(255, 0, 0, 255));
  long podPixels = 0;
  for (size_t i = 0; i + 3 < drawn[1].picture.size(); i += 4) podPixels += drawn[1].picture[i] == 255;
  ASSERT_GT(podPixels, 10000);
  ASSERT_EQ(drawn[0].picture.size(), drawn[1].picture.size());
  EXPECT_TRUE(drawn[0].picture == drawn[1].picture) << "the pictures differ";
  // The see-through part half over the track, not over the cleared black.
  const std::vector<uint8_t>& p = drawn[1].picture;
  int glassPixels = 0;
  for (size_t i = 0; i + 3 < p.size(); i += 4) glassPixels += p[i] == p[i + 1] && p[i] > 90 && p[i] < 110 && p[i + 2] > 220;
  EXPECT_GT(glassPixels, 1000);
  EXPECT_EQ(drawn[1].samples, drawn[0].samples - podPixels) << drawn[1].samples << " against " << drawn[0].samples;
}

// A white square bump-mapped with stripes one texel wide, lit from far along +x: each texel is
// higher or lower than its neighbour toward the light, so the relief darkens every other column
// of texels, where the square without its atomic's material effects shows white all over.
TEST_F(FramesGl, ABumpMapDarkensTheTexelsThatFaceAwayFromItsLight) {
  MakeRaceCameras();
  gfx::Raster* stripes = gfx::RasterCreate(8, 8, 32, gfx::RasterType::kTexture);
  uint8_t* p = gfx::RasterLock(stripes);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 4; ++c) p[(y * 8 + x) * 4 + c] = c == 3 || x % 2 ? 255 : 0;
  gfx::RasterUnlock(stripes);
  gfx::Texture* bump = gfx::Texture::Create(stripes);
  gfx::Frame* light = gfx::Frame::Create();
  light->Translate({1000, 0, 10}, gfx::CombineOp::Replace);
  gfx::Atomic* square = AddSquare(engine->objectsWorld, 10, 4, {255, 255, 255, 255}, kRenderModeOpaque);
  gfx::Geometry* g = square->GetGeometry();
  g->AddFlags(gfx::kGeometryTextured);
  g->texCoords.assign(1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  gfx::Material* white = g->Materials()[0];
  gfx::MaterialSetBumpMap(white, bump, light, 5.0f);
  // Four texels across the middle of the picture, 64 pixels each, from one read-back of it.
  const auto dark = [&] {
    const std::vector<uint8_t> rgba = gfx::EngineDevice()->ReadRaster(*picture);
    int count = 0;
    for (int x = kWidth / 2 - 128; x < kWidth / 2 + 128; ++x)
      if (rgba.at((static_cast<size_t>(kHeight / 2) * kWidth + x) * 4) < 128) ++count;
    return count;
  };
  engine->RenderRace();
  EXPECT_EQ(dark(), 0) << "plain white without the atomic's material effects";
  gfx::AtomicEnableMatFX(square);
  engine->RenderRace();
  EXPECT_GT(dark(), 96) << "the relief shows";
  EXPECT_LT(dark(), 160) << "on every other texel";
  gfx::MaterialSetBumpMap(white, bump, light, 0.0f);
  engine->RenderRace();
  EXPECT_EQ(dark(), 0) << "no strength, no relief";
  gfx::Texture::Destroy(bump);
  gfx::Frame::Destroy(light);
}

}  // namespace
