// The in-game display's 3D part in the demo race on the null back end: which of its entities
// the interface camera draws each frame, where, and with which texture and texture offset.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceMenu.h"
#include "game/DemoRaceFixture.h"
#include "game/ForwardingDevice.h"
#include "game/GameFrame.h"
#include "gfx/CameraRender.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Atomic.h"
#include "gfx/Geometry.h"
#include "gfx/Light.h"
#include "gfx/World.h"
#include "gfx/Texture.h"
#include "gfx/null/NullDevice.h"
#include "race/TEntityBonus.h"
#include "race/TEntityPod.h"
#include "render/RenderPasses.h"
#include "game/ScriptEval.h"
#include "netgame/TNetworkManager.h"
#include "support/LogCapture.h"

namespace {

// One draw of the interface camera: where its model stands, the first vertex's u and colour, and
// its texture.
struct InterfaceDraw {
  gfx::V3d at;
  float u0;
  gfx::Rgba colour;
  const gfx::Raster* texture;
};
std::vector<InterfaceDraw> gDraws;

class InterfaceWatch : public gametest::ForwardingDevice {
 public:
  InterfaceWatch() : ForwardingDevice(gfx::null::CreateNullDevice()) {}
  void Draw(const gfx::DrawBatch& batch) override {
    const gfx::Camera* interface = gTRenderEngine ? KitCamera(gTRenderEngine->interfaceCamera) : nullptr;
    if (interface && gfx::CurrentCameraObject() == interface && !batch.screenSpace && batch.vertexCount > 0)
      gDraws.push_back({{batch.world.m[12], batch.world.m[13], batch.world.m[14]}, batch.vertices[0].u, batch.vertices[0].color,
                        batch.texture});
    Inner().Draw(batch);
  }
};
std::unique_ptr<gfx::Device> CreateInterfaceWatch() { return std::make_unique<InterfaceWatch>(); }

class InterfaceGameEntities : public gametest::DemoRace {
 protected:
  void SetUp() override {
    DemoRace::SetUp();
    deviceFactory = CreateInterfaceWatch;
    gDraws.clear();
  }
  void TearDown() override {
    DemoRace::TearDown();
    gNetFlagHolder = gNetLocalPlayer = 0;
  }

  void Start() {
    StartDemoRace({}, "DrawInterfaceGame 1\n");
    if (HasFatalFailure()) return;
    ASSERT_NE(gTInterfaceGame, nullptr);
    Go();
    player = static_cast<TEntityPod*>(gTEntityManager->player1);
    ASSERT_NE(player, nullptr);
  }

  TEntity* Element(const char* name) const { return gTInterfaceMenu->interfaceManager->GetEntity(name); }
  static gfx::V3d At(const TEntity* entity) { return entity->clump->GetFrame()->GetLTM().pos; }

  // The draws of one more frame by the element each comes from: the demo gives each element a
  // pre-lit colour of its own. A draw must stand where its element's frame is.
  std::map<std::string, InterfaceDraw> Frame() {
    gDraws.clear();
    Frames(1);
    return Drawn();
  }
  // The race picture alone, without the frame's logic (the AI drops a target it has no route to).
  std::map<std::string, InterfaceDraw> Picture() {
    gDraws.clear();
    gTRenderEngine->RenderRace();
    return Drawn();
  }
  static std::map<std::string, InterfaceDraw> Drawn() {
    std::map<std::string, InterfaceDraw> drawn;
    for (const InterfaceDraw& d : gDraws)
      for (auto* node = gTInterfaceMenu->interfaceManager->entities.head; node; node = node->next) {
        const TEntity* e = node->value;
        const gfx::Geometry* g = e->clump && !e->clump->Atomics().empty() ? e->clump->Atomics()[0]->GetGeometry() : nullptr;
        if (!g || g->prelit.empty() || !(g->prelit[0] == d.colour)) continue;
        EXPECT_LT(gfx::Length(At(e) - d.at), 1e-3f) << e->name;
        EXPECT_TRUE(drawn.emplace(e->name, d).second) << e->name << " drawn twice";
      }
    return drawn;
  }

  TEntityPod* player = nullptr;
};

TEST_F(InterfaceGameEntities, GaugesScrollTheirTexturesToTheValuesLeft) {
  Start();
  for (int i = 0; i < kModuleSlotCount; ++i)
    if (player->modules[i]) player->modules[i]->energyCost = 0;
  std::map<std::string, InterfaceDraw> drawn = Frame();
  for (const char* name : {"lg01", "lg02bis", "eg10", "eg03bis", "eg05bis", "pod"}) EXPECT_TRUE(drawn.count(name)) << name;
  for (const char* name : {"eg03ter", "eg02bis", "NB01", "NB02", "NB03", "B01", "B02", "B03", "target", "rat"})
    EXPECT_FALSE(drawn.count(name)) << name;
  ASSERT_TRUE(drawn.count("lg02bis"));
  EXPECT_NEAR(drawn["lg02bis"].u0, 0.5f, 1e-4f) << "a full gauge is not moved";

  player->life = player->maxLife / 2;
  player->energy = player->maxEnergy / 4;
  drawn = Frame();
  ASSERT_TRUE(drawn.count("lg02bis") && drawn.count("eg03bis"));
  EXPECT_NEAR(drawn["lg02bis"].u0, 0.25f, 1e-4f) << "half the life: a quarter of the texture to the left";
  EXPECT_NEAR(drawn["eg03bis"].u0, 0.125f, 1e-4f);
  EXPECT_NEAR(gTInterfaceGame->lifeOffset, -0.25f, 1e-6f);

  // An active module that costs more than the energy left turns the gauge to its warning form,
  // which takes up the same scroll.
  player->modules[player->activeModule]->energyCost = player->maxEnergy;
  drawn = Frame();
  EXPECT_FALSE(drawn.count("eg03bis"));
  ASSERT_TRUE(drawn.count("eg03ter"));

  player->life = 0;
  Frames(1);
  EXPECT_NEAR(gTInterfaceGame->lifeOffset, -0.5f, 1e-6f) << "empty";
}

TEST_F(InterfaceGameEntities, MarkersStandAlongTheBarAtEachPodsShareOfTheLap) {
  Start();
  Frames(100);
  const std::map<std::string, InterfaceDraw> drawn = Frame();
  ASSERT_TRUE(drawn.count("pod") && drawn.count("eg05bis"));
  // The bar and its markers lie along the screen's x axis, the bar's length from its start.
  const float length = gTInterfaceGame->barLength;
  EXPECT_NEAR(length, 300, 1e-3f);
  auto expected = [&](const TEntityPod* pod, int marker) {
    const double laps = static_cast<double>(pod->rankingKey) / gTrack->lapLength;
    const float fraction = pod->rankingKey <= 0 ? 0 : static_cast<float>(laps - std::floor(laps));
    return gTInterfaceGame->markerStart[marker].x + fraction * length;
  };
  EXPECT_NEAR(drawn.at("pod").at.x, expected(player, 0), 1e-3f);
  EXPECT_NEAR(drawn.at("pod").at.y, gTInterfaceGame->markerStart[0].y, 1e-3f);
  int others = 0;
  for (auto* node = gTEntityManager->pods.head; node; node = node->next) {
    if (node->value == player) continue;
    const char* name = others == 0 ? "ia1" : others == 1 ? "ia02" : "ia03";
    ++others;
    const auto* pod = static_cast<const TEntityPod*>(node->value);
    if (pod->laps != player->laps) continue;
    ASSERT_TRUE(drawn.count(name)) << name;
    EXPECT_NEAR(drawn.at(name).at.x, expected(pod, others), 1e-3f) << name;
  }
  EXPECT_EQ(others, 3) << "the demo races three computer pods";
  EXPECT_FALSE(drawn.count("ia04"));

  // A dead pod and a pod a lap ahead are not marked; the switch takes the whole bar away.
  auto* first = static_cast<TEntityPod*>(gTEntityManager->pods.head->value == player
                                             ? gTEntityManager->pods.head->next->value
                                             : gTEntityManager->pods.head->value);
  first->dead = 1;
  EXPECT_FALSE(Frame().count("ia1"));
  first->dead = 0;
  first->laps = static_cast<int16_t>(player->laps + 1);
  EXPECT_FALSE(Frame().count("ia1"));
  EXPECT_EQ(gametest::EvalNumber("SetDrawProgBar(0)"), 0);
  const std::map<std::string, InterfaceDraw> off = Frame();
  for (const char* name : {"eg05bis", "pod", "ia02", "ia03"}) EXPECT_FALSE(off.count(name)) << name;
}

TEST_F(InterfaceGameEntities, IconsShowWhatThePodStocksAndWhatItEarnedAndTheTargetWhoAimsAtIt) {
  Start();
  gfx::Texture* loop = gTInterfaceGame->bonusPointIcons[kBonusPointLooping];
  gfx::Texture* spin = gTInterfaceGame->bonusPointIcons[kBonusPointSpin];
  ASSERT_NE(loop, nullptr) << "the demo has the display's icons";
  ASSERT_NE(spin, nullptr);

  // One timed icon stands in the middle, two on the sides.
  ASSERT_EQ(gTInterfaceGame->AddBonusNegIcon(loop, 2), 1);
  std::map<std::string, InterfaceDraw> drawn = Frame();
  ASSERT_TRUE(drawn.count("NB02"));
  EXPECT_EQ(drawn["NB02"].texture, loop->GetRaster());
  EXPECT_FALSE(drawn.count("NB01") || drawn.count("NB03"));
  ASSERT_EQ(gTInterfaceGame->AddBonusNegIcon(spin, 1), 1);
  drawn = Frame();
  ASSERT_TRUE(drawn.count("NB01") && drawn.count("NB03"));
  EXPECT_EQ(drawn["NB01"].texture, loop->GetRaster());
  EXPECT_EQ(drawn["NB03"].texture, spin->GetRaster());
  EXPECT_FALSE(drawn.count("NB02"));

  // A stocked bonus shows its icon once the pod asks for the refresh.
  auto* bonus = static_cast<TEntityBonus*>(gTEntityManager->CreateEntity(kEntityBonus, "stocked", nullptr, nullptr, 0));
  ASSERT_NE(bonus, nullptr);
  spin->AddRef();
  bonus->icon = spin;
  player->StockBonus(bonus);
  drawn = Frame();
  ASSERT_TRUE(drawn.count("B01"));
  EXPECT_EQ(drawn["B01"].texture, spin->GetRaster());
  EXPECT_FALSE(drawn.count("B02"));
  player->PopBonus();
  gTInterfaceGame->RefreshBonus(1);
  EXPECT_FALSE(Frame().count("B01"));

  // The target warning shows while a living pod drives at the player.
  TEntityPod* hunter = nullptr;
  for (auto* node = gTEntityManager->pods.head; node; node = node->next)
    if (node->value != player) hunter = static_cast<TEntityPod*>(node->value);
  ASSERT_NE(hunter, nullptr);
  hunter->driving.targetEntity = player;
  EXPECT_TRUE(Picture().count("target"));
  EXPECT_EQ(gametest::EvalNumber("SetDrawTarget(0)"), 0);
  EXPECT_FALSE(Picture().count("target"));
  EXPECT_EQ(gametest::EvalNumber("SetDrawTarget(1)"), 1);
  EXPECT_TRUE(Picture().count("target"));
  hunter->dead = 1;
  EXPECT_FALSE(Picture().count("target"));
  hunter->dead = 0;
  hunter->driving.targetEntity = nullptr;
  EXPECT_FALSE(Picture().count("target"));
}

TEST_F(InterfaceGameEntities, AHiddenDisplayDrawsNoneOfItsEntities) {
  StartDemoRace({}, "DrawInterfaceGame 0\n");
  if (HasFatalFailure()) return;
  EXPECT_EQ(gHideInterfaceGame, 1);
  if (HasFatalFailure()) return;
  Go();
  EXPECT_TRUE(Frame().empty());
}

}  // namespace

namespace {

TEST_F(InterfaceGameEntities, TheMenusLightTheInterfaceWorldFaintly) {
  Start();
  std::vector<gfx::Light*> ambient;
  gTRenderEngine->interfaceWorld->ForAllLights([&](gfx::Light* light) {
    if (light->GetType() == gfx::Light::Type::Ambient) ambient.push_back(light);
    return true;
  });
  ASSERT_EQ(ambient.size(), 1u);
  EXPECT_EQ(ambient[0], gTInterfaceMenu->ambientLight);
  EXPECT_FLOAT_EQ(ambient[0]->color.red, 0.05f);
  EXPECT_FLOAT_EQ(ambient[0]->color.green, 0.05f);
  EXPECT_FLOAT_EQ(ambient[0]->color.blue, 0.05f);
  EXPECT_FLOAT_EQ(ambient[0]->color.alpha, 1.0f);
  EXPECT_TRUE(ambient[0]->flags & gfx::kLightLightAtomics);
}

}  // namespace

namespace {

// In flag games the pod holding the flag is marked by the "rat" marker instead of its own.
TEST_F(InterfaceGameEntities, TheFlagHoldersMarkerStandsInForItsPodsMarker) {
  Start();
  Frames(50);
  gTInterfaceGame->markerFlag = 1;
  gNetLocalPlayer = 1;
  gNetFlagHolder = 2;  // another station's pod, which this race does not have
  testsupport::LogCapture log;
  std::map<std::string, InterfaceDraw> drawn = Frame();
  EXPECT_TRUE(log.Contains("ERROR in TInterfaceGame::UpdateFlagInfo(): Pod with flag is unknown !"));
  EXPECT_EQ(gTInterfaceGame->flagHolder, nullptr);
  EXPECT_TRUE(drawn.count("pod"));
  EXPECT_FALSE(drawn.count("rat"));

  gNetFlagHolder = 1;  // the local player: "Player1"
  drawn = Frame();
  EXPECT_EQ(gTInterfaceGame->flagHolder, player);
  EXPECT_FALSE(drawn.count("pod"));
  ASSERT_TRUE(drawn.count("rat"));
  const float along = drawn["rat"].at.x - gTInterfaceGame->markerStart[TInterfaceGame::kMarkerCount - 1].x;
  const double laps = static_cast<double>(player->rankingKey) / gTrack->lapLength;
  const float fraction = player->rankingKey <= 0 ? 0 : static_cast<float>(laps - std::floor(laps));
  EXPECT_NEAR(along, fraction * gTInterfaceGame->barLength, 1e-3f);
}

}  // namespace
