#pragma once
#include <cstdint>
#include <vector>

// A walk over the 32-bit values that name the stations of a duplication space, in ascending order when
// IsSorted says so. A value is a `Station` object's handle, or a plain station ID (class bits 0) for the
// store's own space of every peer.
class StationIterator {
 public:
  enum SeekKind : std::uint32_t { SEEK_TO_BEGIN = 0, SEEK_TO_END = 1, SEEK_TO_NEXT = 2 };

  virtual ~StationIterator() = default;
  // At the end: the warning "beyond end" and 0.
  virtual std::uint32_t GetCurrent() = 0;
  virtual bool EndReached() = 0;
  virtual bool IsSorted() = 0;
  // Past the end, SEEK_TO_NEXT leaves the warning "beyond end" and answers false; an unknown kind is a
  // failed check.
  virtual bool Seek(std::uint32_t ulKind) = 0;
};

// A sorted copy of values taken when it is made: what a space lists when its members live elsewhere.
class StationListIterator : public StationIterator {
 public:
  // The values are sorted and made unique here.
  explicit StationListIterator(std::vector<std::uint32_t> vValues);

  std::uint32_t GetCurrent() override;
  bool EndReached() override { return m_uiPosition >= m_vValues.size(); }
  bool IsSorted() override { return true; }
  bool Seek(std::uint32_t ulKind) override;

 private:
  std::vector<std::uint32_t> m_vValues;
  std::size_t m_uiPosition = 0;
};
