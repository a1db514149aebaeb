/*
 * Answers, for two shapes on an integer scale, whether a number lies inside and to what degree.
 * IsIn counts both outer corners as inside, yet a trapeze's Membership is 0 at a and d unless the
 * plateau reaches them. The base class only carries the optional name.
 */
#include "ai/TFuzzyProperty.h"

#include <cstring>

TFuzzyProperty::TFuzzyProperty(const char* name) : name(name ? name : ""), hasName(name != nullptr) {}

int TFuzzyProperty::GetName(char* destination, size_t size) const {
  const char* shown = hasName ? name.c_str() : "UNNAMED";
  if (size > 0) {
    // One byte is kept for the NUL: with size 4, "UNNAMED" is stored as "UNN". Size 0 must stay
    // out, as size - 1 would wrap.
    const size_t kept = strnlen(shown, size - 1);
    std::memcpy(destination, shown, kept);
    destination[kept] = '\0';
  }
  return hasName ? static_cast<int>(name.size()) + 1 : 0;
}

TFuzzyInterval::TFuzzyInterval(int32_t low, int32_t high, const char* name)
    : TFuzzyProperty(name), low(low), high(high) {}

bool TFuzzyInterval::IsIn(float x) const { return static_cast<float>(low) <= x && x <= static_cast<float>(high); }

float TFuzzyInterval::Membership(float x) const { return IsIn(x) ? 1.0f : 0.0f; }

TFuzzyTrapeze::TFuzzyTrapeze(int32_t a, int32_t b, int32_t c, int32_t d, const char* name)
    : TFuzzyProperty(name), a(a), b(b), c(c), d(d) {}

bool TFuzzyTrapeze::IsIn(float x) const { return static_cast<float>(a) <= x && x <= static_cast<float>(d); }

float TFuzzyTrapeze::Membership(float x) const {
  const float fa = static_cast<float>(a);
  const float fb = static_cast<float>(b);
  const float fc = static_cast<float>(c);
  const float fd = static_cast<float>(d);
  if (fb <= x && x <= fc) return 1.0f;
  // The slopes divide by the corners' integer differences (never 0 inside a slope), taken
  // wide so that far-apart corners cannot overflow.
  if (fa < x && x < fb) return (x - fa) / static_cast<float>(int64_t{b} - a);
  // With c = 60 and d = 80, x = 65 gives 1 - 5/20 = 0.75.
  if (fc < x && x < fd) return 1.0f - (x - fc) / static_cast<float>(int64_t{d} - c);
  return 0.0f;
}
