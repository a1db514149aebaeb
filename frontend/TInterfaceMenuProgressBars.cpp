// Progress bars of the menus: queued by scripts during a frame, drawn over the menu's picture
// before its texts, forgotten afterwards.
#include <new>

#include "core/DebugLog.h"
#include "frontend/Camera2d.h"
#include "frontend/TInterfaceMenu.h"
#include "gfx/Toolkit2d.h"
#include "race/TEntity.h"
#include "render/AtomicRenderModes.h"
#include "render/RenderPasses.h"
#include "render/VirtualScreen.h"
#include "gfx/Camera.h"
#include "gfx/Raster.h"

namespace {

// Both ends count as in range, and a NaN fails both comparisons, so it is refused like a value
// below 0 or above 100.
bool PercentInRange(float percent) { return percent >= 0.0f && percent <= 100.0f; }

}  // namespace

// Nothing is checked here: a bad percentage or size is only refused when the bar is drawn. The
// entity is kept as a bare pointer, so ForgetEntity must run before that entity goes.
int TInterfaceMenu::AddProgressBar(TEntity* entity, float percent, float x, float y, float width, float height,
                                   gfx::Rgba background, gfx::Rgba fill, gfx::Rgba end) {
  // The braces follow the field order of TProgressBar, where the percentage comes after the
  // rectangle, not the parameter order.
  return progressBars.Append({entity, x, y, width, height, percent, background, fill, end}) ? 1 : 0;
}

// Bars are given on the 640 x 480 screen with y up from the bottom edge, as the 2D toolkit counts;
// they land on the toolkit's device pixels with the screen, centred at its shape.
int TInterfaceMenu::DrawProgressBar(TCamera* camera, float percent, float x, float y, float width, float height,
                                    gfx::Rgba background, gfx::Rgba fill, gfx::Rgba end) {
  const char* failure = nullptr;
  float screenWidth = 0, screenHeight = 0;
  if (!camera) {
    DebugPrintf("ERROR in TInterfaceMenu::DrawProgressBar(): camera is NULL !");
    return 0;
  }
  if (!PercentInRange(percent)) {
    DebugPrintf("ERROR in TInterfaceMenu::DrawProgressBar(): The percent value (%f) is out of range !", percent);
    return 0;
  }
  // The size limits apply to the 640 x 480 units the caller gave, before any scaling to device
  // pixels.
  if (height < 1.0f) {
    DebugPrintf("ERROR in TInterfaceMenu::DrawProgressBar(): The height value (%f) is out of range !", height);
    return 0;
  }
  if (width < 1.0f) {
    DebugPrintf("ERROR in TInterfaceMenu::DrawProgressBar(): The width value (%f) is out of range !", width);
    return 0;
  }
  // Binding the camera comes last in the chain, so it is only tried once brush and path exist; it
  // also supplies the picture size used below.
  if (!brush) failure = "'brush' is NULL !";
  else if (!path) failure = "'path2D' is NULL !";
  else if (!Bind2dToCamera(camera, &screenWidth, &screenHeight)) failure = "Cannot set the camera for 2D drawing !";
  if (failure) {
    DebugPrintf("ERROR in TInterfaceMenu::DrawProgressBar(): %s", failure);
    return 0;
  }
  const VirtualScreen screen(screenWidth, screenHeight);
  const gfx::V2d corner = screen.ToPixels(x, y);
  // From here on the parameters hold device pixels, no longer units of the 640 x 480 screen.
  x = corner.x, y = corner.y, width = screen.Size(width), height = screen.Size(height);
  SetAlphaBlending();
  // The background covers the whole bar and goes first, because the fill is blended over it.
  if (!FillRect2d(path, brush, x, y, width, height, background, background)) {
    DebugPrintf("ERROR in TInterfaceMenu::DrawProgressBar(): Cannot draw the bg-path !");
    return 0;
  }
  // With a width of 200 pixels, 30 percent gives 60 pixels in the plain fill colour. At 75 percent
  // it gives 150: 100 plain up to the middle, then 50 running to the end colour.
  const float filled = width * percent * 0.01f;
  if (percent <= 50.0f) {
    // At 0 percent there is nothing to fill; the background alone counts as a drawn bar.
    if (filled > 0 && !FillRect2d(path, brush, x, y, filled, height, fill, fill)) {
      DebugPrintf("ERROR in TInterfaceMenu::DrawProgressBar(): Cannot draw the progress-path (1) !");
      return 0;
    }
    return 1;
  }
  const float half = width / 2;
  if (!FillRect2d(path, brush, x, y, half, height, fill, fill)) {
    DebugPrintf("ERROR in TInterfaceMenu::DrawProgressBar(): Cannot draw the progress-path (2a)!");
    return 0;
  }
  // Exactly 50 percent has returned above, so this part has a width to fill. The whole colour run
  // is squeezed into it, whatever the percentage.
  if (!FillRect2d(path, brush, x + half, y, filled - half, height, fill, end)) {
    DebugPrintf("ERROR in TInterfaceMenu::DrawProgressBar(): Cannot draw the progress-path (2b) !");
    return 0;
  }
  return 1;
}

// Turns the entity's box into a rectangle in 640 x 480 units and hands it to DrawProgressBar,
// which converts it back to pixels and makes the size checks.
int TInterfaceMenu::DrawProgressBarOn(TCamera* camera, TEntity* entity, float percent, gfx::Rgba background,
                                      gfx::Rgba fill, gfx::Rgba end) {
  const char* failure = nullptr;
  if (!camera) failure = "camera is NULL !";
  else if (!entity) failure = "pentity is NULL !";
  else if (!brush) failure = "'brush' is NULL !";
  else if (!path) failure = "'path2D' is NULL !";
  if (failure) {
    DebugPrintf("ERROR in TInterfaceMenu::DrawProgressBarOn(): %s", failure);
    return 0;
  }
  // Checked before the box is computed, so that the log names this method and no projection is
  // done for a bar that can't be drawn.
  if (!PercentInRange(percent)) {
    DebugPrintf("ERROR in TInterfaceMenu::DrawProgressBarOn(): The percent value (%f) is out of range !", percent);
    return 0;
  }
  float box[4];
  gfx::Camera* kitCamera = KitCamera(camera);
  if (!entity->ComputeScreenBox(kitCamera, box)) {
    DebugPrintf("ERROR in TInterfaceMenu::DrawProgressBarOn(): Cannot compute the 2D-bbox !");
    return 0;
  }
  // The box is a share of the picture; the bar is drawn on the screen it shows.
  const gfx::Raster* raster = kitCamera ? kitCamera->raster : nullptr;
  const VirtualScreen screen(raster ? static_cast<float>(raster->width) : VirtualScreen::kWidth,
                             raster ? static_cast<float>(raster->height) : VirtualScreen::kHeight);
  // The box holds corner, then width and height, as shares of the picture. A width share of 0.25
  // on 1280 pixels at scale 2 is 320 pixels, passed on as 160 units.
  const gfx::V2d corner = screen.FromPixels(box[0] * screen.PixelWidth(), box[1] * screen.PixelHeight());
  return DrawProgressBar(camera, percent, corner.x, corner.y, box[2] * screen.PixelWidth() / screen.Scale(),
                         box[3] * screen.PixelHeight() / screen.Scale(), background, fill, end);
}

int TInterfaceMenu::PrintProgressBarOnCamera(TCamera* camera) {
  // The result tells only whether there was a camera; a bar that fails to draw is logged by its
  // own method and does not stop the others.
  int result = camera ? 1 : 0;
  if (!brush || !path) {
    DebugPrintf("ERROR in TInterfaceMenu::PrintProgressBarOnCamera(): 'brush' or 'path2D' is NULL !");
  } else if (camera) {
    // Bars are drawn in list order, so where two overlap the later one lies on top.
    for (auto* node = progressBars.head; node; node = node->next) {
      const TProgressBar& bar = node->value;
      if (bar.entity)
        DrawProgressBarOn(camera, bar.entity, bar.percent, bar.background, bar.fill, bar.end);
      else
        DrawProgressBar(camera, bar.percent, bar.x, bar.y, bar.width, bar.height, bar.background, bar.fill, bar.end);
    }
  }
  // The queue is emptied even when nothing could be drawn; otherwise bars would pile up from frame
  // to frame.
  progressBars.Clear();
  return result;
}

void TInterfaceMenu::ForgetEntity(const TEntity& gone) {
  // Remove hands back the node after the removed one, so the walk never reads a freed node, and
  // several bars over the same entity all go.
  for (auto* node = progressBars.head; node;)
    node = node->value.entity == &gone ? progressBars.Remove(node) : node->next;
  // An opener that has gone hears no result: kept, its address would call back whatever entity
  // is made there next.
  if (popupCaller == &gone) {
    // ClosePopup finds no opener in the cleared pair and skips the script call.
    popupCaller = nullptr;
    popupCallerManager = nullptr;
  }
}
