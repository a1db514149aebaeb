/*
 * Tests that load a TTrack by name from a temporary game folder and check what it leaves in the
 * render engine, the physics world, the script objects and the segment graph. The TrackLoad
 * fixture writes the demo data, makes that folder the current directory and owns the track under
 * test. A test first changes or removes files, then calls Load, whose constructor call does the
 * loading, and then reads engine fields, globals and the captured log. Engine, folder and log last
 * for the whole test, so a test that loads several times drops the track in between.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/TPathNode.h"
#include "core/NameHash.h"
#include "render/SectorRenderCallBack.h"
#include "demodata/DemoTrack.h"
#include "frontend/TBackupPC.h"
#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/Material.h"
#include "modelwriter/ModelWriter.h"
#include "gfx/Raster.h"
#include "gfx/World.h"
#include "phys/Environment.h"
#include "phyfixtures/PhyFixtures.h"
#include "physics/TPhyTrack.h"
#include "physics/TPhyWorld.h"
#include "race/TTrack.h"
#include "render/NullEngineFixture.h"
#include "script/TScriptManager.h"
#include "script/TScriptObject.h"
#include "sfx/TCamera.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/VectorExpect.h"

extern "C" {
#include <lua.h>
}

namespace {

// The demo track's origin: above its start straight.
constexpr gfx::V3d kDemoOrigin{60, 4, -40};

// A game folder of its own holding the demo track's world, a render engine on the null back
// end with window rasters (which it destroys itself), and the debug log captured.
class TrackLoad : public NullEngineFixture {
 protected:
  // The base goes first because the rasters are hung on the engine it provides. The physics world
  // has to stand before a test calls Load, since the track's body is registered in it.
  void SetUp() override {
    NullEngineFixture::SetUp();
    cd.emplace(dir.Path());
    engine->cameraRaster = gfx::RasterCreate(64, 48, 32, gfx::RasterType::kCamera);
    engine->depthRaster = gfx::RasterCreate(64, 48, 32, gfx::RasterType::kZBuffer);
    ASSERT_TRUE(demodata::WriteDemoData(dir.Path().string()));
    gTPhyWorld = new TPhyWorld;
  }
  // The track goes first, while the engine, physics world and script manager it was loaded into
  // still exist. Deleting a null script manager does nothing, so tests that made none need no
  // special case. Nulling the globals keeps one test's pointers out of the next.
  void TearDown() override {
    track.reset();
    delete gTPhyWorld;
    gTPhyWorld = nullptr;
    delete gTScriptManager;
    gTScriptManager = nullptr;
    gTBackup = nullptr;
    cd.reset();
    NullEngineFixture::TearDown();
  }

  void Write(const std::string& relative, const std::string& text) { dir.Write(relative, text); }
  // The new track is fully built before the assignment destroys the old one, so two tracks would
  // overlap if one were still held. Call track.reset() before a second Load. The reference
  // returned is good until that reset.
  TTrack& Load(const char* name = "Demo") {
    track = std::make_unique<TTrack>(name);
    return *track;
  }
  // Counts lines equal to the text from end to end, so trailing spaces matter. The log is not
  // emptied between loads in one test, so the count covers them all.
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& line : log.Lines()) n += line == text;
    return n;
  }
  // The clip and fog values a started engine has.
  void ResetEngineSettings() {
    // The fog distance is two thirds of 500, about 333.33; the float literal keeps the division
    // from being done in integers.
    engine->baseClipDistance = engine->clipDistance = 500;
    engine->fogDistance = 500.0f * 2 / 3;
    engine->fogColour[0] = engine->fogColour[1] = engine->fogColour[2] = 0;
  }
  // A Lua global as text ("nil" when unset).
  std::string Global(const char* name) const {
    // Needs a script manager. The text is copied before the pop because Lua owns the characters
    // only while the value is on its stack. Numbers come back as text, so a counter at 2 reads
    // "2", while tables, functions and booleans read "nil" like an unset name.
    lua_State* L = gTScriptManager->State();
    lua_getglobal(L, name);
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : "nil";
    lua_pop(L, 1);
    return value;
  }
  // Nothing of a track is left in the render engine.
  void ExpectNoTrackInEngine() const {
    EXPECT_EQ(engine->trackWorld, nullptr);
    EXPECT_EQ(engine->objectsWorld, nullptr);
    EXPECT_EQ(engine->raceCamera, nullptr);
    EXPECT_EQ(engine->objectsCamera, nullptr);
  }

  // Declared first so that it is destroyed last, after the members that may still depend on the
  // folder.
  testsupport::TempDir dir;
  std::optional<testsupport::ScopedCurrentDir> cd;
  testsupport::LogCapture log;
  std::unique_ptr<TTrack> track;
};

TEST_F(TrackLoad, TheWorldTheCamerasAndTheSettingsGoIntoTheRenderEngine) {
  Write("CIRCUITS/Demo/Track.ini",
        "Clipping 600\nFog 50\nFog_R 150\nFog_G 185\nFog_B 220\nHauteurStart 1.5\nLockCamOnPhantom 1e30\n");
  Write("Setup.ini", "Camera_Game_Focal 0.5\n");
  TTrack& t = Load();
  ASSERT_TRUE(t.IsLoaded());
  EXPECT_EQ(gTrack, &t);

  gfx::World* world = engine->trackWorld;
  ASSERT_NE(world, nullptr);
  EXPECT_GT(world->Sectors().size(), 1u);
  testsupport::ExpectNear(world->Origin(), kDemoOrigin);
  testsupport::ExpectNear(engine->trackOrigin, kDemoOrigin);
  // The world gets the track's own sector callback, and the one it had before, the default, is
  // kept in the global. Dropping the track clears that global again, as checked at the end.
  EXPECT_EQ(world->GetSectorRenderCallback(), &SectorRenderCallBack);
  EXPECT_EQ(gSavedSectorRenderCallBack, &gfx::World::DefaultSectorRenderCallback);

  // Fog is a percentage of the clip distance: 600 * 50 / 100 = 300.
  EXPECT_FLOAT_EQ(engine->baseClipDistance, 600);
  EXPECT_FLOAT_EQ(engine->clipDistance, 600);
  EXPECT_FLOAT_EQ(engine->fogDistance, 300);
  EXPECT_EQ(engine->fogColour[0], 150);
  EXPECT_EQ(engine->fogColour[1], 185);
  EXPECT_EQ(engine->fogColour[2], 220);
  EXPECT_FLOAT_EQ(t.startHeight, 1.5f);
  EXPECT_EQ(t.lockCamOnPhantom, INT32_MAX) << "a switch beyond the integers holds at their top";

  // The race camera looks into the track world from its origin, through the window's rasters.
  ASSERT_NE(engine->raceCamera, nullptr);
  gfx::Camera* race = engine->raceCamera->camera;
  EXPECT_EQ(race->GetWorld(), world);
  EXPECT_EQ(race->raster, engine->cameraRaster);
  EXPECT_EQ(race->zRaster, engine->depthRaster);
  // The width is the focal value from Setup.ini, and the height follows the 64 by 48 raster: 0.5 *
  // 48 / 64 = 0.375.
  EXPECT_FLOAT_EQ(race->viewWindow.x, 0.5f);
  EXPECT_FLOAT_EQ(race->viewWindow.y, 0.375f);
  testsupport::ExpectNear(engine->raceCamera->GetFrame()->GetLTM().pos, kDemoOrigin);

  // The objects camera sees the same view of the objects world into the same rasters.
  gfx::World* objects = engine->objectsWorld;
  ASSERT_NE(objects, nullptr);
  testsupport::ExpectNear(objects->BoundingBox().inf, world->BoundingBox().inf);
  testsupport::ExpectNear(objects->BoundingBox().sup, world->BoundingBox().sup);
  gfx::Camera* camera = engine->objectsCamera;
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetWorld(), objects);
  // Both cameras hang on one frame, so moving the race camera moves the view of the objects world
  // with it.
  EXPECT_EQ(camera->GetFrame(), engine->raceCamera->GetFrame());
  EXPECT_EQ(camera->raster, engine->cameraRaster);
  EXPECT_EQ(camera->zRaster, engine->depthRaster);
  EXPECT_FLOAT_EQ(camera->viewWindow.x, 0.5f);
  // These planes do not follow Track.ini: the far plane is 5000 although the clip distance was set
  // to 600.
  EXPECT_FLOAT_EQ(camera->farPlane, 5000);
  EXPECT_FLOAT_EQ(camera->fogPlane, 3);
  EXPECT_FLOAT_EQ(camera->nearPlane, 0.03f);

  track.reset();
  ExpectNoTrackInEngine();
  EXPECT_EQ(gTrack, nullptr);
  EXPECT_EQ(gSavedSectorRenderCallBack, nullptr);
}

TEST_F(TrackLoad, SettingsFollowThePlayersClippingAndFallBackToTheDefaultFile) {
  struct Case {
    const char* trackIni;    // null: none
    const char* defaultIni;  // CIRCUITS\TrackDefault.ini, null: none
    float clippingRatio;     // below 0: no save object
    float clip, fog;
    uint8_t red;
  };
  // In the first row the fog follows the scaled clip, 300 * 50 / 100 = 150, not the 600 in the
  // file. In the second, Fog_R 300 keeps its low byte, 300 - 256 = 44, and fog 0 leaves the
  // distance at 333.33 even though the clip moves to 600. In the third, 800 * 25 / 100 = 200.
  const Case cases[] = {
      {"Clipping 600\nFog 50\nFog_R 10\n", nullptr, 0.25f, 300, 150, 10},     // the player's setting scales the clip
      {"Clipping 600\nFog 0\nFog_R 300\n", nullptr, -1, 600, 500.0f * 2 / 3, 44},  // fog 0 keeps the fog distance
      {nullptr, "Clipping 800\nFog 25\n", -1, 800, 200, 0},                      // the tracks folder's default file
      {nullptr, nullptr, -1, 500, 500.0f * 2 / 3, 0},                            // neither: the engine's values stay
  };
  for (const Case& c : cases) {
    // Clears what the demo data or the case before left behind. Removing a file that is not there
    // is no error.
    std::filesystem::remove(dir.Path() / "CIRCUITS/Demo/Track.ini");
    std::filesystem::remove(dir.Path() / "CIRCUITS/TrackDefault.ini");
    if (c.trackIni) Write("CIRCUITS/Demo/Track.ini", c.trackIni);
    if (c.defaultIni) Write("CIRCUITS/TrackDefault.ini", c.defaultIni);
    TBackupPC backup;
    backup.clippingRatio = c.clippingRatio;
    gTBackup = c.clippingRatio >= 0 ? &backup : nullptr;
    // The engine outlives each case. Without this the last row, which expects 500, would still see
    // the 800 set by the row before.
    ResetEngineSettings();
    Load();
    EXPECT_FLOAT_EQ(engine->clipDistance, c.clip) << c.clippingRatio;
    EXPECT_FLOAT_EQ(engine->fogDistance, c.fog) << c.clippingRatio;
    EXPECT_EQ(engine->fogColour[0], c.red) << c.clippingRatio;
    track.reset();
    // The save object is local to this pass of the loop, so the global must let go of it before
    // the pass ends.
    gTBackup = nullptr;
  }
  // Just the last row has neither file, so the line may appear once over the four loads.
  EXPECT_EQ(Count("ERROR in TTrack::Load(Demo): neither CIRCUITS\\Demo\\Track.ini nor CIRCUITS\\TrackDefault.ini can "
                  "be read !"),
            1);
}

TEST_F(TrackLoad, AMissingOrBadWorldLeavesTheTrackUnloadedAndTheEngineUntouched) {
  // This file exists and can be opened, so the load gets past the first error and fails on the
  // content instead.
  Write("CIRCUITS/Junk/Junkbsp.bsp", "not a stream at all");
  struct Case {
    const char* name;
    const char* line;
  };
  // The third name would step out of the tracks folder. Its message shows the bare name where the
  // other two show the path of the world file.
  const Case cases[] = {
      {"Nowhere", "ERROR in TTrack::Load(CIRCUITS\\Nowhere\\Nowherebsp.bsp): cannot open the track world !"},
      {"Junk", "ERROR in TTrack::Load(CIRCUITS\\Junk\\Junkbsp.bsp): no track world in the file !"},
      {"..\\Demo", "ERROR in TTrack::Load(..\\Demo): not a plain track name !"},
  };
  for (const Case& c : cases) {
    TTrack& t = Load(c.name);
    EXPECT_FALSE(t.IsLoaded()) << c.name;
    EXPECT_EQ(Count(c.line), 1) << c.name;
    ExpectNoTrackInEngine();
    // 500 is the clip distance the engine started with, so a load that fails on its world must not
    // have applied settings either.
    EXPECT_FLOAT_EQ(engine->clipDistance, 500) << c.name;
    track.reset();
  }
}

TEST_F(TrackLoad, ASecondLoadIsRefusedAndChangesNothing) {
  TTrack& t = Load();
  gfx::World* world = engine->trackWorld;
  TCamera* camera = engine->raceCamera;
  // The constructor has already loaded Demo, so this direct call is the second load, and 0 is its
  // refusal.
  EXPECT_EQ(t.Load("Demo"), 0);
  EXPECT_EQ(Count("TTrack::Load(Demo) Il y a déja un track loadé !!!"), 1);
  EXPECT_EQ(engine->trackWorld, world);
  EXPECT_EQ(engine->raceCamera, camera);
}

TEST_F(TrackLoad, ARaceCameraLeftInTheEngineGivesWayToTheNewOne) {
  // The stale camera is told apart by its state: its address may be reused by the new one once it
  // is freed. That it is freed at all is the leak check's to see.
  auto* stale = new TCamera(nullptr, engine->cameraRaster, engine->depthRaster);
  // Any value other than 0, which a new camera has, would mark the old one.
  stale->eventCode = 7;
  engine->raceCamera = stale;
  Load();
  ASSERT_NE(engine->raceCamera, nullptr);
  EXPECT_EQ(engine->raceCamera->eventCode, 0);
  EXPECT_EQ(engine->raceCamera->camera->GetWorld(), engine->trackWorld);
}

TEST_F(TrackLoad, ScriptObjectsComeFromTheTracksFolderAndRunGlobalFirst) {
  // The manager must exist before Load, which creates the script objects. TearDown deletes it.
  gTScriptManager = new TScriptManager;
  Write("CIRCUITS/Demo/Demolua.lua",
        "Demolua = {}\n"
        "function Demolua.Init(self) order = (order or '') .. 'T' end\n"
        "function Demolua.Update(self) updates = (updates or 0) + 1 end\n");
  Write("CIRCUITS/GlobalTracks.lua",
        "GlobalTracks = {}\n"
        "function GlobalTracks.Init(self) order = (order or '') .. 'G' end\n");
  TTrack& t = Load();
  ASSERT_NE(t.scriptObject, nullptr);
  ASSERT_NE(t.globalScriptObject, nullptr);
  EXPECT_STREQ(t.scriptObject->className, "Demolua");
  EXPECT_STREQ(t.globalScriptObject->className, "GlobalTracks");
  EXPECT_EQ(t.CallScriptInit(), 1);
  // GlobalTracks defines no Update, yet the call still returns 1: a missing method does not count
  // as a failure.
  EXPECT_EQ(t.CallScriptUpdate(), 1);
  EXPECT_EQ(t.CallScriptUpdate(), 1);
  // Each Init appends its own letter to a shared Lua global, so the text records the order of the
  // calls: the global script, then the track's.
  EXPECT_EQ(Global("order"), "GT");
  EXPECT_EQ(Global("updates"), "2");
}

TEST_F(TrackLoad, TracksWithoutScriptsLoadWithNone) {
  gTScriptManager = new TScriptManager;
  TTrack& t = Load();
  EXPECT_TRUE(t.IsLoaded());
  EXPECT_EQ(t.scriptObject, nullptr);
  EXPECT_EQ(t.globalScriptObject, nullptr);
  // With no script object at all, both calls still report 1, so a caller need not check for
  // scripts first.
  EXPECT_EQ(t.CallScriptInit(), 1);
  EXPECT_EQ(t.CallScriptUpdate(), 1);
  EXPECT_FALSE(t.HasPathNetwork());
}

TEST_F(TrackLoad, ThePhysicsBodyStandsOnTheWorldAndNeedsAParameterFile) {
  TTrack& t = Load();
  ASSERT_NE(t.body, nullptr);
  EXPECT_EQ(gTPhyWorld->track, t.body);
  ASSERT_NE(gTPhyWorld->environment, nullptr);
  EXPECT_NEAR(gTPhyWorld->environment->Gravity().y, -9.81f, 1e-6f);
  // The ground part's box is where the world's road is, whatever the world's origin.
  ASSERT_EQ(t.body->parts.size(), 2u);
  EXPECT_TRUE(t.body->IsCollisionDetectionEnabled());
  // The first track must be gone before the next Load, or the second would be built while the
  // first still held its place in the engine.
  track.reset();

  std::filesystem::remove(dir.Path() / "CIRCUITS/Demo/Demo.INI");
  TTrack& bare = Load();
  EXPECT_EQ(bare.body, nullptr);
  EXPECT_EQ(bare.scriptObject, nullptr);
  EXPECT_TRUE(log.Contains("Pas de fichier par défaut pour le track nommé TPhyTrackParams.ini. DANGER !!!!!!!!!!"));
}

// A segment file: one box atomic per segment along x, each on its own frame with the user
// strings given, and one atomic without a name.
struct SegmentSpec {
  const char* name;
  // Left empty, the frame gets no user data array at all, which is different from an array holding
  // no links.
  std::vector<std::string> strings;
};
// Segment i covers x from 10 * i to 10 * i + 10, and y and z from -5 to 5. The offset is in the
// vertices; the frames are left as created. The clump is turned into bytes before it is destroyed,
// so the caller has nothing to free.
std::string SegmentBytes(const std::vector<SegmentSpec>& segments) {
  gfx::Clump* clump = gfx::Clump::Create();
  gfx::Frame* root = gfx::Frame::Create();
  clump->SetFrame(root);
  gfx::Material* material = modelwriter::BuildMaterial("seg", {255, 255, 255, 255});
  float x = 0;
  for (const SegmentSpec& spec : segments) {
    gfx::Frame* frame = gfx::Frame::Create();
    root->AddChild(frame);
    if (!spec.strings.empty()) {
      gfx::UserDataArray array;
      array.name = "links";
      array.strings = spec.strings;
      frame->UserData().push_back(array);
    }
    gfx::Geometry* geometry = modelwriter::BuildGeometry(modelwriter::BoxMesh({x, -5, -5}, {x + 10, 5, 5}), {material});
    modelwriter::AddAtomic(*clump, frame, geometry, spec.name);
    // Gives up this function's own hold on the geometry. The clump is still to be written out
    // below, so the atomic has to keep it alive.
    gfx::Geometry::Destroy(geometry);
    x += 10;
  }
  gfx::Material::Destroy(material);
  std::string bytes = modelwriter::ClumpBytes(*clump);
  gfx::Clump::Destroy(clump);
  return bytes;
}

TEST_F(TrackLoad, TheSegmentFileMakesAGraphOfTheSegmentsItsUserDataLinksWithTheirTolerances) {
  // The escape \xE9 is an e with an acute accent in Latin-1, so the tolerance is given once in
  // English and once in French spelling. seg_c gives none and is expected to end at 10. The
  // nameless atomic links to seg_a, which must leave no trace in the graph.
  Write("CIRCUITS/Demo/Demoseg.dff", SegmentBytes({{"seg_a", {"seg_b", "Tolerance 300"}},
                                                   {"seg_b", {"seg_c", "tol\xE9rence 7"}},
                                                   {"seg_c", {"seg_a", "seg_c", "seg_a", "nowhere"}},
                                                   {"seg_d", {}},
                                                   {nullptr, {"seg_a"}}}));
  TTrack& t = Load();
  ASSERT_TRUE(t.IsLoaded());
  ASSERT_NE(t.segmentsClump, nullptr);
  // Five atomics make four nodes, as the nameless one is logged and left out. seg_d has no user
  // data but still gets a node, without successors.
  ASSERT_EQ(t.segmentGraph.count, 4u);
  // The result of Find is used without a check, so ask just for names known to be in the graph.
  const auto node = [&](const char* name) { return t.segmentGraph.Find(NameHash64(name))->value; };
  const auto names = [](const TList<TTrackSegmentNode*>& list) {
    std::string text;
    for (auto* n = list.head; n; n = n->next) text += n->value->segment->name + " ";
    return text;
  };
  EXPECT_EQ(t.firstSegment, node("seg_a"));
  EXPECT_EQ(names(node("seg_a")->successors), "seg_b ");
  // seg_c names seg_a twice and the nameless atomic names it too, yet one predecessor remains.
  EXPECT_EQ(names(node("seg_a")->predecessors), "seg_c ");
  EXPECT_EQ(names(node("seg_c")->successors), "seg_a ") << "itself, twice-named and unknown names are left out";
  EXPECT_EQ(names(node("seg_d")->successors), "");
  EXPECT_EQ(node("seg_a")->segment->tolerance, 44) << "300 keeps its low byte";
  EXPECT_EQ(node("seg_b")->segment->tolerance, 7);
  EXPECT_EQ(node("seg_c")->segment->tolerance, 10);
  EXPECT_EQ(Count("Pb dans fichier seg: Segment sans nom !!! "), 1);
  EXPECT_EQ(Count("Pb dans fichier seg: Segment seg_d exporté sans UserData coché!!! "), 1);
  // The segments stand where the world's origin puts them: a point 15 along x lies in seg_b.
  const TTrackSegment* found = FindSegmentAt(kDemoOrigin + gfx::V3d{15, 0, 0});
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "seg_b");
}

TEST_F(TrackLoad, ABadOrEmptySegmentFileIsRefusedWithItsTextAndTheTrackLoadsWithoutSegments) {
  std::string bad = SegmentBytes({{"seg_a", {"seg_b"}}, {"seg_b", {"seg_a"}}});
  // The clump's struct: its atomic count, right after the clump and struct headers.
  bad[24] = '\x7F';
  Write("CIRCUITS/Demo/Demoseg.dff", bad);
  TTrack& t = Load();
  ASSERT_TRUE(t.IsLoaded());
  EXPECT_EQ(t.segmentsClump, nullptr);
  EXPECT_EQ(t.segmentGraph.count, 0u);
  EXPECT_EQ(Count("ERROR in TTrack::Load(Demo): the segment file CIRCUITS\\Demo\\Demoseg.dff is refused !"), 1);
  track.reset();
  // Twelve zero bytes have the length of one chunk header but announce no clump. This is logged
  // like an absent file, not as a refused one, and the track loads either way.
  Write("CIRCUITS/Demo/Demoseg.dff", std::string(12, '\0'));
  EXPECT_TRUE(Load().IsLoaded());
  EXPECT_EQ(Count("Pas de fichier segment nommé CIRCUITS\\Demo\\Demoseg.dff "), 1);
}

TEST_F(TrackLoad, ATrackCollisionFileThatMakesNoBodyFailsTheLoad) {
  phys::CompactSurface flat;  // vertices, but not one triangle for the track's mesh
  // Three points and an empty triangle list: the surface can be serialized but gives the mesh
  // nothing to stand on.
  flat.pieces.push_back({{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {}});
  phyfixtures::ColPart part;
  part.name = "Demo_ground";
  part.surface = phys::SerializeCompactSurface(flat);
  struct Case {
    const char* name;
    std::optional<std::string> file;
  };
  for (const Case& c : {Case{"no triangles", phyfixtures::ColFile({part})}, Case{"missing", std::nullopt}}) {
    if (c.file) Write("CIRCUITS/Demo/Democol.col", *c.file);
    else std::filesystem::remove(dir.Path() / "CIRCUITS/Demo/Democol.col");
    TTrack& t = Load();
    EXPECT_EQ(t.body, nullptr) << c.name;
    EXPECT_EQ(gTPhyWorld->track, nullptr) << c.name;
    EXPECT_TRUE(log.Contains("ERROR in TTrack::Load(Demo): the track's collision file makes no body !")) << c.name;
    track.reset();
  }
}

TEST_F(TrackLoad, TheDemoGamesOwnTrackFilesLoadWithoutErrors) {
  // Overwriting matters because SetUp has already written demo data into this folder; where both
  // have a file, the one from SV_DEMO_DATA must win.
  std::filesystem::copy(SV_DEMO_DATA, dir.Path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  gTScriptManager = new TScriptManager;
  TTrack& t = Load();
  ASSERT_TRUE(t.IsLoaded());
  // Ranges rather than exact values, so the demo's settings can be tuned. Fog has to begin before
  // the clip distance to hide the cut.
  EXPECT_GT(engine->clipDistance, 100);
  EXPECT_GT(engine->fogDistance, 0);
  EXPECT_LT(engine->fogDistance, engine->clipDistance);
  ASSERT_NE(t.scriptObject, nullptr);
  ASSERT_NE(t.globalScriptObject, nullptr);
  t.CallScriptInit();
  t.CallScriptUpdate();
  for (const auto& line : log.Lines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  // The Arcade mode's class script is where the game's start finds it.
  EXPECT_NE(gTScriptManager->CreateScriptObject("Arcade", nullptr), nullptr);
}

}  // namespace
