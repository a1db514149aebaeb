#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "input/InputSystem.h"
#include "input/lib/ForceEffectTypes.h"

class CForceEffectFiles;

// One effect of an id on a device: the description it is made from and, once made, the effect.
struct EffectSlot {
  std::unique_ptr<input::Effect> effect;
  ForceEffectDescription* description;
};

// The effects of one force-feedback device.
class CForceEffectManager {
 public:
  CForceEffectManager(CForceEffectFiles* files, input::Device* device) : files_(files), device_(device) {}
  // Unloads and releases every effect.
  ~CForceEffectManager();
  CForceEffectManager(const CForceEffectManager&) = delete;
  CForceEffectManager& operator=(const CForceEffectManager&) = delete;

  CForceEffectFiles* Files() const { return files_; }
  // Adds one slot for a built-in description; -1 when the id is already held.
  int32_t AddBuiltIn(int32_t id, ForceEffectDescription* description);
  // Makes the effect of every slot of the id that has none, taking the slots from the files first.
  bool CreateFromFile(int32_t id);
  bool Start(int32_t id);
  bool Stop(int32_t id);
  // Releases the effects of the id and keeps the slots; false when the id is not held.
  bool Release(int32_t id);
  // Releases the effects of the id and drops the slots, before the descriptions go away.
  void Detach(int32_t id);
  int32_t Count(int32_t id) const;
  EffectSlot* Slot(int32_t id, int32_t n);
  // Sends the stored parameters of slot n to its effect.
  bool Update(int32_t id, int32_t n);

 private:
  std::vector<EffectSlot>* Held(int32_t id);

  std::map<int32_t, std::vector<EffectSlot>> effects_;
  CForceEffectFiles* files_;
  input::Device* device_;
};
