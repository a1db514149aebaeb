/*
 * Checks force feedback from the stored effect parameters down to what a device is told to play.
 * An effect goes through two stages: CreateEffect or LoadEffectFile stores its parameters under an
 * id, and CreateEffectsFromFile then makes it on the device, where pad_->effects records it. The
 * getters and setters work on the stored values, so they need the first stage alone, while
 * StartEffect and UpdateEffect fail until the second is done. The fixture gives each test a
 * CInputEx over one fake joystick, and the tests keep the returned ids to address the effects. The
 * last test needs no device: it converts effects straight into SDL's haptic structure.
 */
#include <SDL2/SDL_haptic.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "input/EffectFiles.h"
#include "input/FakeInputSystem.h"
#include "input/SdlForceEffect.h"
#include "input/lib/CForceEffectFiles.h"
#include "input/lib/CInputEx.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using testsupport::EffectFile;
using testsupport::FileEffect;
using testsupport::ScopedFakeInput;

namespace {

class ForceEffectTest : public ::testing::Test {
 protected:
  // The fake system has to stand before in_ is started, because enumeration must find pad_ and
  // nothing else. The joystick ends up at index 0, which is the device number the tests pass. A
  // failed assertion here keeps the test body from running.
  void SetUp() override {
    pad_ = testsupport::FakeJoystick(10, "Wheel", 4, true);
    fake_ = std::make_unique<ScopedFakeInput>(std::vector<std::shared_ptr<testsupport::FakeDeviceSpec>>{pad_});
    ASSERT_TRUE(in_.CheckVersion("v1.00.03"));
    ASSERT_TRUE(in_.Initialize(&in_, &in_));
    ASSERT_EQ(in_.EnumerateDevices(), 1);
    ASSERT_EQ(in_.CreateDevice(0, true, true, false, true), 0);
  }
  // The fake goes away while in_ still exists, since members are destroyed only after TearDown.
  void TearDown() override { fake_.reset(); }

  // Every call uses the same file name, so a test must load the bytes before it writes the next
  // ones.
  std::string Write(const std::string& bytes) { return dir_.Write("effect.ffe", bytes).string(); }

  // Shared with the fake system, so a test can look at the effects that reached the device.
  std::shared_ptr<testsupport::FakeDeviceSpec> pad_;
  std::unique_ptr<ScopedFakeInput> fake_;
  testsupport::TempDir dir_;
  CInputEx in_;
};

}  // namespace

// An angle in radians becomes a step of -1, 0 or 1 on each of two axes: 0 gives (-1, 0), pi/2
// gives (0, 1) and pi gives (1, 0). Negative angles are not simply wrapped: -0.5 gives (-1, 0),
// but 2 * pi - 0.5 gives (-1, -1). Infinity and NaN fall back to the direction of angle 0.
TEST(ShockDirectionTest, EightCompassPoints) {
  struct Case {
    float angle;
    int32_t x, y;
  };
  const float pi = static_cast<float>(M_PI);
  // The 1e30f row has no fixed answer: it expects the same direction as for the angle reduced by
  // fmod first, so a huge angle must not break the reduction.
  for (const Case& c : std::vector<Case>{{0.0f, -1, 0},
                                         {-0.5f, -1, 0},
                                         {2 * pi - 0.5f, -1, -1},
                                         {-1.0f, 0, -1},
                                         {pi / 2, 0, 1},
                                         {pi, 1, 0},
                                         {4 * pi + 0.1f, -1, 0},
                                         {1e30f, ShockDirection(std::fmod(1e30f, 2 * pi)).values[0],
                                          ShockDirection(std::fmod(1e30f, 2 * pi)).values[1]},
                                         {INFINITY, -1, 0},
                                         {NAN, -1, 0}}) {
    const EffectAxes d = ShockDirection(c.angle);
    EXPECT_EQ(d.values[0], c.x) << c.angle;
    EXPECT_EQ(d.values[1], c.y) << c.angle;
  }
}

// The second argument of CreateEffect picks the built-in effect: 1 is a constant push with a
// strength and an angle, 0 is the spring named "Centrage", and 2 is refused with -1.
TEST_F(ForceEffectTest, BuiltInShockAndCentrage) {
  const int32_t shock = in_.CreateEffect(0, 1, 5000, 0.0f);
  ASSERT_GE(shock, 0);
  EffectConstantForce force{};
  ASSERT_TRUE(in_.GetEffectConstantForce(0, shock, 0, &force));
  // The strength is stored with its sign turned, so 5000 at angle 0 becomes magnitude -5000 along
  // (-1, 0).
  EXPECT_EQ(force.magnitude, -5000);
  EffectAxes direction{};
  ASSERT_TRUE(in_.GetEffectDirection(0, shock, 0, &direction));
  EXPECT_EQ(direction.values[0], -1);
  EXPECT_EQ(direction.values[1], 0);

  const int32_t spring1 = in_.CreateEffect(0, 0, 3000, 0.0f);
  const int32_t spring2 = in_.CreateEffect(0, 0, 3000, 0.0f);
  // Equal arguments still give a new id each time; effects are not shared between calls.
  EXPECT_NE(spring1, spring2);
  EXPECT_EQ(in_.CreateEffect(0, 2, 0, 0.0f), -1);
  EXPECT_EQ(in_.CreateEffect(5, 0, 0, 0.0f), -1) << "no device object";

  EffectInfo info{};
  ASSERT_TRUE(in_.GetEffectInfo(0, spring1, 0, &info));
  EXPECT_STREQ(info.name, "Centrage");
  EXPECT_EQ(info.kind, 3);
  EXPECT_EQ(info.axisCount, 2);
  EXPECT_EQ(info.envelopeAllowed, 0);
  EXPECT_EQ(info.hasEnvelope, 0);
  EXPECT_EQ(info.parameterBlocks, 2);
  EffectCondition condition{};
  // The spring has one parameter block for each of its two axes. Reading the second block shows
  // that the strength was written to both and not just to the first.
  ASSERT_TRUE(in_.GetEffectCondition(0, spring1, 0, &condition));
  EXPECT_EQ(condition.blocks[1].positiveCoefficient, 3000);
  EXPECT_EQ(condition.blocks[1].negativeSaturation, 10000);
  // The third argument is the position of an effect under its id. A built-in id holds a single
  // effect, so position 1 is refused.
  EXPECT_FALSE(in_.GetEffectInfo(0, spring1, 1, &info));

  // Starting needs the effect made on the device first.
  EXPECT_FALSE(in_.StartEffect(0, shock));
  // Despite its name, this call also makes built-in effects on the device.
  ASSERT_TRUE(in_.CreateEffectsFromFile(0, shock));
  EXPECT_TRUE(in_.StartEffect(0, shock));
  ASSERT_EQ(pad_->effects.size(), 1u);
  const input::ForceEffect& played = pad_->effects[0]->effect;
  EXPECT_EQ(played.kind, input::ForceKind::Constant);
  EXPECT_EQ(played.magnitude, -5000);
  EXPECT_EQ(played.directions, (std::vector<int32_t>{-1, 0}));
  EXPECT_EQ(pad_->effects[0]->starts, 1);
  EXPECT_TRUE(in_.StopEffect(0, shock));
  EXPECT_TRUE(in_.ReleaseEffect(0, shock));
  // A released effect keeps its place in the fake's list with alive cleared, so it can still be
  // examined.
  EXPECT_FALSE(pad_->effects[0]->alive);
  EXPECT_FALSE(in_.StartEffect(0, shock)) << "released: the slot has no effect until made again";
  ASSERT_TRUE(in_.CreateEffectsFromFile(0, shock));
  EXPECT_TRUE(in_.StartEffect(0, shock));
  EXPECT_FALSE(in_.ReleaseEffect(0, 999));
}

TEST_F(ForceEffectTest, ParameterGettersAndSetters) {
  const int32_t shock = in_.CreateEffect(0, 1, 5000, 0.0f);
  EffectParams params{};
  ASSERT_TRUE(in_.GetEffectParams(0, shock, 0, &params));
  EXPECT_EQ(params.flags, 0x12u);
  EXPECT_EQ(params.duration, 0xFFFFFFFFu);
  EXPECT_EQ(params.gain, 10000u);
  EXPECT_EQ(params.axisCount, 2u);
  params.gain = 5000;
  params.axisCount = 3;
  // A false result does not mean that nothing changed: the gain of 5000 is stored although the
  // call fails over the axis count. Callers can't treat a failed set as having no effect.
  EXPECT_FALSE(in_.SetEffectParams(0, shock, 0, &params)) << "the axis count never changes";
  ASSERT_TRUE(in_.GetEffectParams(0, shock, 0, &params));
  EXPECT_EQ(params.gain, 5000u) << "the other fields are written";
  EXPECT_EQ(params.axisCount, 2u);

  EffectEnvelope envelope{};
  // The built-in shock has no envelope, so both reading and writing one are refused.
  EXPECT_FALSE(in_.GetEffectEnvelope(0, shock, 0, &envelope));
  EXPECT_FALSE(in_.SetEffectEnvelope(0, shock, 0, &envelope));

  // A constant force block holds one value: a condition read touches only that one.
  EffectCondition condition{};
  // The 42 is a marker. The block's one value, -5000, lands in the first field, offset, and the
  // marker must survive behind it.
  condition.blocks[0].positiveCoefficient = 42;
  ASSERT_TRUE(in_.GetEffectCondition(0, shock, 0, &condition));
  EXPECT_EQ(condition.blocks[0].offset, -5000);
  EXPECT_EQ(condition.blocks[0].positiveCoefficient, 42);
  // The typed setters write to the same stored block. Of the ramp's two values only 7 fits, and it
  // reads back as the constant force's magnitude.
  EffectRamp ramp{7, 8};
  ASSERT_TRUE(in_.SetEffectRamp(0, shock, 0, &ramp));
  EffectConstantForce force{};
  ASSERT_TRUE(in_.GetEffectConstantForce(0, shock, 0, &force));
  EXPECT_EQ(force.magnitude, 7);

  EffectAxes axes{{9, 9}};
  ASSERT_TRUE(in_.SetEffectAxes(0, shock, 0, &axes));
  EffectAxes back{};
  ASSERT_TRUE(in_.GetEffectAxes(0, shock, 0, &back));
  EXPECT_EQ(back.values[1], 9);

  // Update sends the stored values to the device's effect.
  EXPECT_FALSE(in_.UpdateEffect(0, shock, 0)) << "not made yet";
  ASSERT_TRUE(in_.CreateEffectsFromFile(0, shock));
  // Setting changes the stored copy; it is UpdateEffect that carries 1234 to the effect already
  // made on the device.
  force.magnitude = 1234;
  ASSERT_TRUE(in_.SetEffectConstantForce(0, shock, 0, &force));
  EXPECT_TRUE(in_.UpdateEffect(0, shock, 0));
  EXPECT_EQ(pad_->effects[0]->effect.magnitude, 1234);
}

TEST_F(ForceEffectTest, EffectFiles) {
  testsupport::LogCapture log;
  EXPECT_EQ(in_.LoadEffectFile((dir_.Path() / "missing.ffe").c_str()), -1);
  const std::string junk = Write("JUNKJUNKJUNKLIST");
  const int32_t notRiff = in_.LoadEffectFile(junk.c_str());
  EXPECT_EQ(notRiff, -1);
  EXPECT_TRUE(log.Contains("CForceEffectFiles::LoadFile(" + (dir_.Path() / "missing.ffe").string() +
                           "): cannot open the file"));
  EXPECT_TRUE(log.Contains("CForceEffectFiles::LoadFile(" + junk + "): not a force-feedback effect file"));
  // A default FileEffect is the constant effect "Bump" with an envelope. This one becomes a sine
  // without an envelope, and its four 4-byte values make up the declared 16 bytes.
  FileEffect second;
  second.name = "Rumble";
  second.typeWord = 0x13541C23;  // sine
  second.envelope = false;
  second.typeSpecific = {5000, 0, 9000, 100000};
  second.declaredTypeSpecificSize = 16;
  const int32_t id = in_.LoadEffectFile(Write(EffectFile({FileEffect{}, second})).c_str());
  EXPECT_EQ(id, 1) << "the failed load used id 0, the missing file none";

  // One call makes all the effects of the file, in file order: effects[0] is "Bump" and effects[1]
  // is "Rumble".
  ASSERT_TRUE(in_.CreateEffectsFromFile(0, id));
  EXPECT_EQ(in_.GetEffectCount(0, id), 2);
  EffectInfo info{};
  ASSERT_TRUE(in_.GetEffectInfo(0, id, 0, &info));
  EXPECT_STREQ(info.name, "Bump");
  EXPECT_EQ(info.kind, 0);
  EXPECT_EQ(info.hasEnvelope, 1);
  ASSERT_TRUE(in_.GetEffectInfo(0, id, 1, &info));
  EXPECT_STREQ(info.name, "Rumble");
  EXPECT_EQ(info.kind, 2);
  EffectEnvelope envelope{};
  ASSERT_TRUE(in_.GetEffectEnvelope(0, id, 0, &envelope));
  EXPECT_EQ(envelope.fadeTime, 4000u);
  EffectPeriodic periodic{};
  ASSERT_TRUE(in_.GetEffectPeriodic(0, id, 1, &periodic));
  EXPECT_EQ(periodic.period, 100000);
  ASSERT_EQ(pad_->effects.size(), 2u);
  EXPECT_EQ(pad_->effects[1]->effect.kind, input::ForceKind::Sine);
  EXPECT_EQ(pad_->effects[1]->effect.periodic.magnitude, 5000u);
  EXPECT_EQ(pad_->effects[0]->effect.duration, 500000u);
  EXPECT_TRUE(in_.StartEffect(0, id));

  // Unloading lets every device go of the effects first.
  in_.UnloadEffectFile(id);
  EXPECT_EQ(in_.GetEffectCount(0, id), 0);
  EXPECT_FALSE(pad_->effects[0]->alive);
  EXPECT_FALSE(in_.CreateEffectsFromFile(0, id));
  // Unloading an id that is already unloaded must be harmless.
  in_.UnloadEffectFile(id);
}

// Each file is broken in one way: a missing tag, a false length, an oversized envelope, no
// effects, the wrong form type, or an end cut off at 150 bytes. One bad effect rejects the whole
// file, even when a good one comes before it.
TEST_F(ForceEffectTest, BadEffectFilesLoadNothing) {
  FileEffect noTag;
  noTag.efctTag = false;
  FileEffect lying;
  // Close to the largest signed 32-bit number: adding just 16 gives 0x80000000, so a bounds check
  // that adds the length to an offset in 32 bits would wrap.
  lying.typeSpecificLengthOverride = 0x7FFFFFF0;
  FileEffect bigEnvelope;
  std::string twoEnvelopes = EffectFile({bigEnvelope});
  // An envelope chunk longer than one envelope.
  const size_t at = twoEnvelopes.find("data", twoEnvelopes.find("data", twoEnvelopes.find("data") + 1) + 1);
  twoEnvelopes[at + 4] = 40;
  for (const std::string& bytes : {EffectFile({FileEffect{}, noTag}), EffectFile({lying}), twoEnvelopes,
                                   EffectFile({}), EffectFile({FileEffect{}}, "WAVE"),
                                   EffectFile({FileEffect{}}).substr(0, 150)}) {
    EXPECT_EQ(in_.LoadEffectFile(Write(bytes).c_str()), -1) << bytes.size();
  }
}

// Switching off succeeds once and fails when repeated. While it is off, creating and starting fail
// and the count is 0; switching on again makes creation work. A device index that does not exist
// is refused.
TEST_F(ForceEffectTest, ForceFeedbackSwitch) {
  EXPECT_TRUE(in_.InitForceFeedback(0, false));
  EXPECT_FALSE(in_.InitForceFeedback(0, false));
  EXPECT_EQ(in_.CreateEffect(0, 0, 1, 0.0f), -1) << "no manager";
  EXPECT_FALSE(in_.StartEffect(0, 0));
  EXPECT_EQ(in_.GetEffectCount(0, 0), 0);
  EXPECT_TRUE(in_.InitForceFeedback(0, true));
  EXPECT_GE(in_.CreateEffect(0, 0, 1, 0.0f), 0);
  EXPECT_FALSE(in_.InitForceFeedback(3, true));
}

// The units change on the way to SDL. A magnitude of -5000 becomes -16383, which is 5000 * 32767 /
// 10000 with the fraction dropped, a saturation of 10000 becomes 65535, and microseconds become
// milliseconds, so 250000 gives 250.
TEST(SdlForceEffectTest, ConvertsWhatSdlCanPlay) {
  input::ForceEffect shock;
  shock.kind = input::ForceKind::Constant;
  shock.magnitude = -5000;
  shock.directions = {-1, 0};
  shock.duration = input::kInfinite;
  // Left uninitialised, so the conversion itself must fill each field that is checked, the button
  // included.
  SDL_HapticEffect e;
  ASSERT_TRUE(input::ToSdlHapticEffect(shock, e));
  EXPECT_EQ(e.type, SDL_HAPTIC_CONSTANT);
  EXPECT_EQ(e.constant.level, -16383);
  // The endless duration must be turned into SDL's own constant and not divided like other
  // durations.
  EXPECT_EQ(e.constant.length, SDL_HAPTIC_INFINITY);
  EXPECT_EQ(e.constant.direction.type, SDL_HAPTIC_CARTESIAN);
  EXPECT_EQ(e.constant.direction.dir[0], -1);
  EXPECT_EQ(e.constant.button, 0) << "no trigger button";

  input::ForceEffect spring;
  spring.kind = input::ForceKind::Spring;
  spring.coordinates = input::ForceCoordinates::Spherical;
  spring.duration = 250000;
  spring.conditions = {{0, 10000, 10000, 10000, 10000, 0}, {0, 5000, 5000, 10000, 10000, 0}};
  ASSERT_TRUE(input::ToSdlHapticEffect(spring, e));
  EXPECT_EQ(e.type, SDL_HAPTIC_SPRING);
  EXPECT_EQ(e.condition.length, 250u);
  EXPECT_EQ(e.condition.right_coeff[1], 16383);
  EXPECT_EQ(e.condition.right_sat[0], 65535);

  // Each refused effect is a copy of the playable shock with one thing changed, so the refusal can
  // only come from that change.
  input::ForceEffect square = shock;
  square.kind = input::ForceKind::Square;
  EXPECT_FALSE(input::ToSdlHapticEffect(square, e));
  input::ForceEffect custom = shock;
  custom.kind = input::ForceKind::Custom;
  EXPECT_FALSE(input::ToSdlHapticEffect(custom, e));
  // SDL's effect structure has no gain field of its own, and a reduced gain is refused rather than
  // dropped.
  input::ForceEffect halfGain = shock;
  halfGain.gain = 5000;
  EXPECT_FALSE(input::ToSdlHapticEffect(halfGain, e));
}
