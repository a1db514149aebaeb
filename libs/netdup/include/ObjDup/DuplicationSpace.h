#pragma once
#include <cstdint>

class DuplicatedObject;
class StationIterator;

// A set of stations that hold duplicas: for a given object, the stations it should reach. Registered under
// a 32-bit ID in the duplication-space table; every class lives in space 0 unless its descriptor says more.
class DuplicationSpace {
 public:
  virtual ~DuplicationSpace() = default;
  // A sorted iterator over the stations, or null when the space has none for this object. The caller hands
  // it back through ReleaseStationIterator on the same space.
  virtual StationIterator* GetStationIterator(DuplicatedObject* pDO) = 0;
  virtual void ReleaseStationIterator(StationIterator* pIterator) = 0;
};
