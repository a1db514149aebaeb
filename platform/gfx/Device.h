#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Vector.h"

namespace gfx {

struct Raster;

// Render states by the numbers the game passes to SetRenderState.
enum RenderState : int {
  kRenderStateTextureRaster = 1,
  kRenderStateZTestEnable = 6,
  kRenderStateShadeMode = 7,
  kRenderStateZWriteEnable = 8,
  kRenderStateSrcBlend = 10,
  kRenderStateDestBlend = 11,
  kRenderStateVertexAlphaEnable = 12,
  kRenderStateFogEnable = 14,
  kRenderStateFogColor = 15,
  kRenderStateFogType = 16,
  kRenderStateCullMode = 20,
  kRenderStateAlphaTestRef = 30,
  kRenderStateCount = 31,
};

enum BlendValue : uint32_t {
  kBlendZero = 1,
  kBlendOne = 2,
  kBlendSrcColor = 3,
  kBlendInvSrcColor = 4,
  kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6,
  kBlendDestAlpha = 7,
  kBlendInvDestAlpha = 8,
  kBlendDestColor = 9,
  kBlendInvDestColor = 10,
};

enum FogType : uint32_t { kFogLinear = 1, kFogExponential = 2, kFogExponential2 = 3 };
enum ShadeMode : uint32_t { kShadeFlat = 1, kShadeGouraud = 2 };
enum CullMode : uint32_t { kCullNone = 1, kCullBack = 2, kCullFront = 3 };

// Every state at the value a started engine has.
struct RenderStates {
  uint32_t value[kRenderStateCount] = {};
  RenderStates();
  Rgba FogColor() const;
};

// A 4x4 matrix in column order: columns right, up, at, position for a frame's matrix.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// What a camera's begin update hands the back end.
struct CameraView {
  Raster* frameBuffer = nullptr;
  Raster* zBuffer = nullptr;
  Mat4 view;        // world to eye space, looking along -z with y up
  Mat4 projection;  // eye space to clip space
  float nearClip = 0.05f;
  float farClip = 10.0f;
  float fogDistance = 5.0f;  // linear fog runs from here to the far clip plane
  bool behindAll = false;    // every fragment at the far depth
};

enum CameraClearFlags : int { kClearImage = 1, kClearZ = 2 };

struct Vertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  Rgba color{255, 255, 255, 255};
  float u = 0, v = 0;
};

// Point sprites are squares facing the camera, one per vertex, nx holding the square's side in
// world units; they are textured across the square.
enum class Primitive { kLineList, kTriList, kPointSprites };

enum class LightType { kAmbient, kDirectional, kPoint };

// A light as the back end sees it: in world space, colour already scaled.
struct LightInfo {
  LightType type = LightType::kAmbient;
  float color[3] = {1, 1, 1};
  float direction[3] = {0, 0, 1};  // the direction the light travels
  float position[3] = {0, 0, 0};
  float radius = 0;
};

// One batch of vertices drawn with the current render states.
struct DrawBatch {
  Primitive primitive = Primitive::kTriList;
  const Vertex* vertices = nullptr;
  int vertexCount = 0;
  const uint32_t* indices = nullptr;  // null draws the vertices in order
  int indexCount = 0;
  Mat4 world;                    // model to world
  bool screenSpace = false;      // x, y in frame-buffer pixels from the bottom left, z in [-1, 1]
  const Raster* texture = nullptr;  // null draws untextured
  Rgba materialColor{255, 255, 255, 255};
  bool prelit = true;            // vertex colours are added to the lighting
  bool lit = false;              // normals are lit by the lights
  float ambient = 1.0f, diffuse = 1.0f;
  const LightInfo* lights = nullptr;
  int lightCount = 0;
  // Environment map: the texture reflected by the eye-space normals, added at this strength.
  const Raster* envMap = nullptr;
  float envCoefficient = 0;
  // Bump map: the texture's brightness as a height over the surface, lit from a point in world
  // space; the relief darkens and brightens the colour at this strength.
  const Raster* bumpMap = nullptr;
  float bumpCoefficient = 0;
  float bumpLight[3] = {};
};

struct VideoMode {
  int width = 0, height = 0, depth = 0;
  uint32_t flags = 0;  // kVideoModeExclusive: full screen
  friend bool operator==(const VideoMode&, const VideoMode&) = default;
};
constexpr uint32_t kVideoModeExclusive = 1;

// A display device with its modes; mode 0 is always the windowed mode.
struct SubSystem {
  std::string name;
  std::vector<VideoMode> modes;
};

// The drawing back end under the engine: GL, or the null one that only records.
class Device {
 public:
  virtual ~Device() = default;

  virtual bool Open(void* window) = 0;  // window: the platform window, or null for an own hidden one
  virtual void Close() = 0;
  virtual bool Start() = 0;
  virtual void Stop() = 0;

  virtual std::vector<SubSystem> QueryDisplays() = 0;
  virtual bool ApplyVideoMode(const VideoMode& mode) = 0;

  virtual bool CameraClear(const CameraView& camera, Rgba color, int flags) = 0;
  virtual bool BeginUpdate(const CameraView& camera) = 0;
  virtual void EndUpdate() = 0;
  virtual bool ShowRaster(const Raster& raster, bool waitVSync) = 0;
  // One camera picture laid over the whole of another, stretched to its size and filtered, in one
  // copy; outside a camera update.
  virtual bool StretchRaster(const Raster& from, const Raster& to) = 0;

  virtual void SetRenderState(int state, uint32_t value) = 0;
  virtual void Draw(const DrawBatch& batch) = 0;

  // Frees what the back end holds for a raster that goes away.
  virtual void ReleaseRaster(Raster& raster) = 0;
  // The raster's pixels as drawn, RGBA rows from the top; empty when not available.
  virtual std::vector<uint8_t> ReadRaster(const Raster& raster) = 0;
  // The size in pixels of what the window shows (more than its size in points on a HiDPI
  // screen); false for a back end without a window.
  virtual bool GetDrawableSize(int* width, int* height) {
    (void)width, (void)height;
    return false;
  }
};

}  // namespace gfx
