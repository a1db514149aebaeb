#pragma once
#include <cstdint>

#include "frontend/video/CVideoPlayer.h"

namespace gfx {
class Camera;
struct Raster;
struct Brush2d;
struct Path2d;
}  // namespace gfx

// The game's cut-scene player: each picture is scaled to the 640-pixel width of the game's screen,
// centred between black bands in a 640 x 480 picture, and drawn over the whole frame buffer of a
// camera, which is then shown in the window. Each picture also reads the skip control.
class TGameVideoPlayer final : public CVideoPlayer {
 public:
  static constexpr int kTargetWidth = 640;
  static constexpr int kTargetHeight = 480;
  static constexpr int kSkipControl = 37;

  TGameVideoPlayer();
  ~TGameVideoPlayer() override;

  // Draws on the camera's frame buffer; ready once open.
  bool OpenOnRaster(const char* path, const char* soundPath, int fullScreen, gfx::Camera* camera, gfx::Raster* raster,
                    CVideoClock* clock = nullptr);
  void Close() override;

  // The callbacks given to the renderer.
  static int CheckVideoSize(int bitsPerPixel, int width, int height, void* context);
  static void OnGraphClosed(void* context);
  static void DrawFirstFrame(const uint8_t* pixels, int bytesPerRow, void* context);
  static int DrawFrame(double position, const uint8_t* pixels, void* context);

  int ScaledHeight() const { return scaledHeight_; }
  // The 640 x 480 picture drawn last (RGBA rows from the top); null before the first.
  const gfx::Raster* Picture() const { return picture_; }

 private:
  void CopyFrame(const uint8_t* pixels);
  void ShowPicture();
  void FreeDrawing();

  gfx::Camera* camera_ = nullptr;
  gfx::Raster* raster_ = nullptr;  // the camera's frame buffer, which the picture covers
  gfx::Raster* picture_ = nullptr;
  gfx::Brush2d* brush_ = nullptr;
  gfx::Path2d* path_ = nullptr;
  int videoWidth_ = 0;
  int videoHeight_ = 0;
  int bits_ = 0;
  int scaledHeight_ = 0;
  int offsetRows_ = 0;  // black rows above the picture
  bool ready_ = false;
  bool firstFrameDone_ = false;
};
