/*
 * Builds OpenGL programs from GLSL text held in this source: one that imitates fixed-function
 * drawing, in variants chosen by feature bits, and one that copies a texture over a whole target.
 * The builders choose the preprocessor lines and hand them to Link, which compiles both stages
 * through Compile and returns a program name, or 0 when a stage or the link fails. Both stages get
 * the same lines, so their POINT_SPRITES branches agree. A GL context must be current throughout,
 * and the caller owns the program it gets back.
 */
#include "gfx/gl/GlShaders.h"

#include <cstdio>
#include <string>
#include <utility>

namespace gfx::gl {
namespace {

// Built with the same feature lines as the fragments: point sprites get a vertex program of
// their own, so that a batch of thousands runs none of the lighting a mesh needs.
const char* kVertexSource = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProj;
uniform bool uScreen;
uniform vec2 uScreenSize;
uniform vec4 uMaterial;
uniform bool uPrelit;
uniform bool uLit;
uniform float uAmbientCoef;
uniform float uDiffuseCoef;
uniform int uLightCount;
uniform int uLightType[8];
uniform vec3 uLightColor[8];
uniform vec3 uLightDir[8];
uniform vec3 uLightPos[8];
uniform float uLightRadius[8];
uniform bool uFlipV;
out vec4 vColor;
out vec2 vUV;
out vec2 vEnvUV;
out float vEyeDistance;
out vec3 vWorld;
void main() {
  vec4 world = uWorld * vec4(aPos, 1.0);
  vWorld = world.xyz;
#ifdef POINT_SPRITES
  // A square of side aNormal.x world units at its distance: its size in pixels from the
  // projection's vertical scale and the picture's height.
  vec4 eye = uView * world;
  gl_Position = uProj * eye;
  gl_PointSize = max(aNormal.x * uProj[1][1] * uScreenSize.y * 0.5 / max(-eye.z, 0.0001), 1.0);
  vEyeDistance = -eye.z;
  vColor = aColor * uMaterial;
  vUV = vec2(0.0);
  vEnvUV = vec2(0.5);
#else
  if (uScreen) {
    gl_Position = vec4(aPos.x / uScreenSize.x * 2.0 - 1.0, aPos.y / uScreenSize.y * 2.0 - 1.0, aPos.z, 1.0);
    vEyeDistance = 0.0;
  } else {
    vec4 eye = uView * world;
    gl_Position = uProj * eye;
    vEyeDistance = -eye.z;
  }
  vec3 color = uPrelit ? aColor.rgb : vec3(0.0);
  float alpha = uPrelit ? aColor.a : 1.0;
  if (uLit) {
    vec3 n = normalize(mat3(uWorld) * aNormal);
    for (int i = 0; i < uLightCount; ++i) {
      if (uLightType[i] == 0) {
        color += uLightColor[i] * uAmbientCoef;
      } else if (uLightType[i] == 1) {
        color += uLightColor[i] * uDiffuseCoef * max(dot(n, -uLightDir[i]), 0.0);
      } else {
        vec3 d = uLightPos[i] - world.xyz;
        float dist = length(d);
        if (dist < uLightRadius[i] && dist > 0.0)
          color += uLightColor[i] * uDiffuseCoef * max(dot(n, d / dist), 0.0) * (1.0 - dist / uLightRadius[i]);
      }
    }
  }
  if (!uPrelit && !uLit) color = vec3(1.0);
  vColor = vec4(min(color, vec3(1.0)), alpha) * uMaterial;
  vUV = uFlipV ? vec2(aUV.x, 1.0 - aUV.y) : aUV;
  vec3 eyeNormal = mat3(uView) * mat3(uWorld) * aNormal;
  float eyeLength = length(eyeNormal);
  vEnvUV = eyeLength > 0.0 ? eyeNormal.xy / eyeLength * 0.5 + 0.5 : vec2(0.5);
#endif
}
)";

// The order of the steps matters. The alpha test compares the alpha left after vertex colour and
// texture, and fog comes last so that it also covers the relief and the environment texture; it
// changes only rgb. Fog fades linearly: with uFogRange (10, 110), a fragment at distance 60 gets f
// = (110 - 60) / 100 = 0.5, half its own colour and half uFogColor, while distances up to 10 keep
// their colour and those from 110 on take the fog's. Where the texture coordinates span no area,
// Relief returns 0, which leaves the colour unchanged.
const char* kFragmentSource = R"(
in vec4 vColor;
in vec2 vUV;
in vec2 vEnvUV;
in float vEyeDistance;
in vec3 vWorld;
uniform sampler2D uTexture;
uniform sampler2D uEnvTexture;
uniform float uEnvCoef;
uniform float uAlphaRef;
uniform vec2 uFogRange;
uniform vec3 uFogColor;
uniform sampler2D uBumpTexture;
uniform float uBumpCoef;
uniform vec3 uBumpLight;
out vec4 oColor;
#ifdef BUMP_MAPPED
// Emboss: the height under the fragment less the height one texel toward the light, the light's
// direction laid on the surface and turned into texture axes by the screen derivatives.
float Relief() {
  vec3 dpx = dFdx(vWorld), dpy = dFdy(vWorld);
  vec2 dux = dFdx(vUV), duy = dFdy(vUV);
  vec3 n = normalize(cross(dpx, dpy));
  vec3 l = normalize(uBumpLight - vWorld);
  vec3 along = l - n * dot(n, l);
  float det = dux.x * duy.y - duy.x * dux.y;
  if (abs(det) < 1e-12) return 0.0;
  vec3 t = (dpx * duy.y - dpy * dux.y) / det;
  vec3 b = (dpy * dux.x - dpx * duy.x) / det;
  vec2 toLight = vec2(dot(along, t) / max(dot(t, t), 1e-12), dot(along, b) / max(dot(b, b), 1e-12));
  float len = length(toLight);
  if (len < 1e-6) return 0.0;
  vec2 step = toLight / len / vec2(textureSize(uBumpTexture, 0));
  const vec3 luma = vec3(0.299, 0.587, 0.114);
  return dot(texture(uBumpTexture, vUV).rgb, luma) - dot(texture(uBumpTexture, vUV + step).rgb, luma);
}
#endif
void main() {
  vec4 c = vColor;
#if defined(TEXTURED) && defined(POINT_SPRITES)
  c *= texture(uTexture, gl_PointCoord);
#elif defined(TEXTURED)
  c *= texture(uTexture, vUV);
#endif
#ifdef BUMP_MAPPED
  c.rgb = clamp(c.rgb * (1.0 + Relief() * uBumpCoef), 0.0, 1.0);
#endif
#ifdef ENV_MAPPED
  c.rgb = min(c.rgb + texture(uEnvTexture, vEnvUV).rgb * uEnvCoef, vec3(1.0));
#endif
#ifdef ALPHA_TEST
  if (c.a < uAlphaRef) discard;
#endif
#ifdef FOG
  float span = max(uFogRange.y - uFogRange.x, 0.0001);
  float f = clamp((uFogRange.y - vEyeDistance) / span, 0.0, 1.0);
  c.rgb = mix(uFogColor, c.rgb, f);
#endif
  oColor = c;
}
)";

// A picture laid over the whole of its target: two triangles from the vertex numbers, the
// texture's corners on the target's.
const char* kStretchVertexSource = R"(
out vec2 vUV;
void main() {
  vec2 corner = vec2(gl_VertexID == 1 || gl_VertexID >= 4 ? 1.0 : 0.0, gl_VertexID >= 2 && gl_VertexID <= 4 ? 1.0 : 0.0);
  vUV = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The vertex stage paired with this one reads no attributes and expects a draw of six vertices as
// triangles: corners (0,0), (1,0), (0,1), then (0,1), (1,1), (1,0). The two wind opposite ways, so
// face culling would drop one of them.
const char* kStretchFragmentSource = R"(
in vec2 vUV;
uniform sampler2D uTexture;
out vec4 oColor;
void main() { oColor = texture(uTexture, vUV); }
)";

GLuint Compile(GLenum type, const char* defines, const char* source) {
  GLuint shader = glCreateShader(type);
  const char* parts[] = {defines, source};
  // GL joins the strings in order, and #version has to come before any other code, so the defines
  // go first; null lengths mean both strings end in a zero byte.
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "gl: shader does not compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint Link(const char* defines, const char* vertexSource, const char* fragmentSource) {
  GLuint vs = Compile(GL_VERTEX_SHADER, defines, vertexSource);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, fragmentSource);
  // Both stages are compiled before this check, so one run reports the errors of both.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here and go when the program does, so neither
  // exit below has to free them.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace

// Feature bits combine: 5 (kAlphaTestFeature + kTexturedFeature) defines ALPHA_TEST and TEXTURED,
// and 0 gives the plain coloured program. For point sprites the caller must enable
// GL_PROGRAM_POINT_SIZE, or GL ignores the size the vertex stage writes.
GLuint BuildFixedFunctionProgram(int features) {
  std::string defines = "#version 330 core\n";
  for (const auto& [feature, define] : {std::pair{kAlphaTestFeature, "ALPHA_TEST"}, std::pair{kFogFeature, "FOG"},
                                        std::pair{kTexturedFeature, "TEXTURED"},
                                        std::pair{kEnvMappedFeature, "ENV_MAPPED"},
                                        std::pair{kPointSpritesFeature, "POINT_SPRITES"},
                                        std::pair{kBumpMappedFeature, "BUMP_MAPPED"}})
    if (features & feature) defines += std::string("#define ") + define + "\n";
  return Link(defines.c_str(), kVertexSource, kFragmentSource);
}

// A sampler uniform starts at 0 after linking, which ties uTexture to unit 0 without a call to set
// it.
GLuint BuildStretchProgram() { return Link("#version 330 core\n", kStretchVertexSource, kStretchFragmentSource); }

}  // namespace gfx::gl
