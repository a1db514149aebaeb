/*
 * Sets the starting render states, leaving those not named at 0, and unpacks the fog colour.
 */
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

// The packed value holds alpha, red, green, blue from the top byte: 0x80FF4020 gives red 255,
// green 64, blue 32, alpha 128.
Rgba RenderStates::FogColor() const {
  const uint32_t c = value[kRenderStateFogColor];
  return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
          static_cast<uint8_t>(c >> 24)};
}

}  // namespace gfx
