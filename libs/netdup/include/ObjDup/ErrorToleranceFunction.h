#pragma once
#include <array>

inline constexpr double UNKNOWN_DISTANCE = -1.0;

// How large an extrapolation error may grow with the distance to the observer: tolerance(d) = a + b*d + c*d*d,
// kept squared so that a squared error is compared without a square root, and capped by a maximum.
class ErrorToleranceFunction {
 public:
  void Set(double dA, double dB, double dC, double dMaximum);
  void SetConstant(double dA) { Set(dA, 0, 0, -1.0); }
  // The tolerance grows from dNear at distance 0 to dFar at dRange (linearly or as the square), capped at
  // dFar. A range that is not positive or a far tolerance below the near one: "invalid parameter", false.
  bool SetLinear(double dNear, double dFar, double dRange);
  bool SetQuadratic(double dNear, double dFar, double dRange);
  void SetDefaultDistance(double dDistance) { m_dDefaultDistance = dDistance; }

  // An unknown distance is taken as the default one; a quality factor divides the distance.
  double EvaluateSquared(double dDistance, const double* pdQualityFactor = nullptr) const;
  double GetTolerance(double dDistance) const;
  bool IsTolerated(double dSquaredError, double dDistance) const {
    return EvaluateSquared(dDistance) >= dSquaredError;
  }
  bool DependsOnDistance() const { return m_iLastParameterIndex > 1; }

 private:
  std::array<double, 5> m_adCoefficients{};
  double m_dDefaultDistance = 0;
  int m_iLastParameterIndex = 0;
  double m_dMaximum = -1.0;
};
