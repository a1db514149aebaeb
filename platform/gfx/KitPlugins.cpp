/*
 * Registers the kit's plugins by id, adding the per-object data where a plugin has some.
 */
#include "gfx/KitPlugins.h"

#include "gfx/AnimHierarchy.h"
#include "gfx/MatFX.h"
#include "gfx/Morph.h"
#include "gfx/Particles.h"
#include "gfx/Plugin.h"
#include "gfx/Skin.h"

namespace gfx {
namespace {

// The entry has size 0 and no callbacks, so only a negative result counts as a refusal; zero is
// accepted.
bool Attach(uint32_t id) { return RegisterEnginePlugin(0, id, nullptr, nullptr) >= 0; }

}  // namespace

bool WorldPluginAttach() { return Attach(kWorldPluginId); }
bool SplinePluginAttach() { return Attach(kSplinePluginId); }
// The id goes first: if it is refused, the data part is not tried, and if the data part fails,
// nothing here takes the id back.
bool MatFXPluginAttach() { return Attach(kMatFXPluginId) && MatFXDataPluginAttach(); }
bool HAnimPluginAttach() { return Attach(kHAnimPluginId) && AnimHierarchyPluginAttach(); }
bool SkinPluginAttach() { return Attach(kSkinPluginId) && SkinDataPluginAttach(); }
bool RandomPluginAttach() { return Attach(kRandomPluginId); }
bool CollisionPluginAttach() { return Attach(kCollisionPluginId); }
bool LODAtomicPluginAttach() { return Attach(kLODAtomicPluginId); }
bool ParticlesAtomicPluginAttach() { return Attach(kParticlesAtomicPluginId) && ParticleDataPluginAttach(); }
bool MorphPluginAttach() { return Attach(kMorphPluginId) && MorphDataPluginAttach(); }
bool UserDataPluginAttach() { return Attach(kUserDataPluginId); }
bool PVSPluginAttach() { return Attach(kPVSPluginId); }

}  // namespace gfx
