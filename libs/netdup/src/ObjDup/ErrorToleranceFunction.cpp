/*
 * Computes a tolerance that grows with distance, as the polynomial A + B*d + C*d*d with an
 * optional cap. Set stores the coefficients of the squared polynomial, so EvaluateSquared needs no
 * square root and GetTolerance takes one only when the plain value is wanted. SetLinear and
 * SetQuadratic derive A, B and C from the tolerance near, the tolerance far and the range between
 * them.
 */
#include "ObjDup/ErrorToleranceFunction.h"

#include <cmath>

#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

void ErrorToleranceFunction::Set(double dA, double dB, double dC, double dMaximum) {
  // These are the powers 0 to 4 of (A + B*d + C*d*d) squared. A=1, B=0.4, C=0 gives 1, 0.8, 0.16,
  // 0, 0, and at distance 10 the sum is 1 + 8 + 16 = 25, a tolerance of 5.
  m_adCoefficients = {dA * dA, 2 * dA * dB, dB * dB + 2 * dA * dC, 2 * dB * dC, dC * dC};
  // The cap is squared too, as it is compared with the squared sum; -1 means no cap and is kept as
  // it is.
  m_dMaximum = dMaximum == -1.0 ? -1.0 : dMaximum * dMaximum;
  m_iLastParameterIndex = 0;
  // Finds the highest power in use so that evaluation can stop there. A constant function leaves
  // the index at 0.
  for (int i = 4; i > 0; --i)
    if (m_adCoefficients[std::size_t(i)] != 0) {
      m_iLastParameterIndex = i;
      break;
    }
}

bool ErrorToleranceFunction::SetLinear(double dNear, double dFar, double dRange) {
  // Written as a negation so that a NaN range is refused along with zero and negative ones.
  if (!(dRange > 0) || dFar < dNear) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_PARAMETER);
    return false;
  }
  Set(dNear, (dFar - dNear) / dRange, 0, dFar);
  return true;
}

bool ErrorToleranceFunction::SetQuadratic(double dNear, double dFar, double dRange) {
  if (!(dRange > 0) || dFar < dNear) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_PARAMETER);
    return false;
  }
  // With near 1, far 5 and range 10, C is 4 / 100 = 0.04: the tolerance is 2 at distance 5, 5 at
  // distance 10, and capped at 5 beyond.
  Set(dNear, 0, (dFar - dNear) / (dRange * dRange), dFar);
  return true;
}

double ErrorToleranceFunction::EvaluateSquared(double dDistance, const double* pdQualityFactor) const {
  if (dDistance == UNKNOWN_DISTANCE) dDistance = m_dDefaultDistance;
  // The factor scales the distance after the default has replaced an unknown one: a factor of 2
  // evaluates distance 10 as 5. It must not be zero.
  if (pdQualityFactor != nullptr) dDistance /= *pdQualityFactor;
  if (dDistance < 0) Trace::GetInstance()->Output(TRACE_ERRORS, "****** Problem: dDistance is %f", dDistance);
  SYSTEMCHECK(dDistance != UNKNOWN_DISTANCE, "dDistance!=UNKNOWN_DISTANCE");
  SYSTEMCHECK(dDistance >= 0, "dDistance>=0");
  double dSum = 0, dPower = 1;
  for (int i = 0; i <= m_iLastParameterIndex; ++i) {
    dSum += m_adCoefficients[std::size_t(i)] * dPower;
    dPower *= dDistance;
  }
  return m_dMaximum != -1.0 && dSum > m_dMaximum ? m_dMaximum : dSum;
}

double ErrorToleranceFunction::GetTolerance(double dDistance) const { return std::sqrt(EvaluateSquared(dDistance)); }
