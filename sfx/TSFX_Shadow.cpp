/*
 * Drapes a small mesh over the track below a pod and multiplies a picture of the pod's shadow
 * model onto it. Load reads the mesh twice, as an untouched source and as the copy that is drawn.
 * Update then projects the copy with rays, aims a camera down at the pod, renders the picture and
 * shows or hides the mesh. The picture and its rasters are shared by the shadows and counted in
 * gShadows. The shadow model stays the pod's property, so its atomics must leave this effect's
 * world before that world is destroyed.
 */
#include "sfx/TSFX_Shadow.h"

#include <algorithm>
#include <iterator>

#include "core/DebugLog.h"
#include "core/PlainName.h"
#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Clump.h"
#include "gfx/Device.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/Light.h"
#include "gfx/Material.h"
#include "gfx/Raster.h"
#include "gfx/Texture.h"
#include "gfx/World.h"
#include "physics/TPhyObject.h"
#include "race/TEntity.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"
#include "render/AtomicRenderModes.h"
#include "render/ClumpHelpers.h"
#include "render/FrameHelpers.h"
#include "render/TRenderEngine.h"
#include "sfx/TSFXManager.h"

namespace {

constexpr int kTextureSize = 128;
// Measured along the at axis, which serves as up here. The projection rays and the texture camera
// both start at this distance from the reference.
constexpr float kLightHeight = 1.8f;

gfx::Raster* gDepthRaster = nullptr;
gfx::Raster* gColourRaster = nullptr;
gfx::Texture* gShadowTexture = nullptr;
int gShadows = 0;  // the last shadow to go takes the shared picture with it, before the kit ends

// What is below is multiplied by the shadow's colour; the blending is put back afterwards.
gfx::Atomic* MultiplyingRender(gfx::Atomic* atomic) {
  SetRenderState(gfx::kRenderStateZTestEnable, 1);
  SetRenderState(gfx::kRenderStateVertexAlphaEnable, 1);
  // The result is the ground times the texel: white leaves the ground as it is, and a texel of
  // 0.45 turns a ground value of 200 into 90. This is why the picture is cleared to white.
  SetRenderState(gfx::kRenderStateSrcBlend, gfx::kBlendZero);
  SetRenderState(gfx::kRenderStateDestBlend, gfx::kBlendSrcColor);
  gfx::Atomic::DefaultRenderCallback(atomic);
  SetAlphaBlending();
  SetRenderState(gfx::kRenderStateZTestEnable, 1);
  return atomic;
}

}  // namespace

gfx::Texture* TSFX_Shadow::SharedTexture() { return gShadowTexture; }

TSFX_Shadow::TSFX_Shadow(const char* model, gfx::World* source, float, float, float, TEntity* caster)
    : TSFX(nullptr), modelFile(model ? model : ""), sourceWorld(source), pod(caster) {
  // This private world holds just the light, the camera and the shadow model, so scene lights do
  // not reach the picture. Without a source world its box reaches 1000 units either side of the
  // origin.
  ownWorld = gfx::World::Create(source ? source->BoundingBox() : gfx::BBox{{1000, 1000, 1000}, {-1000, -1000, -1000}});
  if (!ownWorld) DebugPrintf("TSFX_Shadow::TSFX_Shadow() Error while creating the world");
  ambient = gfx::Light::Create(gfx::Light::Type::Ambient);
  ambient->color = {0.45f, 0.45f, 0.45f, 1.0f};
  if (ownWorld) ownWorld->AddLight(ambient);
  SetName((pod ? pod->name : std::string()) + "_shadow");
  ++gShadows;
  if (!gDepthRaster) gDepthRaster = gfx::RasterCreate(kTextureSize, kTextureSize, 0, gfx::RasterType::kZBuffer);
  if (!gColourRaster) {
    gColourRaster = gfx::RasterCreate(kTextureSize, kTextureSize, 32, gfx::RasterType::kCameraTexture);
    gShadowTexture = gColourRaster ? gfx::Texture::Create(gColourRaster) : nullptr;
    if (gShadowTexture) gShadowTexture->filter = gfx::TextureFilter::Linear;
  }
  std::fill(std::begin(vertexCache), std::end(vertexCache), -1);
  // Without a frame there is nothing to follow. Load then returns at once, and the clumps stay
  // null, which Update checks for.
  if (!pod || !pod->clump || !pod->clump->GetFrame()) enabled = 0;
}

TSFX_Shadow::~TSFX_Shadow() {
  if (textureCamera) {
    // The frame is fetched while the camera still exists, because it has to be destroyed
    // separately.
    gfx::Frame* f = textureCamera->GetFrame();
    gfx::Camera::Destroy(textureCamera);
    gfx::Frame::Destroy(f);
  }
  // Has to come before the world is destroyed, since the atomics in it belong to the pod.
  LeaveOwnWorld();
  if (projectionClump) gfx::Clump::Destroy(projectionClump);
  if (shadowClump) gfx::Clump::Destroy(shadowClump);
  gfx::Light::Destroy(ambient);
  gfx::World::Destroy(ownWorld);
  // The next shadow makes its depth raster again; the picture and its texture stay.
  gfx::RasterDestroy(gDepthRaster);
  gDepthRaster = nullptr;
  if (--gShadows > 0) return;
  if (gShadowTexture) gfx::Texture::Destroy(gShadowTexture);
  gShadowTexture = nullptr;
  gColourRaster = nullptr;  // the texture owned it
}

gfx::V3d TSFX_Shadow::GetPosition() const {
  return pod && pod->clump && pod->clump->GetFrame() ? pod->clump->GetFrame()->GetLTM().pos : TSFX::GetPosition();
}

void TSFX_Shadow::Load() {
  if (!enabled) return;
  // The pod keeps its shadow-casting model where its body is; a pod without one casts nothing
  // and its shadow follows its model.
  casterClump = pod->kind == kEntityPod ? static_cast<TEntityPod*>(pod)->LoadShadowClump() : nullptr;
  reference = casterClump && casterClump->GetFrame() ? casterClump->GetFrame() : pod->clump->GetFrame();
  if (IsPlainName(modelFile.c_str())) {
    // Two separate copies are needed: Project reads pod-space vertices from one and writes
    // world-space vertices into the other. With a single mesh, each update would transform the
    // result of the last.
    projectionClump = LoadClumpFile(modelFile.c_str(), "SFX\\");
    shadowClump = LoadClumpFile(modelFile.c_str(), "SFX\\");
  }
  // Only a mesh of the expected size is rewritten by the projection.
  for (gfx::Clump* c : {projectionClump, shadowClump}) {
    gfx::Geometry* g = c && !c->Atomics().empty() ? c->Atomics()[0]->GetGeometry() : nullptr;
    if (!g || g->morphTargets.empty() || g->morphTargets[0].vertices.size() != kVertices) {
      DebugPrintf("TSFX_Shadow::init() %s is not a shadow mesh of %d vertices", modelFile.c_str(), kVertices);
      if (projectionClump) gfx::Clump::Destroy(projectionClump);
      if (shadowClump) gfx::Clump::Destroy(shadowClump);
      projectionClump = shadowClump = nullptr;
      return;
    }
  }
  shadowAtomic = shadowClump->Atomics()[0];
  for (gfx::Atomic* a : shadowClump->Atomics()) a->SetRenderCallback(MultiplyingRender);
  // If a raster or the world is lacking, textureCamera stays null; Update still drapes the mesh
  // but renders no picture.
  if (gColourRaster && gDepthRaster && ownWorld) {
    textureCamera = gfx::Camera::Create();
    textureCamera->SetFrame(gfx::Frame::Create());
    textureCamera->raster = gColourRaster;
    textureCamera->zRaster = gDepthRaster;
    textureCamera->nearPlane = 0.1f;
    textureCamera->farPlane = 250.0f;
    textureCamera->viewWindow = {0.5f, 0.7f};
    ownWorld->AddCamera(textureCamera);
    for (gfx::Atomic* a : shadowClump->Atomics())
      for (gfx::Material* m : a->GetGeometry()->Materials()) m->SetTexture(gShadowTexture);
    gfx::CameraClear(textureCamera, {255, 255, 255, 255}, gfx::kClearZ);
  }
}

void TSFX_Shadow::Project(gfx::Atomic* projection) {
  // Assumed true until a ray misses. With no collision world to test, it stays true and the mesh
  // keeps its undraped shape.
  fullyProjected = 1;
  const gfx::Matrix& ref = *FrameGetWorldMatrix(reference);
  const gfx::V3d light = ref.pos + ref.at * kLightHeight;
  gfx::Geometry* source = projection->GetGeometry();
  gfx::Geometry* target = shadowAtomic->GetGeometry();
  target->Lock(gfx::kLockVertices);
  std::vector<gfx::V3d>& out = target->morphTargets[0].vertices;
  const std::vector<gfx::V3d>& in = source->morphTargets[0].vertices;
  // The vertices are brought into world space by hand, which is why Update holds the mesh's own
  // frame at identity.
  for (int i = 0; i < kVertices; ++i) out[i] = ref.pos + ref.right * in[i].x + ref.up * in[i].y + ref.at * in[i].z;
  gfx::World* collision = gTrack && gTrack->collisionWorld ? gTrack->collisionWorld : sourceWorld;
  if (collision) {
    gfx::V3d ends[kVertices];
    gfx::WorldLineHit hits[kVertices];
    int32_t met[kVertices];
    // The ray runs to five times the distance from the light to the vertex. For a vertex 1.8 below
    // the light it ends 9 below it, and a hit at fraction 0.2 lies exactly at the undraped vertex.
    for (int i = 0; i < kVertices; ++i) ends[i] = light + (out[i] - light) * 5.0f;
    // Each vertex tries the triangle it met last first: the pod moves little in a frame. After the
    // first update a vertex that meets nothing ends the projection.
    std::copy(std::begin(vertexCache), std::end(vertexCache), met);
    collision->NearestLineIntersections(light, ends, hits, met, !firstUpdate);
    for (int i = 0; i < kVertices; ++i) {
      vertexCache[i] = met[i];
      if (met[i] >= 0) {
        const gfx::V3d point = light + (ends[i] - light) * hits[i].fraction;
        gfx::V3d normal = gfx::Normalize(hits[i].triangle.normal);
        // Triangle normals may face either way, so the normal is turned towards the light. The 0.1
        // offset then lifts the vertex off the surface instead of pushing it below, where the
        // track would hide it.
        if (gfx::Dot(normal, light - point) < 0) normal = -normal;
        out[i] = point + normal * 0.1f;
        continue;
      }
      out[i] = ends[i];
      fullyProjected = 0;
      // Stopping early leaves the later vertices undraped and their cache entries as they were.
      // That does not show, because a mesh that is not fully projected is taken out of the objects
      // world.
      if (!firstUpdate) break;
    }
  }
  target->Unlock();
}

void TSFX_Shadow::PlaceTextureCamera() {
  const gfx::Matrix& ref = *FrameGetWorldMatrix(reference);
  gfx::Matrix body;
  // The physics body's up axis is preferred; the reference's is used when there is no body or it
  // gives no matrix.
  const gfx::V3d up = pod->phyObject && pod->phyObject->GetMatrix(&body) ? body.at : ref.at;
  gfx::Matrix m;
  m.pos = ref.pos + up * kLightHeight;
  m.at = -up;
  // The axes are built with cross products to stay perpendicular. With up (0,0,1) and the pod's
  // right (1,0,0), the camera looks along (0,0,-1), its up is (0,1,0) and its right is again
  // (1,0,0).
  m.up = gfx::Normalize(gfx::Cross(up, ref.right));
  m.right = gfx::Cross(m.at, m.up);
  gfx::UpdateMatrixFlags(m);
  textureCamera->GetFrame()->Transform(m, gfx::CombineOp::Replace);
}

// The pod goes with its shadow-casting model: its shadow leaves the track and ends.
void TSFX_Shadow::LetGo(const TEntity&) {
  if (shadowAtomic && shadowAtomic->GetWorld()) shadowAtomic->GetWorld()->RemoveAtomic(shadowAtomic);
  // Must run before casterClump is cleared, or the pod's atomics would stay in this world.
  LeaveOwnWorld();
  casterClump = nullptr;
  pod = nullptr;
  reference = nullptr;
}

// The caster belongs to its pod: it leaves this shadow's world and stays whole.
void TSFX_Shadow::LeaveOwnWorld() {
  if (!casterClump || !ownWorld) return;
  for (gfx::Atomic* a : casterClump->Atomics())
    if (a->GetWorld() == ownWorld) ownWorld->RemoveAtomic(a);
}

// Returns 0 once the pod has been let go, and 1 otherwise, even when no mesh was loaded. When not
// near, the mesh keeps its last draping while the picture is still refreshed.
int TSFX_Shadow::Update(int32_t isNear) {
  if (!pod) return 0;
  if (!shadowClump || !projectionClump) return 1;
  shadowClump->GetFrame()->Transform(gfx::IdentityMatrix(), gfx::CombineOp::Replace);
  if (isNear)
    for (gfx::Atomic* a : projectionClump->Atomics()) Project(a);
  if (textureCamera) {
    PlaceTextureCamera();
    RenderToTexture();
  }
  firstUpdate = 0;
  ShowWhenProjected();
  return 1;
}

// The objects world draws the mesh, only while every vertex lies on the track.
void TSFX_Shadow::ShowWhenProjected() {
  gfx::World* objects = gTRenderEngine ? gTRenderEngine->objectsWorld : nullptr;
  // The GetWorld tests make the atomic enter or leave just when the state changes, so it is not
  // added twice.
  if (fullyProjected && objects && !shadowAtomic->GetWorld()) objects->AddAtomic(shadowAtomic);
  if (!fullyProjected && shadowAtomic->GetWorld()) shadowAtomic->GetWorld()->RemoveAtomic(shadowAtomic);
}

void TSFX_Shadow::RenderToTexture() {
  if (!textureCamera) return;
  // Cleared before the caster is checked, so a pod without a shadow model leaves a white picture,
  // which darkens nothing.
  gfx::CameraClear(textureCamera, {255, 255, 255, 255}, gfx::kClearImage | gfx::kClearZ);
  if (!casterClump || !gfx::CameraBeginUpdate(textureCamera)) return;
  // The caster is lit by this shadow's light; another shadow of the same pod may have held it.
  for (gfx::Atomic* a : casterClump->Atomics()) {
    if (a->GetWorld() == ownWorld) continue;
    if (a->GetWorld()) a->GetWorld()->RemoveAtomic(a);
    if (ownWorld) ownWorld->AddAtomic(a);
  }
  SetDepthStates(0, 0);
  for (gfx::Atomic* a : casterClump->Atomics()) a->Render();
  SetDepthStates(1, 1);
  gfx::CameraEndUpdate(textureCamera);
}
