#pragma once
#include <cstdint>
#include <string>

#include "gfx/Vector.h"

class TIniFile;

// A particle description file of "SFX\", as read and checked.
struct TParticleDescription {
  uint8_t kind = 0;
  float emitterWidth = 0, emitterLength = 0, emitterAngle = 0;
  float speed = 0;            // velocityK1
  float clipDistance = -1.0f; // clipdist; -1: none
  uint8_t renderMode = 0;     // 0 normal, 1 additive, 2 subtractive
  int32_t loop = 0;           // 0: for the duration; n > 0: at least n frames; < 0: until stopped
  uint16_t maxParticles = 0;
  uint32_t duration = 0;      // milliseconds (the file counts 20 ms units)
  float damping = 0;
  float beginSize = 0, endSize = 0;
  gfx::Rgba beginColor{}, endColor{};
  std::string sprite;
  uint8_t spriteCount = 0;    // at most the texture table's 100
};

// Reads the description from settings already loaded. A description is taken whole or not at
// all: false with the reason in error when the kind is not 1, a number is not finite, a size
// or the duration is not usable, a colour or speed text does not parse, or the sprite name is
// not a plain file name.
bool ReadParticleDescription(const TIniFile& ini, TParticleDescription* out, std::string* error);
