#include <mutex>

#include "render/ClumpHelpers.h"
#include "render/TRenderEngine.h"
#include "frontend/TInterfaceGame.h"
#include "gfx/Camera.h"
#include "gfx/Font2d.h"
#include "gfx/Frame.h"
#include "gfx/Matrix.h"
#include "gfx/Raster.h"
#include "netgame/NetPlayers.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "sfx/TCamera.h"

namespace {

constexpr float kPodNameReach = 200;  // names of pods farther away are not drawn

}  // namespace

// In a network game a pod is known by its player's name, in its team's colour in TEAM and FLAG
// games; otherwise by its entity name.
gfx::Rgba TInterfaceGame::PodLabel(const TEntity& other, char (&name)[32]) const {
  const int32_t player = TNetworkManager::isInitialized() ? NetPodPlayer(other.name.c_str()) : 0;
  if (!player) {
    CopyNetText(name, 31, other.name.c_str());
    return colours[kColourPodName];
  }
  {
    std::lock_guard lock(gNetTablesLock);
    CopyNetText(name, kNetNameMax, gNetPlayers[player - 1].name);
  }
  const int32_t team = NetPodTeam(other.name.c_str());
  if (team < 0) return colours[kColourPodName];
  return colours[team == 1 ? kColourTeam1 : kColourTeam2];
}

// The other pods' names, centred on the middle of their boxes as the race camera sees them.
int TInterfaceGame::DisplayPodName() {
  if (!Pod("DisplayPodName") || !CanDraw("DisplayPodName")) return 0;
  gfx::Camera* camera = gTRenderEngine && gTRenderEngine->raceCamera ? gTRenderEngine->raceCamera->camera : nullptr;
  if (!camera || !gTEntityManager) return 1;
  const float height = Size(15);
  for (auto* node = gTEntityManager->pods.head; node; node = node->next) {
    TEntity* other = node->value;
    gfx::Frame* frame = other->clump ? other->clump->GetFrame() : nullptr;
    if (other == pod || !frame) continue;
    gfx::BBox computed;
    const gfx::BBox* box = other->boundingBox ? other->boundingBox : other->ComputeBoundingBox(&computed);
    if (!box) continue;
    const gfx::V3d middle{(box->inf.x + box->sup.x) / 2, (box->inf.y + box->sup.y) / 2, (box->inf.z + box->sup.z) / 2};
    const gfx::V3d centre = gfx::TransformPoint(middle, frame->GetLTM());
    const float depth = gfx::TransformPoint(centre, camera->ViewMatrix()).z;
    if (depth <= 0 || depth > kPodNameReach) continue;
    gfx::V2d at = CameraProjectPoint(centre, camera);
    // The race may be drawn smaller than the display (the render scale).
    if (camera->raster && camera->raster->width > 0 && camera->raster->height > 0) {
      at.x *= clipBox[2] / static_cast<float>(camera->raster->width);
      at.y *= clipBox[3] / static_cast<float>(camera->raster->height);
    }
    char name[32];
    const gfx::Rgba colour = PodLabel(*other, name);
    gfx::V2d anchor{at.x - gfx::Font2dStringWidth(font, name, height) / 2, clipBox[3] - at.y - height / 2};
    Show(name, 15, colour, &anchor);
  }
  return 1;
}
