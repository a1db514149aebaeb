#pragma once
#include <cstdint>

// How much a station does, as this station counts it, by category (one so far: the program's objects the
// station masters), with how each category was last rated against the desired share. The store keeps its
// own station's, and one per peer; load balancing keeps the desired one. Every access names a category
// below LOADARRAY_SIZE (a failed check otherwise, reading 0 and changing nothing).
class Load {
 public:
  static constexpr std::uint32_t LOADARRAY_SIZE = 1;
  static constexpr std::uint32_t LOADCAT_DUPLICATIONMASTERS = 0;
  enum State : std::int32_t { NOT_RATED = 0, LOW = 1, FAIR = 2, HIGH = 3 };

  double Get(std::uint32_t ulCat) const;
  void Set(std::uint32_t ulCat, double dValue);
  void Add(std::uint32_t ulCat, double dAmount);
  // The other load's category 0 is added to this one's.
  void AddLoad(const Load& oOther);
  void DivideBy(double dDivisor);
  // Category 0 back to 0.
  void Reset();
  State GetState(std::uint32_t ulCat) const;
  // A change of state is traced with the current and the desired load, both cut to whole numbers.
  void SetState(std::uint32_t ulCat, State eState, double dDesired);
  // "Load <name>, cat 0 is <value>".
  void Trace(const char* szName, std::uint32_t ulLevel) const;

  // Rates a load against the desired one: below 90% low, up to 110% fair, above high.
  static State Rate(double dActual, double dDesired);
  // The first, cheap test over every object of the store: does this station master more than 90% of an
  // even share (counted in whole objects)?
  static bool IsOverloaded(std::uint32_t ulMasters, std::uint32_t ulDuplicas, std::uint32_t ulStations);

 private:
  double m_adLoads[LOADARRAY_SIZE] = {};
  State m_aeStates[LOADARRAY_SIZE] = {};
};
