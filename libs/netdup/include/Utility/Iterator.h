#pragma once

// A walk over items. Seek kinds: to the first item, to the end, to the next item.
template <class T>
class Iterator {
 public:
  enum SeekKind { SEEK_TO_BEGIN = 0, SEEK_TO_END = 1, SEEK_TO_NEXT = 2 };

  virtual ~Iterator() = default;
  // The item the walk stands on; null with the warning SYSTEMERROR_GEN_BEYOND_END at the end.
  virtual T* GetCurrent() = 0;
  virtual bool EndReached() = 0;
  virtual bool IsSorted() = 0;
  virtual bool Seek(SeekKind skKind) = 0;
};
