/*
 * Renders whole race and menu frames on a null device and checks what reached it: the order of the
 * passes, their render states and clip distances, and the pictures shown. The fixture builds
 * worlds, cameras and rasters; a test fills them with one-triangle clumps, clears the device's
 * record, renders and compares. Trace() turns the record into short lines for checking order,
 * while Calls() returns the full calls of one kind for checking details. Models are told apart by
 * their depth z, cameras by their raster. Much of the state is global, so what a test changes has
 * to be put back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "NullEngineFixture.h"
#include "core/AppState.h"
#include "render/AtomicRenderModes.h"
#include "render/ClumpHelpers.h"
#include "render/SectorRenderCallBack.h"
#include "core/GameState.h"
#include "render/TSortedAtomics.h"
#include "core/Timer.h"
#include "core/VideoSettings.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceMenu.h"
#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Geometry.h"
#include "gfx/Material.h"
#include "gfx/Raster.h"
#include "gfx/Toolkit2d.h"
#include "gfx/World.h"
#include "gfx/WorldSector.h"
#include "gfx/null/NullDevice.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TTrack.h"
#include "sfx/TCamera.h"

namespace {

using Kind = gfx::null::Call::Kind;
using ::testing::ElementsAre;

// The render engine's three worlds with their cameras, the menu interface with its entity
// managers, in a race (state 2). Every camera looks along +z from the origin and draws into a
// raster of its own, so that the record tells which camera each call is for.
class RenderFrames : public NullEngineFixture {
 protected:
  // The base fixture runs first, because the device and the engine used below come from what it
  // sets up.
  void SetUp() override {
    NullEngineFixture::SetUp();
    device = gfx::null::CurrentNullDevice();
    const gfx::BBox box{{1000, 1000, 1000}, {-1000, -1000, -1000}};
    // The order fixes the indices used later: rasters[0] is the race camera's, rasters[1] the
    // objects camera's and rasters[2] the interface camera's. The names are what Trace() prints
    // for them.
    for (const char* name : {"race", "objects", "interface"}) {
      gfx::Raster* raster = gfx::RasterCreate(64, 48, 32, gfx::RasterType::kCamera);
      rasterNames[raster] = name;
      rasters.push_back(raster);
    }
    // One depth raster serves all three cameras, so depth written by one pass is still there for
    // the next unless something clears it or turns the test off.
    depth = gfx::RasterCreate(64, 48, 24, gfx::RasterType::kZBuffer);
    engine->trackWorld = gfx::World::Create(box);
    engine->objectsWorld = gfx::World::Create(box);
    engine->interfaceWorld = gfx::World::Create(box);
    engine->raceCamera = new TCamera(engine->trackWorld, rasters[0], depth);
    // Unlike the two TCamera objects, this is a bare camera: its frame, its rasters and its place
    // in the world are set by hand, and TearDown has to free the frame by hand too.
    engine->objectsCamera = gfx::Camera::Create();
    engine->objectsCamera->SetFrame(gfx::Frame::Create());
    engine->objectsCamera->raster = rasters[1];
    engine->objectsCamera->zRaster = depth;
    engine->objectsWorld->AddCamera(engine->objectsCamera);
    engine->interfaceCamera = new TCamera(engine->interfaceWorld, rasters[2], depth);
    // Both values differ from the far clips the tests expect of other passes (5000 and 100000), so
    // a recorded farClip of 90 shows that the pass took the clip distance from here.
    engine->clipDistance = 90;
    engine->fogDistance = 40;
    gTInterfaceMenu = new TInterfaceMenu;
    gTInterfaceMenu->interfaceManager = new TEntityManager;
    gTrack = new TTrack;
    gGameState = 2;
    gFullScreen = 0;
    gSkipNextFlip = 0;
  }

  // Takes things down from user to used: first the interfaces and the track, then the clumps, the
  // cameras, the worlds and last the rasters. Deleting gTInterfaceGame is harmless in the tests
  // that never create it, since deleting null does nothing.
  void TearDown() override {
    delete gTInterfaceGame;
    gTInterfaceGame = nullptr;
    delete gTInterfaceMenu;
    gTInterfaceMenu = nullptr;
    delete gTrack;
    gTrack = nullptr;
    // The clumps are freed from the fixture's own list, whether they belong to an entity, to a
    // world or to neither, so a test must not destroy one itself.
    for (gfx::Clump* clump : clumps) gfx::Clump::Destroy(clump);
    for (TCamera** camera : {&engine->raceCamera, &engine->interfaceCamera}) {
      (*camera)->Destroy();
      delete *camera;
      *camera = nullptr;
    }
    // The frame is fetched before the camera goes, as it could not be asked for afterwards.
    gfx::Frame* frame = engine->objectsCamera->GetFrame();
    gfx::Camera::Destroy(engine->objectsCamera);
    gfx::Frame::Destroy(frame);
    engine->objectsCamera = nullptr;
    for (gfx::World* world : {engine->trackWorld, engine->objectsWorld, engine->interfaceWorld})
      gfx::World::Destroy(world);
    engine->trackWorld = engine->objectsWorld = engine->interfaceWorld = nullptr;
    for (gfx::Raster* raster : rasters) gfx::RasterDestroy(raster);
    gfx::RasterDestroy(depth);
    // The container is global and holds pointers to atomics just destroyed; left filled, it would
    // hand them to the next test's sorted pass.
    gSortedAtomics.Clear();
    gGameState = 0;
    gFullScreen = 0;
    gSkipNextFlip = 0;
    NullEngineFixture::TearDown();
  }

  // A clump of one triangle at depth z, in the world when one is given; mode 0 keeps the kit's
  // own callback, which draws at once.
  gfx::Clump* AddClump(gfx::World* world, float z, int32_t mode) {
    // The creator's references are dropped as soon as the new owner has its own: the geometry
    // keeps the material and the atomic keeps the geometry, so both Destroy calls here leave the
    // objects alive.
    gfx::Geometry* g = gfx::Geometry::Create(3, 1, gfx::kGeometryPositions);
    g->morphTargets[0].vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    g->AddMaterial(gfx::Material::Create());
    gfx::Material::Destroy(g->Materials()[0]);
    gfx::Atomic* atomic = gfx::Atomic::Create();
    atomic->SetGeometry(g);
    gfx::Geometry::Destroy(g);
    gfx::Clump* clump = gfx::Clump::Create();
    clump->SetFrame(gfx::Frame::Create());
    clump->GetFrame()->Translate({0, 0, z}, gfx::CombineOp::Replace);
    // The atomic shares the clump's frame, so the translation to z becomes the atomic's world
    // matrix, from which Trace() reads the depth back.
    atomic->SetFrame(clump->GetFrame());
    clump->AddAtomic(atomic);
    if (mode) AtomicSetRenderMode(atomic, mode);
    // Without a world the clump is reached only by whoever holds a pointer to it, as the track's
    // background is.
    if (world) WorldAddClumpAtomics(world, clump);
    clumps.push_back(clump);
    return clump;
  }

  // An interface element: its atomics are drawn in the interface world.
  TEntity* AddEntity(TEntityManager* manager, const char* name, float z, int32_t mode) {
    // The manager makes the entity, but its clump stays on the fixture's list and is freed in
    // TearDown.
    TEntity* entity = manager->CreateEntity(kEntityInterface, name, nullptr, nullptr, 0);
    entity->clump = AddClump(engine->interfaceWorld, z, mode);
    return entity;
  }

  // The record as short lines: "clear <camera> <flags>", "begin <camera>", "draw <z>" for a
  // model, "text" for a screen-space draw, "end", "show <camera> <vsync>".
  std::vector<std::string> Trace() const {
    std::vector<std::string> lines;
    for (const gfx::null::Call& c : device->calls) {
      // A call without a raster, or with one the fixture did not make, shows as "?", so an
      // unexpected target fails the comparison instead of breaking the lookup.
      const std::string camera = c.raster && rasterNames.count(c.raster) ? rasterNames.at(c.raster) : "?";
      switch (c.kind) {
        case Kind::kClear: lines.push_back("clear " + camera + " " + std::to_string(c.flags)); break;
        case Kind::kBeginUpdate: lines.push_back("begin " + camera); break;
        case Kind::kEndUpdate: lines.push_back("end"); break;
        case Kind::kShowRaster: lines.push_back("show " + camera + " " + std::to_string(c.flags)); break;
        case Kind::kStretchRaster: lines.push_back("stretch onto " + camera); break;
        case Kind::kDraw:
          // Element 14 of the world matrix is the translation along z. The cast drops the
          // fraction, so 5.0 gives "draw 5" and so would 5.9: models to be told apart need
          // different whole depths.
          lines.push_back(c.batch.screenSpace ? "text"
                                              : "draw " + std::to_string(static_cast<int>(c.batch.world.m[14])));
          break;
        default: break;
      }
    }
    return lines;
  }

  // The recorded calls of that kind, in order.
  std::vector<gfx::null::Call> Calls(Kind kind) const {
    // The calls are copied, so the result stays valid when the record is cleared or a further
    // frame is rendered.
    std::vector<gfx::null::Call> found;
    for (const gfx::null::Call& c : device->calls)
      if (c.kind == kind) found.push_back(c);
    return found;
  }

  // Borrowed from the null back end, so TearDown does not free it.
  gfx::null::NullDevice* device = nullptr;
  std::vector<gfx::Raster*> rasters;
  gfx::Raster* depth = nullptr;
  std::map<const gfx::Raster*, std::string> rasterNames;
  std::vector<gfx::Clump*> clumps;
};

// A full race frame with something to draw in the track, objects and interface worlds. The trace
// fixes the order of the passes, and the indices into begins and draws below follow from it.
TEST_F(RenderFrames, RaceWithoutBackgroundClearsToTheFogColourAndComposesItsPassesInOrder) {
  engine->fogColour[0] = 10;
  engine->fogColour[1] = 20;
  engine->fogColour[2] = 30;
  AddClump(engine->trackWorld, 5, 0);
  // The opaque model is drawn while its world is rendered; the transparent ones wait for the
  // sorted pass that follows. So 6 comes before 8 and 7 although it is the nearest of the three.
  AddClump(engine->objectsWorld, 6, kRenderModeOpaque);
  AddClump(engine->objectsWorld, 8, kRenderModeTransparent);
  AddClump(engine->objectsWorld, 7, kRenderModeTransparent);
  AddEntity(gTInterfaceMenu->interfaceManager, "logo", 3, kRenderModeInterface);
  device->calls.clear();

  EXPECT_EQ(engine->RenderRace(), 1);
  EXPECT_THAT(Trace(), ElementsAre("clear race 3",                             // no background: the whole picture
                                   "begin race", "end",                        // info
                                   "begin race", "draw 5", "end",              // track world
                                   "begin objects", "draw 6", "draw 8", "draw 7", "end",  // sorted far to near
                                   "begin interface", "draw 3", "end",         // in-game display
                                   "begin race", "end",                        // text
                                   "show race 1"));
  // Copied out, not bound by reference, because the vector Calls() returns is gone at the end of
  // the statement. The clear colour carries an alpha of 1, the fog colour checked below one of
  // 255.
  const gfx::null::Call clear = Calls(Kind::kClear).at(0);
  EXPECT_EQ(clear.color, (gfx::Rgba{10, 20, 30, 1}));
  // Counted along the trace, begins[0] is the info pass, [1] the track, [2] the objects, [3] the
  // display and [4] the texts.
  const std::vector<gfx::null::Call> begins = Calls(Kind::kBeginUpdate);
  EXPECT_FLOAT_EQ(begins[1].farClip, 90);
  EXPECT_FLOAT_EQ(begins[1].fogDistance, 40);
  EXPECT_FLOAT_EQ(begins[2].farClip, 90) << "the objects follow the clip distance too";
  EXPECT_FLOAT_EQ(begins[3].farClip, 5000);

  // The draws follow the trace as well: [0] is the track at 5, [1] to [3] are the objects at 6, 8
  // and 7, and [4] is the display's logo at 3.
  const std::vector<gfx::null::Call> draws = Calls(Kind::kDraw);
  const gfx::RenderStates& track = draws[0].states;
  EXPECT_EQ(track.value[gfx::kRenderStateFogEnable], 1u);
  EXPECT_EQ(track.value[gfx::kRenderStateFogType], gfx::kFogLinear);
  EXPECT_EQ(track.FogColor(), (gfx::Rgba{10, 20, 30, 255}));
  EXPECT_EQ(track.value[gfx::kRenderStateVertexAlphaEnable], 0u);
  EXPECT_EQ(draws[1].states.value[gfx::kRenderStateFogEnable], 0u) << "fog ends with the track world";
  EXPECT_EQ(draws[1].states.value[gfx::kRenderStateVertexAlphaEnable], 1u);
  EXPECT_EQ(draws[4].states.value[gfx::kRenderStateZTestEnable], 0u) << "the display is drawn over everything";
  EXPECT_EQ(draws[4].states.value[gfx::kRenderStateZWriteEnable], 0u);
}

// The sector callback is a plain function and cannot carry a target of its own, so the sector
// indices are collected in a global that is cleared before each render.
std::vector<int32_t> gSectorsDrawn;

gfx::WorldSector* RecordSector(gfx::WorldSector* sector) {
  gSectorsDrawn.push_back(sector->Index());
  return sector;
}

TEST_F(RenderFrames, RaceDrawsTheTrackSectorsSeenFromTheRaceCameraPlace) {
  // Two sectors split at x = 0: sector 0 sees only itself, sector 1 sees both.
  gfx::World* track = engine->trackWorld;
  gfx::PlaneSector split;
  // A leaf is written as the complement of its sector index: ~0, which is -1, leads to sector 0 on
  // the left, and ~1, which is -2, to sector 1 on the right.
  split.left = ~0;
  split.right = ~1;
  ASSERT_TRUE(track->SetSectorTree(2, {split}));
  for (gfx::WorldSector* sector : track->Sectors()) {
    sector->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    sector->triangles = {{{0, 1, 2}, 0}};
  }
  // Bit n of the mask stands for sector n: 0x01 lets sector 0 see just itself, 0x03 lets sector 1
  // see sectors 0 and 1.
  track->Sectors()[0]->visibility = {0x01};
  track->Sectors()[1]->visibility = {0x03};
  // SectorRenderCallBack decides by visibility and hands the sectors that pass to the saved
  // callback. With RecordSector in that place, gSectorsDrawn holds exactly the sectors let
  // through.
  gSavedSectorRenderCallBack = RecordSector;
  track->SetSectorRenderCallback(SectorRenderCallBack);
  const struct {
    float x;
    std::vector<int32_t> drawn;
  } cases[] = {{-5, {0}}, {5, {0, 1}}};
  // At x = -5 the camera is in sector 0, whose mask 0x01 gives {0}; at x = 5 it is in sector 1,
  // whose mask 0x03 gives {0, 1}.
  for (const auto& c : cases) {
    engine->raceCamera->GetFrame()->Translate({c.x, 0, 0}, gfx::CombineOp::Replace);
    gSectorsDrawn.clear();
    engine->RenderRace();
    EXPECT_EQ(gSectorsDrawn, c.drawn) << c.x;
  }
  // The saved callback is global and the base fixture is not seen to reset it, so the test takes
  // its own function out again.
  gSavedSectorRenderCallBack = nullptr;
}

// The background lies beyond the track's clip distance: drawn after the track, behind all of it,
// it fills only the pixels the track left.
TEST_F(RenderFrames, RaceBackgroundFillsWhatTheTrackLeftFromBeyondTheClipDistance) {
  TEntity sky(kEntityTrackObject, "sky", nullptr, nullptr, 0);  // the track's own, in no entity manager
  sky.clump = AddClump(nullptr, 50, 0);
  gTrack->background = &sky;
  AddClump(engine->trackWorld, 5, 0);
  engine->fogColour[2] = 200;
  device->calls.clear();

  engine->RenderRace();
  EXPECT_THAT(Trace(), ElementsAre("clear race 2",                                   // depth only
                                   "begin race", "end",                            // info
                                   "begin race", "draw 5", "end",                  // track world
                                   "begin race", "draw 50", "end",                 // background
                                   "begin objects", "end",                         // no interface objects:
                                   "begin interface", "end",                       // nothing drawn over
                                   "begin race", "end", "show race 1"));
  // The background adds a pass to the usual order: begins[1] is the track, [2] the background and
  // [3] the objects. The behindAll mark has to be set for the background alone and be gone again
  // for the objects.
  const std::vector<gfx::null::Call> begins = Calls(Kind::kBeginUpdate);
  EXPECT_FLOAT_EQ(begins[1].farClip, 90);
  EXPECT_FALSE(begins[1].behindAll);
  EXPECT_FLOAT_EQ(begins[2].farClip, 100000);
  EXPECT_TRUE(begins[2].behindAll);
  EXPECT_FALSE(begins[3].behindAll);
  // The fog colour goes along with the clear even though flags 2 leave the colours of the picture
  // untouched.
  EXPECT_EQ(Calls(Kind::kClear).at(0).color, (gfx::Rgba{0, 0, 200, 1}));
  // Draw 0 is the track model at 5, so draw 1 is the background at 50.
  const gfx::RenderStates states = Calls(Kind::kDraw).at(1).states;
  EXPECT_EQ(states.value[gfx::kRenderStateFogEnable], 0u);
  EXPECT_EQ(states.value[gfx::kRenderStateShadeMode], gfx::kShadeGouraud);
  EXPECT_EQ(states.value[gfx::kRenderStateZWriteEnable], 1u);
}

TEST_F(RenderFrames, PictureShownOnceWithVerticalRetraceAsThePlayerChoseAndTheSkippedFlipOnlyOnce) {
  // The retrace follows the player's choice in a window as in full screen: a window that never
  // waited for it drew its menus as fast as the processor went.
  struct Case {
    bool race;
    int32_t fullScreen;
    int32_t vsync;
    int32_t skip;
    std::vector<int> shows;  // vsync flag of each picture shown by two renders
  };
  // With skip 0, two renders show two pictures, hence {1, 1} or {0, 0}. With skip 1, the first
  // render shows none and uses the skip up, so one picture is left and the list has a single
  // entry.
  const Case cases[] = {
      {true, 0, 1, 0, {1, 1}}, {true, 1, 1, 0, {1, 1}}, {true, 0, 0, 0, {0, 0}}, {true, 1, 0, 0, {0, 0}},
      {true, 1, 1, 1, {1}},    {true, 0, 0, 1, {0}},    {false, 0, 1, 0, {1, 1}}, {false, 1, 0, 0, {0, 0}},
  };
  // The fixture does not reset the video settings, so the old choice is kept here and put back at
  // the end.
  const int32_t vsyncBefore = gVideoSettings.vsync;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.race << c.fullScreen << c.vsync << c.skip);
    gGameState = c.race ? 2 : 1;
    gVideoSettings.vsync = c.vsync;
    gFullScreen = c.fullScreen;
    gSkipNextFlip = c.skip;
    device->keepWholeRecord = true;  // both renders' shows
    device->calls.clear();
    for (int i = 0; i < 2; ++i) c.race ? engine->RenderRace() : engine->RenderMenu();
    std::vector<int> shows;
    for (const gfx::null::Call& call : Calls(Kind::kShowRaster)) {
      // A race is shown from the race camera's raster, a menu from the interface camera's.
      EXPECT_EQ(call.raster, c.race ? rasters[0] : rasters[2]);
      shows.push_back(call.flags);
    }
    EXPECT_EQ(shows, c.shows);
    EXPECT_EQ(gSkipNextFlip, 0);
    EXPECT_EQ(gRenderShowRasterStopwatch.stopped, 1) << "the skipped flip stops its phase too";
  }
  gVideoSettings.vsync = vsyncBefore;
}

// Three depths tell the entities apart: 5 for the menu, 7 for the popup and 9 for an entity that
// is hidden before the frame and so must appear nowhere in the trace. To draw the menu alone, the
// engine has to hide the popup for a while, which is why the visibilities are checked afterwards.
TEST_F(RenderFrames, MenuWithPopupDrawsTheMenuWithoutThePopupThenThePopupOverIt) {
  gGameState = 1;
  gTInterfaceMenu->popupManager = new TEntityManager;
  TEntityManager* menus = gTInterfaceMenu->interfaceManager;
  TEntityManager* popups = gTInterfaceMenu->popupManager;
  TEntity* menu = AddEntity(menus, "menu", 5, kRenderModeInterface);
  TEntity* popup = AddEntity(popups, "popup", 7, kRenderModeInterface);
  TEntity* hidden = AddEntity(popups, "hidden", 9, kRenderModeInterface);
  hidden->SetVisible(0);
  // The queued text marks the text pass in the trace and shows that it lies below the popup, whose
  // pass comes after it.
  ASSERT_EQ(engine->PrintText("fps", 40, 20, 0), 1);
  device->calls.clear();

  EXPECT_EQ(engine->RenderMenu(), 1);
  EXPECT_THAT(Trace(), ElementsAre("clear interface 3",
                                   "begin interface", "draw 5", "end",            // the menu alone
                                   "begin interface", "end",                      // progress bars
                                   "begin interface", "text", "end",              // debug texts, texts
                                   "begin interface", "draw 7", "draw 5", "end",  // the popup, menu entries again
                                   "begin interface", "end",                      // popup texts
                                   "show interface 1"));
  EXPECT_FLOAT_EQ(Calls(Kind::kBeginUpdate).at(0).farClip, 5000);
  EXPECT_EQ(menu->visible, 1);
  EXPECT_EQ(popup->visible, 1);
  EXPECT_EQ(hidden->visible, 0) << "each entity gets its own visibility back";
  // Being visible again is not enough: the atomics must also be back in the interface world, or
  // the next frame would not find them.
  EXPECT_EQ(menu->clump->Atomics()[0]->GetWorld(), engine->interfaceWorld);
  EXPECT_FLOAT_EQ(gfx::Get2dLayerDepth(), 1);
}

// Without a popup manager the frame has three updates instead of five: the popup pass and the
// popup texts fall away, and the menu entry at 5 is not drawn a second time.
TEST_F(RenderFrames, MenuWithoutPopupDrawsEveryEntityOnce) {
  gGameState = 1;
  AddEntity(gTInterfaceMenu->interfaceManager, "menu", 5, kRenderModeInterface);
  device->calls.clear();
  engine->RenderMenu();
  EXPECT_THAT(Trace(), ElementsAre("clear interface 3", "begin interface", "draw 5", "end", "begin interface", "end",
                                   "begin interface", "end", "show interface 1"));
}

TEST_F(RenderFrames, RacePopupPassHidesTheMenuEntitiesAndRestoresThem) {
  gTInterfaceMenu->popupManager = new TEntityManager;
  // Mode 0 draws at once, so both models show up directly in the world's own render and not in a
  // later sorted pass.
  TEntity* menu = AddEntity(gTInterfaceMenu->interfaceManager, "menu", 4, 0);
  AddEntity(gTInterfaceMenu->popupManager, "popup", 6, 0);
  device->calls.clear();

  engine->RenderRace();
  std::vector<std::string> trace = Trace();
  // The frame closes with three lines for the text pass and the picture, so the nine lines before
  // them belong to the interface: four for the display, two for the dimming and three for the
  // popup.
  const std::vector<std::string> interfaceCalls(trace.end() - 12, trace.end() - 3);
  EXPECT_THAT(interfaceCalls, ElementsAre("begin interface", "draw 4", "draw 6", "end",  // the display pass
                                          "begin interface", "end",                      // the dimming
                                          "begin interface", "draw 6", "end"));          // the popup alone
  EXPECT_EQ(menu->visible, 1);
  EXPECT_EQ(menu->clump->Atomics()[0]->GetWorld(), engine->interfaceWorld);
}

TEST_F(RenderFrames, RaceTextsDrawnThroughTheDisplayOrDroppedWithTheFrame) {
  gTInterfaceGame = new TInterfaceGame;
  // An ASSERT inside a lambda leaves only the lambda, so a failed PrintText marks the test as
  // failed but the lines after the call still run.
  auto queueTexts = [&] {
    ASSERT_EQ(engine->PrintText("red", 30, 130, 1), 1);
    ASSERT_EQ(engine->PrintText("display only", 30, 145, 2), 1);
  };
  // No interface objects of the menu's own: neither the display nor the texts are drawn, and
  // the texts do not pile up for later frames.
  queueTexts();
  device->calls.clear();
  engine->RenderRace();
  EXPECT_THAT(Trace(), ::testing::Not(::testing::Contains("text")));
  EXPECT_EQ(engine->textQueue.count, 0);

  // With one, every text is drawn through the display, whatever its charset.
  AddEntity(gTInterfaceMenu->interfaceManager, "menu", 4, 0);
  queueTexts();
  device->calls.clear();
  engine->RenderRace();
  std::vector<std::string> trace = Trace();
  // Both queued texts, with 1 and 2 as their last argument, have to arrive, and the queue must be
  // empty again afterwards.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "text"), 2);
  EXPECT_EQ(engine->textQueue.count, 0);
}

// When no camera update can begin, the frame still has to run to its end: nothing is drawn, no
// update is ended, the queued text is dropped and the picture is shown once. The same is asked of
// the menu in the second half.
TEST_F(RenderFrames, FailedUpdatesDrawNothingButThePictureIsStillShown) {
  AddClump(engine->trackWorld, 5, 0);
  AddEntity(gTInterfaceMenu->interfaceManager, "menu", 4, 0);
  ASSERT_EQ(engine->PrintText("lost", 0, 0, 0), 1);
  device->failBeginUpdate = true;
  device->calls.clear();
  EXPECT_EQ(engine->RenderRace(), 1);
  EXPECT_TRUE(Calls(Kind::kDraw).empty());
  EXPECT_TRUE(Calls(Kind::kEndUpdate).empty()) << "no end without a begin";
  EXPECT_EQ(Calls(Kind::kShowRaster).size(), 1u);
  EXPECT_EQ(engine->textQueue.count, 0);

  // The race frame emptied the queue, so a second text is needed to see that the menu drops its
  // texts too.
  gGameState = 1;
  ASSERT_EQ(engine->PrintText("lost", 0, 0, 0), 1);
  device->calls.clear();
  EXPECT_EQ(engine->RenderMenu(), 1);
  EXPECT_EQ(Calls(Kind::kShowRaster).size(), 1u);
  EXPECT_EQ(engine->textQueue.count, 0);
  device->failBeginUpdate = false;
}

TEST_F(RenderFrames, ObjectCountsAndPhaseTimesForTheProfilingDisplay) {
  // Three models in the objects world and one in the track world: the counters must end at 3, not
  // 4, although all of them use the same render callback.
  for (float z : {5.0f, 6.0f, 7.0f}) AddClump(engine->objectsWorld, z, kRenderModeOpaque);
  AddClump(engine->trackWorld, 9, kRenderModeOpaque);  // counted by the callback, but not in the objects phase
  // The counters are global and may hold the sums of earlier renders, so they start from zero
  // here.
  gObjectCountBeforePvs = gObjectCountAfterPvs = 0;
  TStopwatch* const phases[] = {
      &gRenderSfxUpdateStopwatch,   &gRenderWarpStopwatch,       &gRenderInfoStopwatch,
      &gRenderSfxDisplayStopwatch,  &gRenderWorldRenderStopwatch, &gRenderBeginUpdateStopwatch,
      &gRenderWorldObjetStopwatch,  &gRenderInterfaceGameStopwatch, &gRenderTextStopwatch,
      &gRenderShowRasterStopwatch};
  for (TStopwatch* phase : phases) phase->Start();
  engine->RenderRace();
  EXPECT_EQ(gObjectCountBeforePvs, 3u);
  EXPECT_EQ(gObjectCountAfterPvs, 3u);
  // The frame has no texts and no interface entities, so this also covers phases that find nothing
  // to draw: they must stop their watch all the same.
  for (const TStopwatch* phase : phases) EXPECT_EQ(phase->stopped, 1) << "each phase is timed from start to end";
}

}  // namespace
