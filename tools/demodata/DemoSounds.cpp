/*
 * Synthesizes the game's sounds from functions of time and stores them as APC files. A wave gives
 * the amplitude at a moment; it is sampled into 16-bit PCM, encoded, and written under its name
 * with the extension added. Effects and jingles go to one folder, voices to another, and the first
 * failed write stops the rest.
 */
#include "demodata/DemoSounds.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "demodata/DemoFiles.h"
#include "sound/apc/Adpcm.h"

namespace demodata {
namespace {

// PodEngine.ini spells out half and twice this rate, 11025 and 44100, so a new rate needs new
// numbers there.
constexpr int32_t kRate = 22050;

using Wave = std::function<double(double t)>;  // -1..1 at t seconds

// The sample count is cut to a whole number: 0.25 s gives 5512 samples, not 5512.5. Clamping comes
// before scaling, so a wave beyond 1 flattens at 30000 instead of overflowing 16 bits.
std::vector<int16_t> Render(double seconds, const Wave& wave) {
  std::vector<int16_t> pcm(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(wave(double(i) / kRate), -1.0, 1.0) * 30000));
  return pcm;
}

double Sine(double hz, double t) { return std::sin(2 * M_PI * hz * t); }

// A tone that starts and ends without a click.
Wave Beep(double hz, double seconds) {
  // The wave is called after this function has returned, so it captures its values by copy.
  return [=](double t) {
    // The level rises over the first 10 ms and falls over the last 20 ms. For a 0.25 s beep it is
    // 0.5 at t = 0.005 and again at t = 0.24. The length given here must match the rendered one,
    // or the fade-out is cut off.
    const double edge = std::min({1.0, t / 0.01, (seconds - t) / 0.02});
    return 0.7 * edge * (Sine(hz, t) + 0.3 * Sine(2 * hz, t));
  };
}

// Deterministic noise, so that the data are the same on every build.
double Noise(double t) {
  // The product wraps at 32 bits, as unsigned arithmetic allows. Sixteen of its bits, 0 to 65535,
  // are then mapped to -1 up to just under 1.
  const auto n = static_cast<uint32_t>(t * kRate) * 2654435761u;
  return double((n >> 8) & 0xFFFF) / 32768.0 - 1.0;
}

// Hum of whole periods of 55 Hz and its harmonics over one second, so that the loop is seamless.
double EngineHum(double t) {
  // The weights add up to 0.97, so the clamp in Render never distorts the hum.
  return 0.45 * Sine(55, t) + 0.25 * Sine(110, t) + 0.15 * Sine(165, t) + 0.08 * Sine(330, t) +
         0.04 * Noise(t);
}

Wave Impact(double hz, double decay) {
  // There is no fade-out, so the decay must suit the length: 14 over 0.3 s leaves about 1.5
  // percent at the end.
  return [=](double t) { return std::exp(-t * decay) * (0.6 * Noise(t) + 0.6 * Sine(hz, t)); };
}

// A few notes one after the other.
Wave Notes(std::vector<double> hz, double each) {
  return [=](double t) {
    // Each note gets time counted from its own start, and so its own fades. With notes of 0.125 s,
    // t = 0.2 plays the second note at 0.075. Past the last note there is silence.
    const auto i = static_cast<size_t>(t / each);
    return i < hz.size() ? Beep(hz[i], each)(t - double(i) * each) : 0.0;
  };
}

bool Put(const std::filesystem::path& folder, const std::string& name, double seconds, const Wave& wave) {
  return WriteFile(folder / (name + ".apc"), ApcFile(Render(seconds, wave), kRate, false));
}

}  // namespace

// Two mono samples, or one left-right pair, share a byte of codes. Five mono samples therefore
// take 3 bytes, the odd one rounding up. An error from the codec gives an empty string.
std::string ApcFile(const std::vector<int16_t>& pcm, int32_t rate, bool stereo) {
  const auto bytes = static_cast<int32_t>(pcm.size() * 2);
  int32_t size = 0;
  if (Adpcm_Init(kAdpcmLibraryVersion) != 0 || Adpcm_GetAdpcmSize(bytes, &size, stereo) != 0) return {};
  std::string apc(static_cast<size_t>(size), '\0');
  if (Adpcm_Encode(pcm.data(), bytes, reinterpret_cast<uint8_t*>(apc.data()), size, rate, stereo) != 0) return {};
  // The spare byte after the codes is no part of the file.
  apc.resize(kApcHeaderSize + (stereo ? pcm.size() / 2 : (pcm.size() + 1) / 2));
  return apc;
}

bool WriteDemoSounds(const std::string& folder) {
  const std::filesystem::path sons = std::filesystem::path(folder) / "SONS";
  const std::filesystem::path voices = std::filesystem::path(folder) / "VOICES";
  std::error_code error;
  std::filesystem::create_directories(sons, error);
  std::filesystem::create_directories(voices, error);
  if (error) return false;
  bool ok = Put(sons, "PodEngine", 1.0, EngineHum) &&
            // The engine's pitch runs from half to twice its recorded rate with the pod's speed.
            WriteFile(sons / "PodEngine.ini", "Volume 70\nMin_distance 5\nMax_distance 400\nMin_freq 11025\n"
                                              "Max_freq 44100\n") &&
            WriteFile(sons / "default.ini", "Volume 100\nMin_distance 5\nMax_distance 300\n") &&
            Put(sons, "Glisse", 0.4, [](double t) { return 0.5 * Noise(t) * std::sin(M_PI * t / 0.4); }) &&
            Put(sons, "ImpLOW", 0.3, Impact(70, 14)) && Put(sons, "ImpHIGH", 0.4, Impact(140, 9)) &&
            Put(sons, "Explosion", 0.9, Impact(55, 4)) &&
            Put(sons, "ModulDEF", 0.25, Notes({330, 262}, 0.125)) && Put(sons, "ModulVIT", 0.25, Notes({392, 523}, 0.125)) &&
            Put(sons, "ModulATT", 0.25, Notes({294, 440}, 0.125)) && Put(sons, "Cancel", 0.2, Notes({220, 165}, 0.1)) &&
            Put(sons, "Timer", 0.08, Beep(1760, 0.08));
  const char* jingles[] = {"J_Vic01", "J_Win01", "J_Win02", "J_Win03", "J_Win04", "J_GO01", "J_Tras01",
                           "J_Tras02", "J_End01", "J_End02", "J_Craz01", "J_Craz02", "J_Badly"};
  for (size_t i = 0; ok && i < std::size(jingles); ++i) {
    // Each step of i raises the root by a semitone, from 262 Hz to about 330 Hz at i = 4, then
    // starts over. The first five jingles climb four notes of 0.15 s and the others fall three of
    // 0.2 s, so both fill 0.6 s.
    const double root = 262 * std::pow(2.0, double(i % 5) / 12);
    ok = Put(sons, jingles[i], 0.6, i < 5 ? Notes({root, root * 1.25, root * 1.5, root * 2}, 0.15)
                                          : Notes({root * 1.5, root * 1.25, root}, 0.2));
  }
  // The countdown: three equal beeps and a higher, longer "go".
  ok = ok && Put(voices, "three", 0.25, Beep(440, 0.25)) && Put(voices, "two", 0.25, Beep(440, 0.25)) &&
       Put(voices, "one", 0.25, Beep(440, 0.25)) && Put(voices, "go", 0.5, Beep(880, 0.5));
  std::vector<std::string> comments = {"V_Fume1", "V_Fume2", "V_Fume3", "V_Mode1", "V_Mode2", "V_Mode3", "J_Vie",
                                       "V_Energ", "J_Doubl", "J_Depas", "V_Explo1", "V_Explo2", "V_Explo3", "E_Explo",
                                       "J_Tir1",  "J_Tir2",  "J_Tir3",  "E_Tir1",  "E_Tir2",  "D_Miss1", "D_Miss2",
                                       "D_Miss3", "A_Gagn1", "A_Gagn2", "A_Gagn3", "A_Perd1", "A_Perd2", "A_Perd3"};
  // Adds fifteen numbered names, C_Admi1 to C_Gene5.
  for (const char* family : {"C_Admi", "C_Depit", "C_Gene"})
    for (int i = 1; i <= 5; ++i) comments.push_back(family + std::to_string(i));
  for (size_t i = 0; ok && i < comments.size(); ++i) {
    // The pitch climbs in steps of 37 Hz from 500 to 870 and repeats after eleven names, so
    // neighbours in the list sound different.
    const double hz = 500 + 37.0 * double(i % 11);
    ok = Put(voices, comments[i], 0.3, Notes({hz, hz * 1.2}, 0.15));
  }
  return ok;
}

}  // namespace demodata
