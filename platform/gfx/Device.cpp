#include "gfx/Device.h"

namespace gfx {

RenderStates::RenderStates() {
  value[kRenderStateZTestEnable] = 1;
  value[kRenderStateShadeMode] = kShadeGouraud;
  value[kRenderStateZWriteEnable] = 1;
  value[kRenderStateSrcBlend] = kBlendSrcAlpha;
  value[kRenderStateDestBlend] = kBlendInvSrcAlpha;
  value[kRenderStateFogType] = kFogLinear;
  value[kRenderStateCullMode] = kCullNone;
  value[kRenderStateAlphaTestRef] = 1;  // fully transparent texels leave depth untouched
}

Rgba RenderStates::FogColor() const {
  const uint32_t c = value[kRenderStateFogColor];
  return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
          static_cast<uint8_t>(c >> 24)};
}

Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[col * 4 + k];
      r.m[col * 4 + row] = sum;
    }
  return r;
}

}  // namespace gfx
