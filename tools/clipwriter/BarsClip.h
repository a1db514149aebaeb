#pragma once
#include <cstdint>
#include <string>

// A clip whose every second is told apart by sight and by ear: four colour bars in the top three
// quarters, shifted through an eight-colour palette each second; eight black or white blocks in
// the bottom quarter spelling the picture's number (its low 8 bits, the highest bit left); and
// a tone whose pitch steps up each second.
namespace clipwriter {

struct Rgb {
  int r, g, b;
};

struct BarsSpec {
  int width = 160, height = 120;
  int framesPerSecond = 10;
  double seconds = 3;
  bool sound = true;
  int soundRate = 22050;
  const char* container = "asf";  // "wav" writes the sound alone as PCM
};

// False with the reason when FFmpeg cannot write the clip.
bool WriteBarsClip(const std::string& path, const BarsSpec& spec, std::string* error = nullptr);

// The colour of bar `bar` (0 to 3, from the left) during second `second`.
Rgb BarColour(int second, int bar);
// The second whose bar 0 is nearest to the colour; -1 when none is near.
int SecondOfColour(Rgb colour);
// The tone's frequency in Hz during second `second`.
double ToneFrequency(int second);
// The second whose tone is nearest to the frequency.
int SecondOfTone(double frequency);

}  // namespace clipwriter
