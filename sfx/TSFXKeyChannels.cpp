#include "sfx/TSFXKeyChannels.h"

#include <algorithm>
#include <cstdio>

#include "core/NameHash.h"
#include "sfx/TSFXKey.h"

int32_t gSFXKeyCounter = 0;

namespace {

using KeyNode = TSFXKeyChannels::KeyNode;

// The first key of the loop the node is in: back toward the head while the keys loop. A key
// outside any loop is its own start. Loop ids are not looked at, so two loops back to back
// are walked back as one.
KeyNode* FindLoopStart(KeyNode* node) {
  KeyNode* start = node;
  for (KeyNode* n = node; n && n->value->loopCount != 0; n = n->prev) start = n;
  return start;
}

}  // namespace

TSFXKeyChannels::~TSFXKeyChannels() {
  for (auto* a = atomics.head; a; a = a->next) {
    for (KeyList& list : a->value->keys)
      for (KeyNode* k = list.head; k; k = k->next) delete k->value;
    delete a->value;
  }
  for (TSFXKey* key : refused) delete key;
}

int TSFXKeyChannels::Append(int channel, uint32_t duration, TSFXKey* key) {
  const uint64_t atomicKey = NameHash64(key->atomicName.c_str());
  auto* entry = atomics.Find(atomicKey);
  if (!entry) entry = atomics.InsertUnique(atomicKey, new Atomic);
  key->duration = duration;
  key->loopCount = loopCount;
  key->loopId = loopId;
  char listName[16];
  std::snprintf(listName, sizeof listName, "%d", gSFXKeyCounter);
  if (!entry || !entry->value->keys[channel].InsertUnique(NameHash64(listName), key)) refused.push_back(key);
  lastKey = key;
  // The counter only names keys: it wraps round on long scripts instead of overflowing.
  gSFXKeyCounter = static_cast<int32_t>(static_cast<uint32_t>(gSFXKeyCounter) + duration);
  return 1;
}

void TSFXKeyChannels::SetLoop(int32_t count, int32_t id) {
  loopCount = count;
  loopId = id;
}

void TSFXKeyChannels::Attach(gfx::Clump* clump) {
  for (auto* a = atomics.head; a; a = a->next) {
    for (int c = 0; c < kSFXChannelCount; ++c) {
      for (KeyNode* k = a->value->keys[c].head; k; k = k->next) k->value->Attach(clump);
      a->value->cursor[c] = a->value->keys[c].head;
    }
  }
}

void TSFXKeyChannels::Rewind() {
  for (auto* a = atomics.head; a; a = a->next) {
    for (int c = 0; c < kSFXChannelCount; ++c) a->value->cursor[c] = a->value->keys[c].head;
    a->value->frames = 0;
  }
}

void TSFXKeyChannels::Step(uint32_t frames) {
  for (auto* a = atomics.head; a; a = a->next) {
    frameInKey = a->value->frames;
    for (uint32_t i = 0; i < frames; ++i) {
      StepChannels(*a->value);
      ++frameInKey;
    }
    a->value->frames = frameInKey;
  }
  // The materials are written once per update, whatever the number of frames stepped.
  for (TSFXKey* key : touched) key->Apply();
  touched.clear();
}

void TSFXKeyChannels::StepChannels(Atomic& atomic) {
  for (KeyNode*& cursor : atomic.cursor) {
    KeyNode* node = cursor;
    if (!node) continue;
    TSFXKey* key = node->value;
    KeyNode* next = node->next;
    const bool looped = key->loopCount != 0;
    const bool loopEnd =
        looped && (!next || next->value->loopCount == 0 || next->value->loopId != key->loopId);
    if (frameInKey < key->duration) {
      const KeyNode* target = looped && loopEnd ? FindLoopStart(node) : next;
      key->Step(frameInKey, target ? target->value : nullptr);
      Touch(key);
      continue;
    }
    key->Reset();
    if (loopEnd) {
      if (key->loopCount > 0) --key->loopCount;
      cursor = FindLoopStart(node);
    } else {
      cursor = next;
    }
    frameInKey = 0;
  }
}

void TSFXKeyChannels::Touch(TSFXKey* key) {
  if (std::find(touched.begin(), touched.end(), key) == touched.end()) touched.push_back(key);
}

void TSFXKeyChannels::ResetFirstAtomic() {
  if (!atomics.head) return;
  for (KeyNode* node : atomics.head->value->cursor)
    if (node) node->value->Reset();
}
