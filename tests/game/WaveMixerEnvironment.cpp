// The sound mixer reads its settings once per process, when the first device opens: every test
// of this program plays into the wave file from the program's start, so that whichever test runs
// first, alone or after others, the ones that need the sound device find it.
#include <gtest/gtest.h>

#include "support/WaveCapture.h"

namespace {

class WaveMixer : public testing::Environment {
 public:
  void SetUp() override { testsupport::WaveCapture::Get(); }
};

const testing::Environment* const kWaveMixer = testing::AddGlobalTestEnvironment(new WaveMixer);

}  // namespace
