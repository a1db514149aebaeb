/*
 * Letterboxes video pictures into a 640 x 480 raster and draws that over a camera's frame buffer.
 * The constructor registers the static callbacks with the player as their context. CheckVideoSize
 * fixes the layout that CopyFrame relies on, DrawFirstFrame creates the drawing objects, and
 * DrawFrame refills and shows them until FreeDrawing lets them go. ready_ and firstFrameDone_ gate
 * these steps, so a callback that comes too early or after closing draws nothing.
 */
#include "frontend/video/TGameVideoPlayer.h"

#include <cstring>

#include "core/AppState.h"
#include "render/AtomicRenderModes.h"
#include "render/VirtualScreen.h"
#include "core/DebugLog.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Device.h"
#include "gfx/Engine.h"
#include "gfx/Raster.h"
#include "gfx/Toolkit2d.h"
#include "input/TInputPC.h"
#include "os/Events.h"

namespace {

// The context must be the pointer the constructor gave to SetCallbacks.
TGameVideoPlayer& Self(void* context) { return *static_cast<TGameVideoPlayer*>(context); }

}  // namespace

TGameVideoPlayer::TGameVideoPlayer() {
  SetCallbacks(CheckVideoSize, OnGraphClosed, DrawFirstFrame, DrawFrame, this);
  targetWidth_ = kTargetWidth;
  targetHeight_ = kTargetHeight;
}

// The class is named because virtual dispatch stops at this class during destruction; the base
// destructor could no longer reach this Close, and the drawing objects would stay allocated.
TGameVideoPlayer::~TGameVideoPlayer() { TGameVideoPlayer::Close(); }

bool TGameVideoPlayer::OpenOnRaster(const char* path, const char* soundPath, int fullScreen, gfx::Camera* camera,
                                    gfx::Raster* raster, CVideoClock* clock) {
  camera_ = camera;
  raster_ = raster;
  if (!Open(path, soundPath, fullScreen, clock)) return false;
  // Set only once Open has succeeded: until then a newly made or closed player ignores the
  // pictures it is handed.
  ready_ = true;
  return true;
}

void TGameVideoPlayer::Close() {
  gVideoSkipRequested = 0;
  CVideoPlayer::Close();
  FreeDrawing();
  ready_ = false;
}

// Runs twice when the graph closes, from OnGraphClosed and again through Close, so the destroy
// functions must accept the null pointers left by the first pass. Clearing firstFrameDone_ keeps
// DrawFrame off the freed raster and lets a later first frame create a new set.
void TGameVideoPlayer::FreeDrawing() {
  gfx::RasterDestroy(picture_);
  gfx::Brush2dDestroy(brush_);
  gfx::Path2dDestroy(path_);
  picture_ = nullptr;
  brush_ = nullptr;
  path_ = nullptr;
  firstFrameDone_ = false;
}

// A picture wider or taller than the game's screen, or one that scaled to its width would be
// taller than it, is refused: the video is then skipped.
int TGameVideoPlayer::CheckVideoSize(int bitsPerPixel, int width, int height, void* context) {
  TGameVideoPlayer& self = Self(context);
  // The lower bounds also protect the division by width below.
  if (width < 1 || height < 1 || width > kTargetWidth || height > kTargetHeight) {
    DebugPrintf("ERROR in TGameVideoPlayer::CheckVideoSize: La video et plus grande que la camera %d %d %d %d.", width,
                height, kTargetWidth, kTargetHeight);
    return 0;
  }
  // The height that keeps the proportions at a width of 640, rounded down. 320 x 240 gives 240 *
  // 640 / 320 = 480 and no bands; 640 x 272 stays 272, with (480 - 272) / 2 = 104 black rows
  // above; 320 x 480 would give 960 and is refused.
  const int scaled = height * kTargetWidth / width;
  if (scaled < 1 || scaled > kTargetHeight) {
    DebugPrintf(
        "ERROR in TGameVideoPlayer::CheckVideoSize: Resolution écran incompatible avec resolution vidéo.\nLa vidéo "
        "une fois stretcher va avoir une hauteur de %d et la camera à une hauteur de %d.",
        scaled, kTargetHeight);
    return 0;
  }
  self.videoWidth_ = width;
  self.videoHeight_ = height;
  self.bits_ = bitsPerPixel;
  self.scaledHeight_ = scaled;
  self.offsetRows_ = (kTargetHeight - scaled) / 2;
  gVideoSkipRequested = 0;
  return scaled;
}

void TGameVideoPlayer::OnGraphClosed(void* context) {
  TGameVideoPlayer& self = Self(context);
  self.FreeDrawing();
  self.Close();
}

// The picture arrives at the screen's width: each row goes into its place between the bands.
void TGameVideoPlayer::CopyFrame(const uint8_t* pixels) {
  uint8_t* to = gfx::RasterLock(picture_);
  if (!to) return;
  const size_t row = static_cast<size_t>(kTargetWidth) * 4;
  // One copy for all rows, so the source must be packed at 640 * 4 = 2560 bytes a row and hold
  // scaledHeight_ rows. With 104 rows above, it starts at byte 266240. The bands are not written
  // and keep what DrawFirstFrame put there.
  std::memcpy(to + row * offsetRows_, pixels, row * scaledHeight_);
  gfx::RasterUnlock(picture_);
}

void TGameVideoPlayer::ShowPicture() {
  gfx::CameraClear(camera_, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
  if (gfx::CameraBeginUpdate(camera_)) {
    // The depth states are saved here and put back after the fill, so that what is drawn next
    // finds them unchanged.
    const uint32_t zWrite = gfx::GetRenderState(gfx::kRenderStateZWriteEnable);
    const uint32_t zTest = gfx::GetRenderState(gfx::kRenderStateZTestEnable);
    SetDepthStates(0, 0);
    // A raster given to OpenOnRaster takes precedence over the camera's own.
    gfx::Set2dCamera(raster_ ? raster_ : camera_->raster);
    // The 640 x 480 picture keeps its shape, centred in the window's.
    const VirtualScreen screen = VirtualScreen::Of2dCamera();
    const gfx::V2d corner = screen.ToPixels(0, 0);
    brush_->texture = picture_;
    gfx::Path2dRect(path_, corner.x, corner.y, screen.Size(VirtualScreen::kWidth), screen.Size(VirtualScreen::kHeight));
    gfx::Path2dFill(path_, brush_);
    SetDepthStates(zWrite, zTest);
    gfx::CameraEndUpdate(camera_);
  }
  gfx::CameraShowRaster(camera_, false);
}

void TGameVideoPlayer::DrawFirstFrame(const uint8_t* pixels, int /*bytesPerRow*/, void* context) {
  TGameVideoPlayer& self = Self(context);
  // Without a camera firstFrameDone_ stays false, which also keeps DrawFrame from drawing. A
  // repeated first frame must not replace the objects already held, or they would leak.
  if (!self.ready_ || !self.camera_ || self.firstFrameDone_) return;
  self.picture_ = gfx::RasterCreate(kTargetWidth, kTargetHeight, 32, gfx::RasterType::kTexture);
  self.brush_ = gfx::Brush2dCreate();
  self.path_ = gfx::Path2dCreate();
  if (!self.picture_ || !self.brush_ || !self.path_) {
    // The three objects exist together or not at all, so the drawing code tests firstFrameDone_
    // alone.
    self.FreeDrawing();
    return;
  }
  // Opaque black bands.
  for (size_t i = 3; i < self.picture_->pixels.size(); i += 4) self.picture_->pixels[i] = 255;
  // Comes after the alpha fill: the video's rows take the frame's own fourth bytes, while the
  // bands stay opaque.
  self.CopyFrame(pixels);
  self.ShowPicture();
  self.firstFrameDone_ = true;
}

int TGameVideoPlayer::DrawFrame(double /*position*/, const uint8_t* pixels, void* context) {
  TGameVideoPlayer& self = Self(context);
  if (!self.ready_) return 0;
  // Without a camera to draw on, the video still runs its time and can be skipped.
  if (self.firstFrameDone_) {
    self.CopyFrame(pixels);
    self.ShowPicture();
  }
  // The skip control is read with every picture; the message loop stops the video.
  gVideoSkipRequested = 0;
  if (gTInput) {
    gTInput->Update();
    if (gTInput->GetControl(kSkipControl)) {
      // Set before the wake-up is posted, so the loop finds the request when it wakes.
      gVideoSkipRequested = 1;
      os::PostWakeUp();
    }
  }
  return 1;
}
