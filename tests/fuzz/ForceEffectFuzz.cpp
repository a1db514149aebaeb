// A force-feedback effect file (RIFF "FORC") on arbitrary bytes, loaded as the input library
// loads one and looked up.
#include "FuzzTarget.h"
#include "input/EffectFiles.h"
#include "input/lib/CForceEffectFiles.h"

std::vector<std::string> FuzzSeeds() {
  testsupport::FileEffect rumble;
  rumble.name = "Rumble";
  rumble.typeWord = 0x13541C23;  // sine
  rumble.envelope = false;
  rumble.typeSpecific = {5000, 0, 9000, 100000};
  rumble.declaredTypeSpecificSize = 16;
  return {testsupport::EffectFile({testsupport::FileEffect{}, rumble})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CForceEffectFiles files;
  const int32_t id = files.LoadFile(fuzz::WriteInput(data, size, "fuzz.ffe").c_str());
  if (id >= 0 && files.Find(id)) files.Unload(id);
  return 0;
}
