/*
 * Draws the atomics held in gSortedAtomics through the render callback saved in each one's
 * RpAtomicExtInfos record. DrawSortedAtomics walks from the largest key down: for an entry it
 * scales the frame, turns it to the camera, sets the blend states, calls the saved callback and
 * then takes the scale off. DrawSortedInterfaceAtomics walks from the smallest key up and touches
 * neither frames nor render states. The list has to be filled before either call, and neither of
 * them empties it.
 */
#include "render/SortedPass.h"

#include "render/AtomicRenderModes.h"
#include "render/RpAtomicExtInfos.h"
#include "render/TSortedAtomics.h"
#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Device.h"
#include "gfx/Frame.h"

namespace {

// Precombine applies the scale ahead of the frame's own matrix, so it works along the atomic's own
// axes and leaves its position where it was.
void ScaleFrame(gfx::Atomic* atomic, gfx::V3d scale) {
  if (gfx::Frame* frame = atomic->GetFrame()) frame->Scale(scale, gfx::CombineOp::Precombine);
}

// The race's objects pass turns its billboards in one of two forms.
void FaceCameraInObjectsPass(gfx::Atomic* atomic, const RpAtomicExtInfos& record) {
  gfx::Camera* camera = gfx::CurrentCameraObject();
  gfx::Frame* frame = atomic->GetFrame();
  if (!camera || !camera->GetFrame() || !frame) return;
  const gfx::Matrix& view = camera->GetFrame()->GetLTM();
  // This form points the atomic's up axis back against the view direction and derives the other
  // two by cross products, normalized so that they bring no scale in.
  if (record.flags & kExtInfosBillboard) {
    const gfx::V3d up = view.at * -1.0f;
    const gfx::V3d right = gfx::Normalize(gfx::Cross(up, frame->GetLTM().right));
    AtomicSetWorldAxes(atomic, right, up, gfx::Normalize(gfx::Cross(right, up)));
    return;
  }
  // These axes come from the camera and gSFXFacingMatrix, not from the atomic's frame, so the
  // scale already put on that frame is missing from them and is multiplied in again, one factor an
  // axis.
  gfx::V3d right = view.right, up = gSFXFacingMatrix.up, at = view.up;
  if (record.flags & kExtInfosColorSet) {
    right = right * record.color[0];
    up = up * record.color[1];
    at = at * record.color[2];
  }
  AtomicSetWorldAxes(atomic, right, up, at);
}

// Blending by the record's alpha field; depth writes stay off unless an opaque-looking entry
// (field 0) may write them.
void SetBlendStates(const RpAtomicExtInfos& record) {
  SetRenderState(gfx::kRenderStateZWriteEnable, 0);
  SetRenderState(gfx::kRenderStateZTestEnable, 1);
  SetRenderState(gfx::kRenderStateVertexAlphaEnable, 1);
  uint32_t src = gfx::kBlendSrcAlpha, dest = gfx::kBlendInvSrcAlpha;
  // Field 3 multiplies the picture by the source colour (a source of 0.5 halves it), 1 and 4 add
  // the source to the picture, and the others, 0 included, mix the two by source alpha.
  switch (record.alpha) {
    case 0:
      if (!(record.flags & kExtInfosNoDepthWrite)) SetRenderState(gfx::kRenderStateZWriteEnable, 1);
      break;
    case 1:
    case 4:
      src = dest = gfx::kBlendOne;
      break;
    case 3:
      src = gfx::kBlendZero;
      dest = gfx::kBlendSrcColor;
      break;
    default:
      break;
  }
  SetRenderState(gfx::kRenderStateSrcBlend, src);
  SetRenderState(gfx::kRenderStateDestBlend, dest);
}

}  // namespace

void DrawSortedAtomics(SortedPassVariant variant) {
  gSortedAtomics.ForEachFarToNear([variant](float, gfx::Atomic* atomic) {
    RpAtomicExtInfos* record = RpAtomicExtInfosGetData(atomic);
    if (!record || !record->savedRenderCallback) return;
    if (variant == SortedPassVariant::kObjects && record->renderMode == kRenderModeInterface) return;
    const bool scaled = (record->flags & kExtInfosColorSet) != 0;
    const gfx::V3d scale{record->color[0], record->color[1], record->color[2]};
    if (scaled) ScaleFrame(atomic, scale);
    if (record->userValue != 0) {
      if (variant == SortedPassVariant::kObjects) {
        FaceCameraInObjectsPass(atomic, *record);
      } else {
        AtomicFaceCamera(atomic);
      }
    }
    // Set again for each entry, because the one drawn before may have asked for other factors or
    // for depth writes.
    SetBlendStates(*record);
    record->savedRenderCallback(atomic);
    // The reciprocals undo the scale, 2 being followed by 0.5, so that it does not pile up from
    // one render to the next; this needs every component to be non-zero.
    if (scaled) ScaleFrame(atomic, {1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z});
  });
}

void DrawSortedInterfaceAtomics() {
  gSortedAtomics.ForEachNearToFar([](float, gfx::Atomic* atomic) {
    RpAtomicExtInfos* record = RpAtomicExtInfosGetData(atomic);
    if (record && record->renderMode == kRenderModeInterface && record->savedRenderCallback)
      record->savedRenderCallback(atomic);
  });
}
