// The settings files whose values become the game's numbers, on arbitrary text: a sound's own
// settings (volume, distances, cone, frequencies), a music's internal volume, a pod's properties
// (sent to the pod as its messages) and the focal lengths the cameras take from Setup.ini. Whatever a value holds (a word, a huge or negative number, no
// number at all), what reaches the game is a number it can use.
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <memory>

#include "FuzzEngine.h"
#include "FuzzTarget.h"
#include "ServedFiles.h"
#include "demodata/DemoSounds.h"
#include "gfx/Camera.h"
#include "physics/TPhyWorld.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "render/CameraFocal.h"
#include "sound/TMusique.h"
#include "sound/TSoundManager.h"
#include "sound/lib/SoundTypes.h"

namespace {

// The sound manager opened on OpenAL's null output, with a short sound "fuzz" in SONS\ whose
// settings file each input becomes. The window is only the device's owner token here.
TSoundManager* OpenSound() {
  setenv("ALSOFT_DRIVERS", "null", 1);
  auto* sound = new TSoundManager;
  static int window;
  if (!sound->Init(SoundManager::kHeaderVersion, 0) || !sound->Open(&window, sound->GetDevice(0), kOpen3D))
    std::abort();
  // Closed at the end, so that the mixer ends before the library.
  static TSoundManager* closing = sound;
  std::atexit([] { delete closing; });
  static const std::string apc = demodata::ApcFile(std::vector<int16_t>(256, 0), 22050, false);
  fuzz::ServeFile("SONS\\fuzz.apc", reinterpret_cast<const uint8_t*>(apc.data()), apc.size());
  return sound;
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  for (const char* file : {"PODS/Pod.ini", "Setup.ini"}) {
    std::ifstream in(std::string(SV_SOURCE_DIR "/data/demo/DATA/") + file, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  seeds.push_back("Volume 50\nMin_distance 1\nMax_distance 100\nIn_cone 90\nOut_cone 180\nOutside_volume 10\n"
                  "Min_freq 0.5\nMax_freq 2\n");
  seeds.push_back("Volume 80\nVolume_Demo 120\nMaxLife -2147483648\nCamera_Game_Focal 1e39\n");
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartNullEngine();
  static TSoundManager* const sound = OpenSound();
  static gfx::Camera* const camera = gfx::Camera::Create();
  if (!gTPhyWorld) {
    gTPhyWorld = new TPhyWorld;
    gTPhyWorld->CreateEnvironment(0, 0, 0);
    gTEntityManager = new TEntityManager;
  }
  for (const char* name : {"PODS\\FUZZ.INI", "Setup.ini", "MUSIQUES\\fuzz.ini", "SONS\\fuzz.ini"})
    fuzz::ServeFile(name, data, size);

  sound->LoadSound("fuzz", 0);
  sound->ClearSounds();

  // A fresh pod each time: its life and energy start from the file's values.
  auto pod = std::make_unique<TEntityPod>(kEntityPod, "Fuzz", nullptr, "", 0);
  pod->manager = gTEntityManager;
  pod->LoadPodProperties("PODS\\FUZZ.INI");
  pod->notify(kMsgSetLife, -1, 0);
  pod->notify(kMsgSetEnergy, -1, 0);

  for (const char* key : {"Camera_Interface_Focal", "Camera_Game_Focal"}) SetCameraFocalFromSetup(camera, key);

  TMusique music(sound, "fuzz");
  sound->ReadMusicIniFile(&music);
  return 0;
}
