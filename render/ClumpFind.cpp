/*
 * Searches a clump by walking its atomics and comparing names with case, passing over unnamed
 * ones. The frame lookup goes through the atomic lookup, so both treat null arguments alike.
 */
#include "render/ClumpFind.h"

#include <cstring>

#include "render/RpNamePlugins.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"

gfx::Atomic* ClumpFindAtomicByName(const gfx::Clump* clump, const char* name) {
  if (!clump || !name) return nullptr;
  for (gfx::Atomic* atomic : clump->Atomics()) {
    const char* atomicName = RpAtomicGetName(atomic);
    if (atomicName && std::strcmp(atomicName, name) == 0) return atomic;
  }
  return nullptr;
}

gfx::Frame* ClumpFindFrameByAtomicName(const gfx::Clump* clump, const char* name) {
  gfx::Atomic* atomic = ClumpFindAtomicByName(clump, name);
  return atomic ? atomic->GetFrame() : nullptr;
}
