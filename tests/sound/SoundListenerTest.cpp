/*
 * Follows listener values from the setters through CommitListener to the device, reading them back
 * from the listener interface before and after the commit. It also checks which error a setter
 * gives without an open device and without 3D mode.
 */
#include "SoundFixture.h"

#include "audio/Device.h"

namespace {
using soundtest::OpenedSoundTest;

TEST_F(OpenedSoundTest, ListenerValuesReachTheDeviceAtTheCommit) {
  OpenWith(kGameFlags);
  const float position[3] = {1, 2, 3}, velocity[3] = {4, 5, 6}, front[3] = {0, -1, 0}, top[3] = {0, 0, 1};
  ASSERT_EQ(manager_.SetListenerPosition(position), 1);
  ASSERT_EQ(manager_.SetListenerVelocity(velocity), 1);
  ASSERT_EQ(manager_.SetListenerOrientation(front, top), 1);
  audio::ListenerParams sent;
  ASSERT_FALSE(audio::Failed(manager_.GetListenerInterface()->GetAllParameters(&sent)));
  EXPECT_FLOAT_EQ(sent.position.x, 0) << "nothing is sent before the commit";
  ASSERT_EQ(manager_.CommitListener(), 1);
  ASSERT_FALSE(audio::Failed(manager_.GetListenerInterface()->GetAllParameters(&sent)));
  EXPECT_FLOAT_EQ(sent.position.z, 3);
  EXPECT_FLOAT_EQ(sent.velocity.y, 5);
  EXPECT_FLOAT_EQ(sent.front.y, -1);
  EXPECT_FLOAT_EQ(sent.top.z, 1);
}

TEST_F(OpenedSoundTest, ListenerSettersNeedAnOpenDeviceInThreeDMode) {
  const float v[3] = {1, 1, 1};
  testsupport::WaveCapture::Get();
  EXPECT_EQ(manager_.SetListenerPosition(v), 0);
  ExpectError(-1060, 0);
  // These flags open the device without 3D, so the refusal changes from -1060 to -1320.
  OpenWith(0x2);
  EXPECT_EQ(manager_.SetListenerVelocity(v), 0);
  ExpectError(-1320, 0);
  EXPECT_EQ(manager_.SetListenerOrientation(v, v), 0);
  ExpectError(-1320, 0);
  // The refused call passed 1, so the 0 shows that the stored velocity was left alone.
  EXPECT_FLOAT_EQ(manager_.GetListener().params.velocity.x, 0);
  EXPECT_FLOAT_EQ(manager_.GetListener().params.front.z, 1);
}

}  // namespace
