/*
 * Keeps, for one device, the playable effects made from stored descriptions, as one list of slots
 * per id. A slot is added with only its description; CreateFromFile later makes the device effect,
 * which Start, Stop and Update need. Slots point into the lists of CForceEffectFiles, so an id
 * must be detached here before it is unloaded there.
 */
#include "input/lib/CForceEffectManager.h"

#include "input/lib/CForceEffectFiles.h"

namespace {
void ReleaseEffect(EffectSlot& slot) {
  if (!slot.effect) return;
  slot.effect->Unload();
  slot.effect.reset();
}
}  // namespace

CForceEffectManager::~CForceEffectManager() {
  for (auto& [id, slots] : effects_)
    for (EffectSlot& slot : slots) ReleaseEffect(slot);
}

std::vector<EffectSlot>* CForceEffectManager::Held(int32_t id) {
  const auto it = effects_.find(id);
  return it == effects_.end() ? nullptr : &it->second;
}

int32_t CForceEffectManager::AddBuiltIn(int32_t id, ForceEffectDescription* description) {
  if (Held(id)) return -1;
  effects_[id].push_back({nullptr, description});
  return id;
}

// Slots that already have an effect are skipped, so it also serves ids from AddBuiltIn, restores
// effects after Release, and resumes after a partial failure, which leaves the earlier effects in
// place.
bool CForceEffectManager::CreateFromFile(int32_t id) {
  if (id < 0) return false;
  std::vector<EffectSlot>* slots = Held(id);
  if (!slots) {
    std::vector<ForceEffectDescription>* descriptions = files_->Find(id);
    if (!descriptions || descriptions->empty()) return false;
    slots = &effects_[id];
    for (auto& d : *descriptions) slots->push_back({nullptr, &d});
  }
  for (EffectSlot& slot : *slots) {
    if (slot.effect) continue;
    input::ForceEffect effect;
    if (!device_ || !ToForceEffect(*slot.description, effect) ||
        !input::Succeeded(device_->CreateEffect(effect, slot.effect)))
      return false;
  }
  return true;
}

bool CForceEffectManager::Start(int32_t id) {
  std::vector<EffectSlot>* slots = Held(id);
  if (!slots) return false;
  bool all = true;
  // The running result comes last in the chain so that one failure does not keep the later slots
  // from starting.
  for (EffectSlot& slot : *slots) all = slot.effect && input::Succeeded(slot.effect->Start(1)) && all;
  return all;
}

bool CForceEffectManager::Stop(int32_t id) {
  std::vector<EffectSlot>* slots = Held(id);
  if (!slots) return false;
  bool all = true;
  for (EffectSlot& slot : *slots) all = slot.effect && input::Succeeded(slot.effect->Stop()) && all;
  return all;
}

bool CForceEffectManager::Release(int32_t id) {
  std::vector<EffectSlot>* slots = Held(id);
  if (!slots) return false;
  for (EffectSlot& slot : *slots) ReleaseEffect(slot);
  return true;
}

void CForceEffectManager::Detach(int32_t id) {
  Release(id);
  effects_.erase(id);
}

int32_t CForceEffectManager::Count(int32_t id) const {
  const auto it = effects_.find(id);
  return it == effects_.end() ? 0 : static_cast<int32_t>(it->second.size());
}

EffectSlot* CForceEffectManager::Slot(int32_t id, int32_t n) {
  std::vector<EffectSlot>* slots = Held(id);
  if (!slots || n < 0 || static_cast<size_t>(n) >= slots->size()) return nullptr;
  return &(*slots)[static_cast<size_t>(n)];
}

// Changes to a description reach the device only through this call, and only once the slot's
// effect exists.
bool CForceEffectManager::Update(int32_t id, int32_t n) {
  EffectSlot* slot = Slot(id, n);
  input::ForceEffect effect;
  return slot && slot->effect && ToForceEffect(*slot->description, effect) &&
         input::Succeeded(slot->effect->SetParameters(effect));
}
