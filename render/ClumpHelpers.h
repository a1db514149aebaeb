#pragma once
#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/World.h"

// True (1) when the world point lies inside the atomic's closed mesh: the nearest triangle met
// by a ray from the point faces away from it.
int AtomicContainsPoint(gfx::Atomic* atomic, gfx::V3d point);

// Screen position of a world point: pixels of the camera's frame buffer for a perspective camera.
gfx::V2d CameraProjectPoint(gfx::V3d point, gfx::Camera* camera);

// Box of the model-space vertices of every morph target of every atomic's geometry; null for a
// clump without atomics or a morph target without vertices.
gfx::BBox* ClumpComputeBBox(gfx::Clump* clump, gfx::BBox* box);
// Sphere around the atomics' morph-target spheres in world space; null without atomics.
gfx::Sphere* ClumpComputeBoundingSphere(gfx::Clump* clump, gfx::Sphere* sphere);
int ClumpCheck(gfx::Clump* clump);

// True for the names of emitter and light atomics, which stay out of worlds and the sorted pass.
bool IsEmitterOrLightName(const char* name);
// Reads folder + name as a clump, its textures looked up in folder + "textures\" (the image
// path stays so); emitter and light atomics leave the sorted pass. Null when it cannot be read.
gfx::Clump* LoadClumpFile(const char* name, const char* folder);
// Adds the clump's atomics that are in no world, except emitters and lights.
void WorldAddClumpAtomics(gfx::World* world, gfx::Clump* clump);
// Takes the clump's atomics out of their worlds, except emitters and lights.
void WorldRemoveClumpAtomics(gfx::World* world, gfx::Clump* clump);
