#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GlFixture.h"
#include "gfx/Im3d.h"
#include "gfx/Projection.h"

namespace {

using gfx::Vertex;

// A camera at the origin looking along +z: a quad at distance d spans 2 * d * 0.5 across.
gfx::CameraView Perspective(gfx::CameraView view, float fogDistance, float farClip) {
  view.view = gfx::ViewFromCameraMatrix(gfx::Mat4{});
  view.projection = gfx::PerspectiveProjection(0.5f, 0.375f, 0.1f, farClip);
  view.farClip = farClip;
  view.fogDistance = fogDistance;
  return view;
}

// A square facing the camera at depth z, half size h, its normal toward the camera.
std::vector<Vertex> Quad(float z, float h, gfx::Rgba color = {255, 255, 255, 255}) {
  std::vector<Vertex> v(4);
  const float xy[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    v[i].x = xy[i][0];
    v[i].y = xy[i][1];
    v[i].z = z;
    v[i].nz = -1;
    v[i].color = color;
    v[i].u = uv[i][0];
    v[i].v = uv[i][1];
  }
  return v;
}

const uint32_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

gfx::DrawBatch QuadBatch(const std::vector<Vertex>& v) {
  gfx::DrawBatch batch;
  batch.vertices = v.data();
  batch.vertexCount = 4;
  batch.indices = kQuadIndices;
  batch.indexCount = 6;
  return batch;
}

void DrawQuad(const std::vector<Vertex>& v, const gfx::Raster* texture = nullptr, bool screen = false) {
  gfx::DrawBatch batch = QuadBatch(v);
  batch.texture = texture;
  batch.screenSpace = screen;
  gfx::Draw(batch);
}

// The whole w x h picture in screen space, a texture laid upright over it.
std::vector<Vertex> ScreenQuad(float w, float h) {
  std::vector<Vertex> screen = {Vertex{0, 0, 0}, Vertex{w, 0, 0}, Vertex{w, h, 0}, Vertex{0, h, 0}};
  const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    screen[i].u = uv[i][0];
    screen[i].v = uv[i][1];
  }
  return screen;
}

gfx::Raster* SolidTexture(int w, int h, gfx::Rgba c) {
  gfx::Raster* r = gfx::RasterCreate(w, h, 32, gfx::RasterType::kTexture);
  uint8_t* p = gfx::RasterLock(r);
  for (int i = 0; i < w * h; ++i) {
    p[i * 4] = c.red;
    p[i * 4 + 1] = c.green;
    p[i * 4 + 2] = c.blue;
    p[i * 4 + 3] = c.alpha;
  }
  gfx::RasterUnlock(r);
  return r;
}

using GlDevice = GlFixture;

TEST_F(GlDevice, ClearsImageAndDepthSeparately) {
  ASSERT_TRUE(gfx::ClearCamera(view, {10, 20, 30, 255}, gfx::kClearImage | gfx::kClearZ));
  EXPECT_THAT(Pixel(0, 0), NearRgba(10, 20, 30, 255));
  EXPECT_THAT(Pixel(kWidth - 1, kHeight - 1), NearRgba(10, 20, 30, 255));
  ASSERT_TRUE(gfx::ClearCamera(view, {200, 0, 0, 255}, gfx::kClearZ));
  EXPECT_THAT(Pixel(5, 5), NearRgba(10, 20, 30, 255));
  EXPECT_TRUE(gfx::ShowRaster(frame, false));
}

TEST_F(GlDevice, TexturedQuadFadesIntoFogLinearlyToTheFarPlane) {
  view = Perspective(view, 5.0f, 15.0f);
  gfx::Raster* texture = SolidTexture(2, 2, {200, 100, 0, 255});
  gfx::ClearCamera(view, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
  ASSERT_TRUE(gfx::BeginCameraUpdate(view));
  gfx::SetRenderState(gfx::kRenderStateFogEnable, 1);
  gfx::SetRenderState(gfx::kRenderStateFogColor, 0xFF0000FFu);  // blue
  DrawQuad(Quad(10.0f, 1.0f), texture);
  gfx::SetRenderState(gfx::kRenderStateFogEnable, 0);
  DrawQuad(Quad(14.0f, 20.0f), texture);  // unfogged, behind: only visible around the first quad
  gfx::EndCameraUpdate();
  // Halfway between fog start and far plane: half texture colour, half fog colour.
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(100, 50, 128, 255));
  EXPECT_THAT(Pixel(2, 2), NearRgba(200, 100, 0, 255));
  gfx::RasterDestroy(texture);
}

TEST_F(GlDevice, BlendsBySourceAlphaOverWhatIsBehind) {
  view = Perspective(view, 50.0f, 100.0f);
  gfx::ClearCamera(view, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
  ASSERT_TRUE(gfx::BeginCameraUpdate(view));
  DrawQuad(Quad(10.0f, 10.0f, {255, 0, 0, 255}));
  gfx::SetRenderState(gfx::kRenderStateVertexAlphaEnable, 1);
  gfx::SetRenderState(gfx::kRenderStateZWriteEnable, 0);
  DrawQuad(Quad(5.0f, 1.0f, {0, 0, 255, 128}));
  // Additive: one, one.
  gfx::SetRenderState(gfx::kRenderStateSrcBlend, gfx::kBlendOne);
  gfx::SetRenderState(gfx::kRenderStateDestBlend, gfx::kBlendOne);
  auto corner = Quad(5.0f, 3.0f, {0, 255, 0, 255});
  for (auto& v : corner) v.x -= 4.0f;  // covers the right side only: the kit's +x is to the left
  DrawQuad(corner);
  gfx::EndCameraUpdate();
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(127, 0, 128, 255));
  EXPECT_THAT(Pixel(2, kHeight / 2), NearRgba(255, 0, 0, 255));
  EXPECT_THAT(Pixel(kWidth - 2, kHeight / 2), NearRgba(255, 255, 0, 255));
}

// A camera that draws behind everything draws only where nothing was drawn, however near its
// geometry: the track's far background drawn after the track fills only what the track left.
TEST_F(GlDevice, ACameraBehindAllDrawsOnlyWhereNothingWasDrawn) {
  view = Perspective(view, 50.0f, 100.0f);
  gfx::ClearCamera(view, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
  ASSERT_TRUE(gfx::BeginCameraUpdate(view));
  DrawQuad(Quad(10.0f, 1.0f, {255, 0, 0, 255}));
  gfx::EndCameraUpdate();
  gfx::CameraView behind = view;
  behind.behindAll = true;
  ASSERT_TRUE(gfx::BeginCameraUpdate(behind));
  DrawQuad(Quad(5.0f, 10.0f, {0, 255, 0, 255}));
  gfx::EndCameraUpdate();
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(255, 0, 0, 255));
  EXPECT_THAT(Pixel(2, 2), NearRgba(0, 255, 0, 255));
  // The next camera draws at its own depth again.
  ASSERT_TRUE(gfx::BeginCameraUpdate(view));
  DrawQuad(Quad(5.0f, 1.0f, {0, 0, 255, 255}));
  gfx::EndCameraUpdate();
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(0, 0, 255, 255));
}

// A picture drawn small is laid over the whole of the window's picture in one copy, stretched:
// its left half red and its right half blue come out as the halves of the large one.
TEST_F(GlDevice, StretchesASmallPictureOverTheWholeOfALargeOne) {
  gfx::Raster* small = gfx::RasterCreate(kWidth / 4, kHeight / 4, 32, gfx::RasterType::kCameraTexture);
  gfx::CameraView smallView;
  smallView.frameBuffer = small;
  ASSERT_TRUE(gfx::ClearCamera(smallView, {255, 0, 0, 255}, gfx::kClearImage));
  ASSERT_TRUE(gfx::BeginCameraUpdate(smallView));
  const std::vector<Vertex> right = {Vertex{kWidth / 8.0f, 0, 0, 0, 0, 0, {0, 0, 255, 255}},
                                     Vertex{kWidth / 4.0f, 0, 0, 0, 0, 0, {0, 0, 255, 255}},
                                     Vertex{kWidth / 4.0f, kHeight / 4.0f, 0, 0, 0, 0, {0, 0, 255, 255}},
                                     Vertex{kWidth / 8.0f, kHeight / 4.0f, 0, 0, 0, 0, {0, 0, 255, 255}}};
  DrawQuad(right, nullptr, true);
  gfx::EndCameraUpdate();
  ASSERT_TRUE(gfx::ClearCamera(view, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ));
  ASSERT_TRUE(gfx::StretchRaster(small, frame));
  EXPECT_THAT(Pixel(0, 0), NearRgba(255, 0, 0, 255));
  EXPECT_THAT(Pixel(kWidth / 2 - 4, kHeight - 1), NearRgba(255, 0, 0, 255));
  EXPECT_THAT(Pixel(kWidth / 2 + 4, 0), NearRgba(0, 0, 255, 255));
  EXPECT_THAT(Pixel(kWidth - 1, kHeight - 1), NearRgba(0, 0, 255, 255));
  // Inside a camera update nothing is copied.
  ASSERT_TRUE(gfx::BeginCameraUpdate(view));
  EXPECT_FALSE(gfx::StretchRaster(small, frame));
  gfx::EndCameraUpdate();
  gfx::RasterDestroy(small);
}

TEST_F(GlDevice, AlphaTestKeepsTransparentTexelsOutOfTheDepthBuffer) {
  view = Perspective(view, 50.0f, 100.0f);
  gfx::Raster* clear = SolidTexture(2, 2, {255, 255, 255, 0});
  gfx::ClearCamera(view, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
  ASSERT_TRUE(gfx::BeginCameraUpdate(view));
  DrawQuad(Quad(5.0f, 5.0f), clear);
  DrawQuad(Quad(10.0f, 10.0f, {0, 255, 0, 255}));
  gfx::EndCameraUpdate();
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(0, 255, 0, 255));
  gfx::RasterDestroy(clear);
}

// Whatever makes a fragment transparent, its vertices' colour or its material, keeps it out of the
// depth buffer as a transparent texel does.
TEST_F(GlDevice, AlphaTestKeepsTransparentVerticesAndMaterialsOutOfTheDepthBuffer) {
  view = Perspective(view, 50.0f, 100.0f);
  gfx::Raster* opaque = SolidTexture(2, 2, {255, 255, 255, 255});
  for (const bool byMaterial : {false, true}) {
    SCOPED_TRACE(byMaterial ? "material" : "vertices");
    gfx::ClearCamera(view, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
    ASSERT_TRUE(gfx::BeginCameraUpdate(view));
    const std::vector<Vertex> near = Quad(5.0f, 5.0f, {255, 255, 255, static_cast<uint8_t>(byMaterial ? 255 : 0)});
    gfx::DrawBatch batch = QuadBatch(near);
    batch.texture = opaque;
    if (byMaterial) batch.materialColor = {255, 255, 255, 0};
    gfx::Draw(batch);
    DrawQuad(Quad(10.0f, 10.0f, {0, 255, 0, 255}));
    gfx::EndCameraUpdate();
    EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(0, 255, 0, 255));
  }
  gfx::RasterDestroy(opaque);
}

TEST_F(GlDevice, LightsAmbientDirectionalAndPoint) {
  view = Perspective(view, 50.0f, 100.0f);
  gfx::LightInfo lights[3];
  lights[0].type = gfx::LightType::kAmbient;
  lights[0].color[0] = lights[0].color[1] = lights[0].color[2] = 0.25f;
  lights[1].type = gfx::LightType::kDirectional;
  lights[1].color[0] = 0.5f;
  lights[1].color[1] = lights[1].color[2] = 0.0f;
  lights[1].direction[2] = 1.0f;  // travels away from the camera, onto the quad's front
  lights[2].type = gfx::LightType::kPoint;
  lights[2].color[2] = 1.0f;
  lights[2].color[0] = lights[2].color[1] = 0.0f;
  lights[2].position[2] = 100.0f;  // behind the quad: lights nothing
  lights[2].radius = 1000.0f;
  gfx::ClearCamera(view, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
  ASSERT_TRUE(gfx::BeginCameraUpdate(view));
  auto quad = Quad(10.0f, 10.0f);
  gfx::DrawBatch batch = QuadBatch(quad);
  batch.prelit = false;
  batch.lit = true;
  batch.lights = lights;
  batch.lightCount = 3;
  batch.materialColor = {255, 255, 255, 255};
  gfx::Draw(batch);
  gfx::EndCameraUpdate();
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(191, 64, 64, 255));
}

TEST_F(GlDevice, Im3dDrawsIndexedLines) {
  view = Perspective(view, 50.0f, 100.0f);
  gfx::ClearCamera(view, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
  Vertex line[2];
  line[0].x = 0.5f;  // a vertical line a little left of the centre column
  line[0].y = -10;
  line[0].z = 10;
  line[1] = line[0];
  line[1].y = 10;
  line[0].color = line[1].color = {255, 255, 0, 255};
  const uint32_t indices[2] = {0, 1};
  EXPECT_FALSE(gfx::Im3dTransform(line, 2, nullptr)) << "only inside a camera update";
  ASSERT_TRUE(gfx::BeginCameraUpdate(view));
  ASSERT_TRUE(gfx::Im3dTransform(line, 2, nullptr));
  EXPECT_FALSE(gfx::Im3dRenderIndexedPrimitive(gfx::Primitive::kLineList, (const uint32_t[]){0, 2}, 2));
  ASSERT_TRUE(gfx::Im3dRenderIndexedPrimitive(gfx::Primitive::kLineList, indices, 2));
  EXPECT_TRUE(gfx::Im3dEnd());
  gfx::EndCameraUpdate();
  // x = 0.5 at distance 10 is 0.1 of the half width to the left (the kit's right axis points left).
  int lit = 0;
  for (int x = 0; x < kWidth; ++x)
    if (Pixel(x, kHeight / 2) == std::vector<int>{255, 255, 0, 255}) lit = x;
  EXPECT_NEAR(lit, kWidth / 2 - 3, 1);
  EXPECT_THAT(Pixel(kWidth - 4, kHeight / 2), NearRgba(0, 0, 0, 255));
}

TEST_F(GlDevice, RendersIntoATextureThatMaterialsDraw) {
  gfx::Raster* target = gfx::RasterCreate(16, 16, 32, gfx::RasterType::kCameraTexture);
  gfx::CameraView shadow;
  shadow.frameBuffer = target;
  ASSERT_TRUE(gfx::ClearCamera(shadow, {0, 255, 0, 255}, gfx::kClearImage));
  ASSERT_TRUE(gfx::BeginCameraUpdate(shadow));
  DrawQuad({Vertex{0, 8, 0}, Vertex{16, 8, 0}, Vertex{16, 16, 0}, Vertex{0, 16, 0}}, nullptr, true);
  gfx::EndCameraUpdate();
  // The white quad above was drawn in the top half of the texture.
  EXPECT_THAT(Pixel(8, 2, target), NearRgba(255, 255, 255, 255));
  EXPECT_THAT(Pixel(8, 13, target), NearRgba(0, 255, 0, 255));

  gfx::ClearCamera(view, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
  ASSERT_TRUE(gfx::BeginCameraUpdate(view));
  DrawQuad(ScreenQuad(kWidth, kHeight), target, true);
  gfx::EndCameraUpdate();
  EXPECT_THAT(Pixel(kWidth / 2, 4), NearRgba(255, 255, 255, 255));
  EXPECT_THAT(Pixel(kWidth / 2, kHeight - 4), NearRgba(0, 255, 0, 255));
  gfx::RasterDestroy(target);
}

// A picture the window's size, shown frame after frame, is drawn from then on as it would be in
// its own raster: its pixels, their alpha and its depth go on from one frame to the next, it
// reads back after it is shown, and it draws as a texture.
TEST_F(GlDevice, PictureShownFrameAfterFrameGoesOnAcrossFramesAndDrawsAsATexture) {
  constexpr int kW = 640, kH = 480;  // the back end's own window
  gfx::Raster* picture = gfx::RasterCreate(kW, kH, 32, gfx::RasterType::kCamera);
  gfx::Raster* pictureDepth = gfx::RasterCreate(kW, kH, 24, gfx::RasterType::kZBuffer);
  gfx::CameraView shown = view;
  shown.frameBuffer = picture;
  shown.zBuffer = pictureDepth;
  shown = Perspective(shown, 50.0f, 100.0f);
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(gfx::ClearCamera(shown, {0, 0, 255, 0}, gfx::kClearImage | gfx::kClearZ));
    ASSERT_TRUE(gfx::BeginCameraUpdate(shown));
    DrawQuad(Quad(1.0f, 0.25f, {255, 0, 0, 255}));
    gfx::EndCameraUpdate();
    ASSERT_TRUE(gfx::ShowRaster(picture, false));
  }
  // Without a clear, a farther quad is hidden by the nearer one drawn in the frame before.
  ASSERT_TRUE(gfx::BeginCameraUpdate(shown));
  DrawQuad(Quad(2.0f, 0.9f, {0, 255, 0, 255}));
  gfx::EndCameraUpdate();
  EXPECT_THAT(ReadPixel(*picture, kW / 2, kH / 2), NearRgba(255, 0, 0, 255));
  EXPECT_THAT(ReadPixel(*picture, 100, kH / 2), NearRgba(0, 255, 0, 255));
  EXPECT_THAT(ReadPixel(*picture, 5, kH / 2), NearRgba(0, 0, 255, 0));
  ASSERT_TRUE(gfx::ShowRaster(picture, false));
  EXPECT_THAT(ReadPixel(*picture, kW / 2, kH / 2), NearRgba(255, 0, 0, 255));

  gfx::ClearCamera(view, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ);
  ASSERT_TRUE(gfx::BeginCameraUpdate(view));
  DrawQuad(ScreenQuad(kWidth, kHeight), picture, true);
  gfx::EndCameraUpdate();
  EXPECT_THAT(Pixel(kWidth / 2, kHeight / 2), NearRgba(255, 0, 0, 255));
  EXPECT_THAT(Pixel(kWidth * 100 / kW, kHeight / 2), NearRgba(0, 255, 0, 255));
  // The picture still holds what was drawn, and takes the next frame as before.
  EXPECT_THAT(ReadPixel(*picture, 5, kH / 2), NearRgba(0, 0, 255, 0));
  ASSERT_TRUE(gfx::BeginCameraUpdate(shown));
  DrawQuad(Quad(0.5f, 0.05f, {255, 255, 255, 255}));
  gfx::EndCameraUpdate();
  EXPECT_THAT(ReadPixel(*picture, kW / 2, kH / 2), NearRgba(255, 255, 255, 255));
  EXPECT_THAT(ReadPixel(*picture, 100, kH / 2), NearRgba(0, 255, 0, 255));
  gfx::RasterDestroy(picture);
  gfx::RasterDestroy(pictureDepth);
}

}  // namespace
