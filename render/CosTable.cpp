#include "render/CosTable.h"

#include <cmath>

float gCosTable[4096];

namespace {

// Whole degrees 0 to 359 of an angle, as C's truncation and remainder give them for angles an
// integer holds; done in double so that huge angles and NaN cannot overflow the conversion.
int WholeDegrees(float degrees) {
  double a = std::trunc(static_cast<double>(degrees));
  if (!std::isfinite(a)) a = 0;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360;
  return static_cast<int>(a);
}

int TableIndex(int wholeDegrees) { return static_cast<int>(static_cast<float>(wholeDegrees * 4096) * 0.0027777778f); }

}  // namespace

void InitCosTable() {
  const float step = 0.0015339808f;
  for (int i = 0; i < 4096; ++i) gCosTable[i] = static_cast<float>(std::cos(static_cast<long double>(i) * step));
}

float CosDeg(float degrees) { return gCosTable[TableIndex(WholeDegrees(degrees))]; }

float SinDeg(float degrees) { return -gCosTable[TableIndex((WholeDegrees(degrees) + 90) % 360)]; }
