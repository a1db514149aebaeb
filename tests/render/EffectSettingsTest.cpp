#include <gtest/gtest.h>

#include <memory>

#include "render/ApplyEffectSettings.h"
#include "render/AtomicRenderModes.h"
#include "core/NameHash.h"
#include "render/RpAtomicExtInfos.h"
#include "render/RpNamePlugins.h"
#include "render/TRenderEngine.h"
#include "gfx/Atomic.h"
#include "gfx/Engine.h"
#include "gfx/KitPtr.h"
#include "gfx/null/NullDevice.h"

namespace {

// The kit opened with the program's plugins, and an effect's settings for "flame" and for
// every other atomic.
class EffectSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
    engine = std::make_unique<TRenderEngine>();
    ASSERT_EQ(engine->Open(nullptr), 1);
    settings.InsertUnique(TNameKey::From(NameHash64("flame")), {3, 1, 0.5f, 0.25f, 2});
    named.reset(gfx::Atomic::Create());  // atomics only once the plugins are attached
    RpAtomicSetName(named.get(), "flame");
    nameless.reset(gfx::Atomic::Create());
  }
  void TearDown() override {
    named.reset();
    nameless.reset();
    engine.reset();
  }
  void AddDefault(int32_t alpha) {
    settings.InsertUnique(TNameKey::From(NameHash64("all_atomics")), {alpha, 0, 1, 1, 1});
  }
  std::unique_ptr<TRenderEngine> engine;
  TKeyedList<TAtomicEffectSettings> settings;
  gfx::KitPtr<gfx::Atomic> named;
  gfx::KitPtr<gfx::Atomic> nameless;
};

TEST_F(EffectSettings, TheAtomicsOwnSettingsComeFirst) {
  AddDefault(0);
  RpAtomicExtInfosApplyEffectSettings(named.get(), settings, false);
  const RpAtomicExtInfos* r = RpAtomicExtInfosGetData(named.get());
  EXPECT_EQ(r->alpha, 3);
  EXPECT_EQ(r->userValue, 1);
  EXPECT_EQ(r->color[1], 0.25f);
  EXPECT_EQ(r->renderMode, kRenderModeTransparent);  // alpha 3 is not 0
  EXPECT_EQ(named->GetRenderCallback(), AtomicRenderCallBack);
  EXPECT_EQ(r->savedRenderCallback, gfx::Atomic::DefaultRenderCallback);

  // Without a name (or without its own entry) the "all_atomics" entry applies; alpha 0 with an
  // effect that does not own its clump leaves the mode alone.
  RpAtomicExtInfosApplyEffectSettings(nameless.get(), settings, false);
  EXPECT_EQ(RpAtomicExtInfosGetData(nameless.get())->renderMode, 0);
  EXPECT_EQ(nameless->GetRenderCallback(), gfx::Atomic::DefaultRenderCallback);
}

TEST_F(EffectSettings, AnEffectWithItsOwnClumpGivesModeFourWhateverTheMatch) {
  RpAtomicExtInfosApplyEffectSettings(nameless.get(), settings, true);  // no match at all
  const RpAtomicExtInfos* r = RpAtomicExtInfosGetData(nameless.get());
  EXPECT_EQ(r->renderMode, kRenderModeEffect);
  EXPECT_EQ(r->alpha, 0);
  EXPECT_EQ(r->color[0], 1.0f);
  AddDefault(2);
  RpAtomicExtInfosApplyEffectSettings(named.get(), settings, true);
  EXPECT_EQ(RpAtomicExtInfosGetData(named.get())->renderMode, kRenderModeEffect);
  EXPECT_EQ(RpAtomicExtInfosGetData(named.get())->alpha, 3);
}

}  // namespace
