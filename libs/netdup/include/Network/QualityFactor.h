#pragma once
#include <cstdint>
#include <mutex>

#include "Utility/Time.h"

class ChannelConnection;

// How good the link to one peer station is, from its connection's state and the network's loss ratio;
// the duplicated objects favour good links. Its "Quality factor" figure is the value as a percentage of
// the bounds on a logarithmic scale.
class QualityFactor {
 public:
  enum Mode { ADD, MULTIPLY };

  void Associate(ChannelConnection* pConnection, std::uint32_t ulNodeID);
  double GetValue() const;
  // A held-back link loses 1% unless the loss ratio just dropped; a free one gains 0.02.
  void Evaluate();
  // Adding chooses a 100 ms refresh interval, multiplying 350 ms; the value stays within the bounds.
  void Update(double dAmount, Mode eMode);
  void Trace(std::uint32_t ulLevel) const;

  // The figure: current percentage, its minimum, maximum and number of samplings.
  std::uint32_t GetPercentage() const;
  std::uint32_t GetMinimumPercentage() const;
  std::uint32_t GetMaximumPercentage() const;
  std::uint32_t GetSamplings() const;

  // Process-wide: refused (SYSTEMERROR_OBJDUP_INVALID_PARAMETER) when a bound is not above 0 or the
  // minimum is above the maximum. Both are 1.0 at start.
  static bool SetBounds(double dMinimum, double dMaximum);
  static std::uint32_t GetRefreshInterval();
  static Time GetLastRefresh();
  static void SetLastRefresh(Time tRefresh);
  static void ResetProcessState();

 private:
  mutable std::mutex m_mutex;
  std::uint32_t m_ulNodeID = 0;
  double m_dValue = 1.0;
  ChannelConnection* m_pAssociatedConnection = nullptr;
  std::uint32_t m_ulPercentage = 0, m_ulMinimum = 0, m_ulMaximum = 0, m_ulSamplings = 0;
};
