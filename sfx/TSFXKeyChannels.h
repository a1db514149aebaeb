#pragma once
#include <cstdint>
#include <vector>

#include "core/TKeyedList.h"

class TSFXKey;
namespace gfx {
class Clump;
}

// The channels a scripted effect animates its atomics' materials and texture coordinates with.
enum : int {
  kChannelAmbiante = 0,
  kChannelDiffuse = 1,
  kChannelTransparence = 2,
  kChannelUVTranslation = 3,
  kSFXChannelCount = 6,  // the last two never receive keys
};

// Grows by the duration of every key appended, in every effect; names keys in their lists.
extern int32_t gSFXKeyCounter;

// The keys of a scripted effect, per atomic name and channel, with the cursors that step them.
// The channels of one atomic share one frame counter: a key that ends in any of them restarts
// the count for all. Owns its keys.
class TSFXKeyChannels {
 public:
  TSFXKeyChannels() = default;
  ~TSFXKeyChannels();
  TSFXKeyChannels(const TSFXKeyChannels&) = delete;
  TSFXKeyChannels& operator=(const TSFXKeyChannels&) = delete;

  using KeyList = TKeyedList<TSFXKey*>;
  using KeyNode = KeyList::Node;

  // Appends the key for duration frames to the channel of its atomic, stamped with the current
  // loop; it becomes the last key. A list that holds the key's list name already refuses it:
  // the key is kept (and deleted) but never steps. 1.
  int Append(int channel, uint32_t duration, TSFXKey* key);
  // Loop count and id stamped on the keys appended from now on.
  void SetLoop(int32_t count, int32_t id);
  // Attaches every key to the clump (none: the keys let go of any clump and atomic they had) and
  // puts each cursor on its first key.
  void Attach(gfx::Clump* clump);
  // Every cursor back on its first key, every frame counter at 0.
  void Rewind();
  // Steps every atomic's channels the number of frames, then applies the keys that moved.
  void Step(uint32_t frames);
  // Resets the current key of each channel of the first atomic.
  void ResetFirstAtomic();

  TSFXKey* lastKey = nullptr;

 private:
  struct Atomic {
    KeyList keys[kSFXChannelCount];
    KeyNode* cursor[kSFXChannelCount] = {};
    uint32_t frames = 0;  // frames spent in the current keys
  };

  // One frame of the atomic's channels at frame-in-key.
  void StepChannels(Atomic& atomic);
  void Touch(TSFXKey* key);

  TKeyedList<Atomic*> atomics;  // in the order the atomics were first named
  std::vector<TSFXKey*> refused;
  std::vector<TSFXKey*> touched;  // stepped since the last apply, in that order
  uint32_t frameInKey = 0;
  int32_t loopCount = 0;
  int32_t loopId = 0;
};
