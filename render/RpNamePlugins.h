#pragma once
#include <cstdint>

#include "gfx/Atomic.h"
#include "gfx/Material.h"

// The program's name plugins: every atomic and material may carry an owned name, stored in the
// model files as the name's bytes and its NUL.
constexpr uint32_t kRpAtomicNamePluginId = 0x100;
constexpr uint32_t kRpMaterialNamePluginId = 0x101;

// Offsets of the name slots inside atomics and materials (0 or less: not attached), each
// followed by the result of its stream registration.
extern int32_t gAtomicNameOffset;
extern int32_t gAtomicNameStreamOffset;
extern int32_t gMaterialNameOffset;
extern int32_t gMaterialNameStreamOffset;

// 1 when attached, 0 when the kit refuses a registration.
int RpAtomicNamePluginAttach();
int RpMaterialNamePluginAttach();

// Gives the object a copy of the name and returns the name given; an empty or null name, or a
// plugin that is not attached, gives null and keeps the old name.
const char* RpAtomicSetName(gfx::Atomic* atomic, const char* name);
const char* RpMaterialSetName(gfx::Material* material, const char* name);

// The name held in the object's slot; null without a name or without the plugin.
const char* RpAtomicGetName(const gfx::Atomic* atomic);
const char* RpMaterialGetName(const gfx::Material* material);
