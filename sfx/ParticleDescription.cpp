/*
 * Turns loaded ini settings into a checked particle description. ReadParticleDescription fills a
 * local copy, stops at the first bad value with its reason in error, and copies to out at the very
 * end, so a failure leaves the caller's description as it was. Numbers are read as floats and
 * narrowed to the integer fields after the checks.
 */
#include "sfx/ParticleDescription.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/PlainName.h"
#include "core/SaturatedCast.h"
#include "core/TIniFile.h"

namespace {

constexpr int kMaxSprites = 100;

// The key's number; false when it is present and not finite.
bool Number(const TIniFile& ini, const char* key, float* out, std::string* error) {
  *out = 0;
  ini.Get(key, out, nullptr);
  if (std::isfinite(*out)) return true;
  *error = std::string(key) + " is not a number";
  return false;
}

// A colour "r,g,b,a", each kept as one byte; a missing key is transparent black.
bool Color(const TIniFile& ini, const char* key, gfx::Rgba* out, std::string* error) {
  const char* text = nullptr;
  *out = {};
  if (!ini.Get(key, nullptr, &text) || !text) return true;
  int c[4];
  char tail = 0;
  // The extra %c catches trailing text: "1,2,3,4x" converts five items and "1,2,3" three, and both
  // are refused. Values outside a byte wrap, so 256 becomes 0.
  if (std::sscanf(text, "%d,%d,%d,%d%c", &c[0], &c[1], &c[2], &c[3], &tail) != 4) {
    *error = std::string(key) + " is not four numbers r,g,b,a: \"" + text + "\"";
    return false;
  }
  *out = {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]),
          static_cast<uint8_t>(c[3])};
  return true;
}

uint8_t RenderMode(const TIniFile& ini) {
  const char* text = nullptr;
  if (!ini.Get("render_mode", nullptr, &text) || !text) return 0;
  if (std::strcmp(text, "additive") == 0) return 1;
  // This spelling is what the files must contain. Any other word falls through to mode 0 without
  // an error.
  if (std::strcmp(text, "substractive") == 0) return 2;
  return 0;
}

}  // namespace

bool ReadParticleDescription(const TIniFile& ini, TParticleDescription* out, std::string* error) {
  TParticleDescription d;
  float kind = 0;
  ini.Get("kind", &kind, nullptr);
  if (SaturatedCast<int32_t>(kind) != 1) {
    *error = "SFX EEROR : ANCIEN SYSTEME DE PARTICULES DETECTE -> PAS PRIS EN COMPTE";
    return false;
  }
  d.kind = 1;
  float loop = 0, maxParticles = 0, duration = 0, sprites = 0;
  if (!Number(ini, "emitter_width", &d.emitterWidth, error) || !Number(ini, "emitter_length", &d.emitterLength, error) ||
      !Number(ini, "emitter_angle", &d.emitterAngle, error) || !Number(ini, "loop", &loop, error) ||
      !Number(ini, "max_particles", &maxParticles, error) || !Number(ini, "duration", &duration, error) ||
      !Number(ini, "dampening", &d.damping, error) || !Number(ini, "begin_size", &d.beginSize, error) ||
      !Number(ini, "end_size", &d.endSize, error) || !Number(ini, "nb_sprites", &sprites, error))
    return false;
  const char* speed = nullptr;
  // Read as text and parsed up to the first character that is not part of the number, so "3.5,2"
  // gives 3.5.
  if (ini.Get("velocityK1", nullptr, &speed) && speed &&
      (std::sscanf(speed, "%f", &d.speed) != 1 || !std::isfinite(d.speed))) {
    *error = std::string("velocityK1 is not a number: \"") + speed + "\"";
    return false;
  }
  float clip = 0;
  // A missing key keeps the default of -1, which stays distinct from a clipdist of 0.
  if (ini.Get("clipdist", &clip, nullptr)) {
    if (!std::isfinite(clip)) {
      *error = "clipdist is not a number";
      return false;
    }
    d.clipDistance = clip;
  }
  // The sizes set the growth (end over begin): a size of 0 at birth would make it endless.
  if (!(d.beginSize > 0) || d.endSize < 0) {
    *error = "begin_size must be above 0 and end_size not below 0";
    return false;
  }
  // The upper bound keeps the conversion below in range: 1000000 * 20 is 20000000, which fits 32
  // bits.
  if (duration < 0 || duration > 1.0e6f) {
    *error = "duration must lie between 0 and 1000000";
    return false;
  }
  if (!Color(ini, "begin_color", &d.beginColor, error) || !Color(ini, "end_color", &d.endColor, error)) return false;
  d.renderMode = RenderMode(ini);
  d.loop = SaturatedCast<int32_t>(loop);
  // Keeps the low 16 bits, so 65537 becomes 1.
  d.maxParticles = static_cast<uint16_t>(SaturatedCast<int32_t>(maxParticles) & 0xFFFF);
  d.duration = static_cast<uint32_t>(duration * 20.0f);
  // The low byte is taken before the limit applies: 150 becomes 100, but 256 becomes 0.
  const int32_t count = SaturatedCast<int32_t>(sprites) & 0xFF;
  d.spriteCount = static_cast<uint8_t>(count > kMaxSprites ? kMaxSprites : count);
  const char* sprite = nullptr;
  if (ini.Get("sprite", nullptr, &sprite) && sprite) d.sprite = sprite;
  // The name matters only when there are sprites to load, so a description with a count of 0 may
  // leave it out.
  if (d.spriteCount > 0 && !IsPlainName(d.sprite.c_str())) {
    *error = "sprite is not a plain file name: \"" + d.sprite + "\"";
    return false;
  }
  *out = d;
  return true;
}
