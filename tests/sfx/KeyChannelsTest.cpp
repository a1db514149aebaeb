#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "SfxFixture.h"
#include "gfx/Atomic.h"
#include "gfx/Geometry.h"
#include "gfx/KitPtr.h"
#include "gfx/Material.h"
#include "modelwriter/ModelWriter.h"
#include "sfx/TSFXKey.h"
#include "sfx/TSFXKeyChannels.h"

namespace {

// A key that notes each step as "<label>><target's label>" (just its label without a target).
class ProbeKey : public TSFXKey {
 public:
  ProbeKey(const char* label, std::vector<std::string>* log, const char* atomic = "ring")
      : TSFXKey(atomic), label(label), log(log) {}
  void Step(uint32_t, const TSFXKey* target) override {
    const auto* to = static_cast<const ProbeKey*>(target);
    log->push_back(to ? label + ">" + to->label : label);
  }
  void Apply() override {}
  std::string label;
  std::vector<std::string>* log;
};

// The log with runs of equal entries kept once, joined by spaces.
std::string Runs(const std::vector<std::string>& log) {
  std::string out;
  for (size_t i = 0; i < log.size(); ++i)
    if (i == 0 || log[i] != log[i - 1]) out += (out.empty() ? "" : " ") + log[i];
  return out;
}

// A clump of two atomics, "ring" and "core", each a box of its own material with one set of
// texture coordinates, on the null back end.
class KeyChannels : public SfxFixture {
 protected:
  void SetUp() override {
    SfxFixture::SetUp();
    clump = ClumpAt({0, 0, 0});
    for (const char* name : {"ring", "core"}) {
      modelwriter::MeshSpec mesh = modelwriter::BoxMesh({-1, -1, -1}, {1, 1, 1});
      mesh.texCoords.push_back(std::vector<gfx::V2d>(mesh.vertices.size(), gfx::V2d{0.5f, 0.5f}));
      gfx::KitPtr<gfx::Material> material(modelwriter::BuildMaterial(name, {255, 255, 255, 255}));
      gfx::Geometry* geometry = modelwriter::BuildGeometry(mesh, {material.get()});
      modelwriter::AddAtomic(*clump, clump->GetFrame(), geometry, name);
      gfx::Geometry::Destroy(geometry);
    }
  }

  gfx::Geometry* Geometry(int atomic) const { return clump->Atomics()[atomic]->GetGeometry(); }
  gfx::Material* Material(int atomic) const { return Geometry(atomic)->Materials()[0]; }

  template <class Key>
  Key* ColorKey(const char* atomic, gfx::Rgba color) {
    auto* key = new Key(atomic);
    key->keyColor = key->currentColor = color;
    return key;
  }

  gfx::Clump* clump = nullptr;
  TSFXKeyChannels channels;
  std::vector<std::string> log;
};

// Each key moves from its own value toward the next key's over its frames; a key alone holds
// its own. The key that follows another starts one frame in, as the frame that ends a key
// steps nothing in its channel.
TEST_F(KeyChannels, ColourAndAlphaMoveTowardTheNextKey) {
  channels.Append(kChannelDiffuse, 4, ColorKey<TSFXKeyDiffuse>("ring", {0, 100, 200, 0}));
  channels.Append(kChannelDiffuse, 4, ColorKey<TSFXKeyDiffuse>("ring", {200, 100, 0, 0}));
  channels.Attach(clump);
  struct Expect {
    uint8_t red, green, blue;
  };
  const Expect colours[] = {{0, 100, 200},   {50, 100, 150},  {100, 100, 100}, {150, 100, 50}, {150, 100, 50},
                            {200, 100, 0},   {200, 100, 0},   {200, 100, 0},   {200, 100, 0}, {200, 100, 0}};
  for (size_t i = 0; i < std::size(colours); ++i) {
    channels.Step(1);
    const gfx::Rgba c = Material(0)->color;
    EXPECT_EQ(c.red, colours[i].red) << "frame " << i;
    EXPECT_EQ(c.green, colours[i].green) << "frame " << i;
    EXPECT_EQ(c.blue, colours[i].blue) << "frame " << i;
    EXPECT_EQ(Material(1)->color, (gfx::Rgba{255, 255, 255, 255})) << "only the named atomic";
  }

  TSFXKeyChannels fade;
  for (float alpha : {1.0f, 0.0f}) {
    auto* key = new TSFXKeyTransparence("core");
    key->keyAlpha = alpha;
    fade.Append(kChannelTransparence, 4, key);
  }
  fade.Attach(clump);
  const uint8_t alphas[] = {255, 191, 127, 63, 63, 0, 0};
  for (size_t i = 0; i < std::size(alphas); ++i) {
    fade.Step(1);
    EXPECT_EQ(Material(1)->color.alpha, alphas[i]) << "frame " << i;
  }
  EXPECT_TRUE(Geometry(1)->Flags() & gfx::kGeometryModulateMaterialColor) << "the alpha shows";
  EXPECT_FALSE(Geometry(0)->Flags() & gfx::kGeometryModulateMaterialColor);
}

TEST_F(KeyChannels, KeysActOnTheirAtomics) {
  struct Case {
    const char* what;
    bool ambient;
    const char* atomic;
    bool ringChanged, coreChanged;
  };
  const Case cases[] = {
      {"ambient, named", true, "core", false, true},   {"ambient, all", true, "all_atomics", true, true},
      {"ambient, unknown", true, "wing", false, false}, {"diffuse, named", false, "ring", true, false},
      {"diffuse, unknown", false, "wing", true, true},
  };
  const gfx::Rgba white{255, 255, 255, 255}, blue{0, 0, 255, 255};
  for (const Case& c : cases) {
    for (int i = 0; i < 2; ++i) {
      Material(i)->color = white;
      Material(i)->surface = {0.2f, 0.2f, 0.2f};
    }
    TSFXKeyChannels keys;
    if (c.ambient) {
      keys.Append(kChannelAmbiante, 2, ColorKey<TSFXKeyAmbiante>(c.atomic, blue));
    } else {
      keys.Append(kChannelDiffuse, 2, ColorKey<TSFXKeyDiffuse>(c.atomic, blue));
    }
    keys.Attach(clump);
    keys.Step(1);
    const bool changed[] = {c.ringChanged, c.coreChanged};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Material(i)->color, changed[i] ? blue : white) << c.what << ", atomic " << i;
      if (c.ambient) {
        EXPECT_FLOAT_EQ(Material(i)->surface.diffuse, changed[i] ? 1.0f : 0.2f) << c.what;
      }
    }
  }
}

TEST_F(KeyChannels, LoopsRepeatTheirKeys) {
  struct Case {
    int32_t count;
    int steps;
    const char* runs;
  };
  // Keys of 2 frames: the first plays twice, each later one once, as a key starts a frame in.
  const Case cases[] = {
      {2, 14, "A>B B>A A>B B>A B>C C"},
      {0, 8, "A>B B>C C"},
      {-1, 14, "A>B B>A A>B B>A A>B B>A A>B"},
  };
  for (const Case& c : cases) {
    log.clear();
    TSFXKeyChannels keys;
    keys.SetLoop(c.count, 7);
    keys.Append(kChannelDiffuse, 2, new ProbeKey("A", &log));
    keys.Append(kChannelDiffuse, 2, new ProbeKey("B", &log));
    keys.SetLoop(0, 7);
    keys.Append(kChannelDiffuse, 2, new ProbeKey("C", &log));
    keys.Attach(clump);
    for (int i = 0; i < c.steps; ++i) keys.Step(1);
    EXPECT_EQ(Runs(log), c.runs) << "begin_loop(" << c.count << ")";
    if (c.count <= 0) continue;
    // The count is used up in the loop's last key, which then stands outside it: the first key
    // alone makes the loop of a second run.
    log.clear();
    keys.Rewind();
    for (int i = 0; i < 12; ++i) keys.Step(1);
    EXPECT_EQ(Runs(log), "A>A A>B B>C C");
  }
}

// The channels of one atomic share one count: the ambient key's end after 10 frames restarts
// it, so the diffuse key of 15 frames counts again from there.
TEST_F(KeyChannels, AKeyEndingRestartsTheCountOfItsAtomic) {
  channels.Append(kChannelAmbiante, 10, new ProbeKey("ambient", &log));
  channels.Append(kChannelDiffuse, 15, new ProbeKey("diffuse", &log));
  std::vector<std::string> other;
  channels.Append(kChannelDiffuse, 15, new ProbeKey("core", &other, "core"));
  channels.Attach(clump);
  for (int i = 0; i < 40; ++i) channels.Step(1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "ambient"), 10);
  EXPECT_EQ(std::count(log.begin(), log.end(), "diffuse"), 25);
  EXPECT_EQ(other.size(), 15u) << "other atomics keep their own count";
}

// A key of no frames ends at the first step unseen; a key appended right after it in the same
// channel takes the same list name and is refused, and never steps.
TEST_F(KeyChannels, ZeroFrameKeysEndAtOnceAndShadowTheNext) {
  channels.Append(kChannelDiffuse, 0, new ProbeKey("zero", &log));
  channels.Append(kChannelDiffuse, 3, new ProbeKey("refused", &log));
  channels.Append(kChannelDiffuse, 3, new ProbeKey("kept", &log));
  channels.Attach(clump);
  for (int i = 0; i < 6; ++i) channels.Step(1);
  EXPECT_EQ(Runs(log), "kept");
  EXPECT_EQ(log.size(), 2u) << "it starts a frame in";
}

// The scroll of every frame stepped goes into the coordinates once per update.
TEST_F(KeyChannels, TextureScrollAddsTheStepsOfAnUpdate) {
  auto* key = new TSFXKeyUVTranslation("ring");
  key->scrollSpeed = {0.125f, 0.25f, 9.0f};
  channels.Append(kChannelUVTranslation, 10, key);
  channels.Attach(clump);
  channels.Step(3);
  EXPECT_FLOAT_EQ(Geometry(0)->texCoords[0][0].x, 0.875f);
  EXPECT_FLOAT_EQ(Geometry(0)->texCoords[0][0].y, 1.25f);
  channels.Step(2);
  EXPECT_FLOAT_EQ(Geometry(0)->texCoords[0][5].x, 1.125f);
  EXPECT_FLOAT_EQ(Geometry(0)->texCoords[0][5].y, 1.75f);
  EXPECT_FLOAT_EQ(Geometry(1)->texCoords[0][0].x, 0.5f);
  // A key never attached (no clump) changes nothing.
  TSFXKeyChannels loose;
  auto* unattached = new TSFXKeyUVTranslation("ring");
  unattached->scrollSpeed = {1, 1, 0};
  loose.Append(kChannelUVTranslation, 4, unattached);
  loose.Attach(nullptr);
  loose.Step(2);
  EXPECT_FLOAT_EQ(Geometry(0)->texCoords[0][5].x, 1.125f);
}

TEST(SFXKeys, ATransparencyOutsideItsRangeOrNotANumberStaysWithinItsByte) {
  const struct {
    float alpha;
    uint8_t expected;
  } cases[] = {{0.5f, 127}, {2.0f, 255}, {-1.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
               {std::numeric_limits<float>::infinity(), 255}};
  for (const auto& c : cases) {
    TSFXKeyTransparence key("ring");
    key.keyAlpha = c.alpha;
    key.duration = 10;
    key.Step(0, nullptr);
    EXPECT_EQ(key.currentColor.alpha, c.expected) << c.alpha;
  }
}

}  // namespace
