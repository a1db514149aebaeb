#include "gfx/gl/GlDevice.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfx/Raster.h"
#include "gfx/gl/GlDisplays.h"
#include "gfx/gl/GlShaders.h"
#include "gfx/gl/PointsInView.h"
#include "os/Window.h"

namespace gfx::gl {
namespace {

constexpr int kHeapKeptOnFree = 64 << 20;  // bytes
// Up to this alpha reference, an opaque draw needs no alpha test: its interpolated alpha stays
// within rounding of one.
constexpr uint32_t kAlphaRefOpaqueDrawsPass = 128;

GLenum BlendFactor(uint32_t value) {
  switch (value) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

bool IsCameraTarget(const Raster& r) { return r.type == RasterType::kCamera || r.type == RasterType::kCameraTexture; }

class GlDevice : public Device {
 public:
  ~GlDevice() override { Close(); }

  bool Open(void* window) override {
    if (context_) return true;
    // SDL's video stays up for the process once started here: unloading the GL driver between
    // two engine runs would cost a reload and strand the driver's worker threads.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = static_cast<SDL_Window*>(window);
    if (!window_) {
      window_ = static_cast<SDL_Window*>(os::CreateGlWindow("", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN));
      ownsWindow_ = window_ != nullptr;
    }
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      Close();
      return false;
    }
    ++generation_;
    return true;
  }

  void Close() override {
    Stop();
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (ownsWindow_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    ownsWindow_ = false;
  }

  bool Start() override {
    if (!context_) return false;
    if (program_) return true;
    SDL_GL_MakeCurrent(window_, context_);
    // The plainest program proves the context can shade; the others are built at first use.
    if (!UseVariant(0)) {
      DeletePrograms();
      return false;
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_PROGRAM_POINT_SIZE);
    return true;
  }

  void Stop() override {
    if (!program_) return;
    for (auto& [key, fbo] : fbos_) glDeleteFramebuffers(1, &fbo);
    fbos_.clear();
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
    glDeleteVertexArrays(1, &vao_);
    DeletePrograms();
    vao_ = vbo_ = ebo_ = 0;
    vboCapacity_ = eboCapacity_ = 0;
    translucent_.clear();
    onWindow_ = depthOf_ = {};
    lastShown_ = refused_ = nullptr;
    windowFormat_ = WindowFormat::kUnknown;
    // Rasters made under this start are stale from now on.
    ++generation_;
  }

  std::vector<SubSystem> QueryDisplays() override { return QuerySdlDisplays(); }

  bool ApplyVideoMode(const VideoMode& mode) override {
    // The window's pixels need not outlive a new mode.
    if (onWindow_.color) LeaveWindow(false);
    return ApplySdlVideoMode(window_, mode);
  }

  bool CameraClear(const CameraView& camera, Rgba color, int flags) override {
    if (!program_ || !BindTarget(camera)) return false;
    GLbitfield mask = 0;
    if (flags & kClearImage) {
      glClearColor(color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, color.alpha / 255.0f);
      mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & kClearZ) && camera.zBuffer) {
      glDepthMask(GL_TRUE);
      mask |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(mask);
    glDepthMask(states_.value[kRenderStateZWriteEnable] ? GL_TRUE : GL_FALSE);
    if (!inUpdate_) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
  }

  bool BeginUpdate(const CameraView& camera) override {
    if (!program_ || inUpdate_ || !BindTarget(camera)) return false;
    camera_ = camera;
    inUpdate_ = true;
    glDepthRange(camera.behindAll ? 1.0 : 0.0, 1.0);
    return true;
  }

  void EndUpdate() override {
    if (!inUpdate_) return;
    // No flush: on a software rasteriser each flush ends the scene being binned, and every scene
    // costs a pass of the rasteriser's threads over the picture's tiles and a wait between them.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDepthRange(0.0, 1.0);
    inUpdate_ = false;
  }

  bool ShowRaster(const Raster& raster, bool waitVSync) override {
    if (!program_ || !IsCameraTarget(raster) || !Valid(raster)) return false;
    const bool shownBefore = lastShown_ == &raster;
    lastShown_ = &raster;
    if (onWindow_.color && (onWindow_.color != &raster || !FitsWindow(raster))) LeaveWindow(false);
    if (onWindow_.color != &raster) {
      const GLuint fbo = FramebufferFor(raster.deviceHandle, 0);
      int w = 0, h = 0;
      SDL_GL_GetDrawableSize(window_, &w, &h);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, raster.width, raster.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      // A picture shown frame after frame is drawn in the window from the next frame on.
      if (shownBefore && refused_ != &raster && FitsWindow(raster))
        EnterWindow(raster, depthOf_.color == &raster ? depthOf_.depth : nullptr);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    SDL_GL_SetSwapInterval(waitVSync ? 1 : 0);
    SDL_GL_SwapWindow(window_);
    return true;
  }

  bool StretchRaster(const Raster& from, const Raster& to) override {
    if (!program_ || inUpdate_ || !IsCameraTarget(from) || !IsCameraTarget(to) || !Valid(from)) return false;
    Realise(const_cast<Raster&>(to));
    // A copy costs a software rasteriser a fraction of a textured picture's drawing.
    // Both made before either is bound: making one binds it.
    const GLuint read = &from == onWindow_.color ? 0 : FramebufferFor(from.deviceHandle, 0);
    const GLuint draw = &to == onWindow_.color ? 0 : FramebufferFor(to.deviceHandle, 0);
    const bool sameSize = from.width == to.width && from.height == to.height;
    if (!sameSize && read != 0 && DrawStretched(from, to, draw)) return true;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    glBlitFramebuffer(0, 0, from.width, from.height, 0, 0, to.width, to.height, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
  }

  bool GetDrawableSize(int* width, int* height) override {
    // A hidden window of the back end's own shows nothing: the rasters keep the size asked for.
    if (!window_ || ownsWindow_) return false;
    SDL_GL_GetDrawableSize(window_, width, height);
    return *width > 0 && *height > 0;
  }

  void SetRenderState(int state, uint32_t value) override {
    if (state > 0 && state < kRenderStateCount) states_.value[state] = value;
  }

  void Draw(const DrawBatch& batch) override {
    if (!inUpdate_ || !batch.vertices || batch.vertexCount <= 0) return;
    if (batch.texture && batch.texture == onWindow_.color) {
      // What draws the picture needs it in its texture, and keeps it there.
      LeaveWindow(true);
      if (!BindTarget(camera_)) return;
    }
    if (batch.texture && batch.texture->type != RasterType::kZBuffer) Realise(*const_cast<Raster*>(batch.texture));
    if (batch.bumpMap && batch.bumpMap->type == RasterType::kTexture) Realise(*const_cast<Raster*>(batch.bumpMap));
    ApplyStates(batch);
    if (!SetUniforms(batch)) return;
    const Vertex* vertices = batch.vertices;
    int vertexCount = batch.vertexCount;
    if (batch.primitive == Primitive::kPointSprites && !batch.indices && !batch.screenSpace) {
      vertices = PointsInView(batch.vertices, batch.vertexCount, batch.world, camera_.view, camera_.projection,
                              &pointsInView_, &vertexCount);
      if (vertexCount == 0) return;
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    Upload(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(Vertex)), vertices, &vboCapacity_);
    const GLenum mode = batch.primitive == Primitive::kLineList       ? GL_LINES
                        : batch.primitive == Primitive::kPointSprites ? GL_POINTS
                                                                      : GL_TRIANGLES;
    if (batch.indices && batch.indexCount > 0) {
      Upload(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.indexCount * sizeof(uint32_t)), batch.indices,
             &eboCapacity_);
      glDrawElements(mode, batch.indexCount, GL_UNSIGNED_INT, nullptr);
    } else {
      glDrawArrays(mode, 0, vertexCount);
    }
  }

  void ReleaseRaster(Raster& raster) override {
    if (&raster == onWindow_.depth) LeaveWindow(false);
    if (&raster == onWindow_.color) onWindow_ = {};
    for (const Raster** r : {&lastShown_, &refused_, &depthOf_.color, &depthOf_.depth})
      if (*r == &raster) *r = nullptr;
    if (!Valid(raster)) return;
    const GLuint name = raster.deviceHandle;
    for (auto it = fbos_.begin(); it != fbos_.end();) {
      const bool uses = raster.type == RasterType::kZBuffer ? it->first.second == name : it->first.first == name;
      if (uses) {
        glDeleteFramebuffers(1, &it->second);
        it = fbos_.erase(it);
      } else {
        ++it;
      }
    }
    if (raster.type == RasterType::kZBuffer) {
      glDeleteRenderbuffers(1, &name);
    } else {
      glDeleteTextures(1, &name);
      translucent_.erase(name);
    }
    raster.deviceHandle = 0;
  }

  std::vector<uint8_t> ReadRaster(const Raster& raster) override {
    if (!IsCameraTarget(raster)) return raster.pixels;
    if (!program_ || !Valid(raster)) return {};
    const size_t row = static_cast<size_t>(raster.width) * 4;
    std::vector<uint8_t> bottomUp(row * raster.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (&raster == onWindow_.color) {
      GLint reading = 0;
      glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glReadPixels(0, 0, raster.width, raster.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
      glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(reading));
    } else {
      glBindTexture(GL_TEXTURE_2D, raster.deviceHandle);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    }
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < raster.height; ++y)
      std::copy_n(&bottomUp[(raster.height - 1 - y) * row], row, &topDown[y * row]);
    return topDown;
  }

 private:
  bool Valid(const Raster& r) const { return r.deviceHandle && r.deviceGeneration == generation_; }

  // Writes a draw's data into the bound buffer, into its storage when it fits: a fresh storage
  // for every draw costs the driver a new allocation, and large ones fresh pages each frame.
  static void Upload(GLenum target, GLsizeiptr size, const void* data, GLsizeiptr* capacity) {
    if (size > *capacity) {
      glBufferData(target, size, data, GL_STREAM_DRAW);
      *capacity = size;
    } else {
      glBufferSubData(target, 0, size, data);
    }
  }

  // Uniforms of the program in use.
  GLint Uniform(const char* name) {
    auto& locations = uniforms_[variant_];
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    const GLint location = glGetUniformLocation(program_, name);
    locations.emplace(name, location);
    return location;
  }

  // Makes the program of these features current, building it at its first use; false when it
  // does not build.
  bool UseVariant(int variant) {
    if (!programs_[variant]) {
      const GLuint program = BuildFixedFunctionProgram(variant);
      if (!program) return false;
      programs_[variant] = program;
      glUseProgram(program);
      glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
      glUniform1i(glGetUniformLocation(program, "uEnvTexture"), 1);
      glUniform1i(glGetUniformLocation(program, "uBumpTexture"), 2);
    }
    variant_ = variant;
    program_ = programs_[variant];
    glUseProgram(program_);
    return true;
  }

  void DeletePrograms() {
    for (int variant = 0; variant < kProgramVariants; ++variant) {
      if (programs_[variant]) glDeleteProgram(programs_[variant]);
      programs_[variant] = 0;
      uniforms_[variant].clear();
    }
    program_ = 0;
    variant_ = 0;
    if (stretchProgram_) {
      glDeleteProgram(stretchProgram_);
      glDeleteSamplers(1, &stretchSampler_);
    }
    stretchProgram_ = stretchSampler_ = 0;
  }

  // Lays the picture in its texture over the whole of the frame buffer draw, filtered: the same
  // pixels as the driver's filtered copy, which a software rasteriser draws through a more general
  // program at about half as much again. False when the program does not build.
  bool DrawStretched(const Raster& from, const Raster& to, GLuint draw) {
    if (!stretchProgram_) {
      stretchProgram_ = BuildStretchProgram();
      if (!stretchProgram_) return false;
      // Clamped as the copy is, whatever the texture's own wrapping.
      glGenSamplers(1, &stretchSampler_);
      glSamplerParameteri(stretchSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glSamplerParameteri(stretchSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glSamplerParameteri(stretchSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glSamplerParameteri(stretchSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, draw);
    glViewport(0, 0, to.width, to.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(stretchProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, from.deviceHandle);
    glBindSampler(0, stretchSampler_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindSampler(0, 0);
    glUseProgram(program_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
  }

  // Makes the GL object of a raster when it has none under this start.
  void Realise(Raster& r) {
    if (Valid(r)) {
      if (r.type == RasterType::kTexture && r.dirty) Upload(r);
      return;
    }
    GLuint name = 0;
    if (r.type == RasterType::kZBuffer) {
      glGenRenderbuffers(1, &name);
      glBindRenderbuffer(GL_RENDERBUFFER, name);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, r.width, r.height);
    } else {
      glGenTextures(1, &name);
      glBindTexture(GL_TEXTURE_2D, name);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r.width, r.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    r.deviceHandle = name;
    r.deviceGeneration = generation_;
    if (r.type == RasterType::kTexture || r.type == RasterType::kNormal) Upload(r);
  }

  void Upload(Raster& r) {
    glBindTexture(GL_TEXTURE_2D, r.deviceHandle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (r.pixels.size() == static_cast<size_t>(r.width) * r.height * 4)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, r.pixels.data());
    translucent_[r.deviceHandle] = HasTranslucentTexel(r);
    r.dirty = false;
  }

  static bool HasTranslucentTexel(const Raster& r) {
    for (size_t i = 3; i < r.pixels.size(); i += 4)
      if (r.pixels[i] != 255) return true;
    return false;
  }

  GLuint FramebufferFor(GLuint color, GLuint depth) {
    auto key = std::make_pair(color, depth);
    if (auto it = fbos_.find(key); it != fbos_.end()) return it->second;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    fbos_.emplace(key, fbo);
    return fbo;
  }

  // The window's pixels are laid out as a camera raster's and its depth's, so that drawing into
  // the one or the other makes the same picture.
  bool WindowHoldsCameraPixels() {
    if (windowFormat_ == WindowFormat::kUnknown) {
      while (glGetError() != GL_NO_ERROR) {
      }
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      GLint drawBuffer = GL_BACK;
      glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
      const GLenum colour = drawBuffer == GL_FRONT ? GL_FRONT_LEFT : GL_BACK_LEFT;
      auto get = [](GLenum attachment, GLenum what) {
        GLint value = -1;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, what, &value);
        return value;
      };
      GLint sampleBuffers = -1;
      glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
      bool same = sampleBuffers == 0 && get(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) == 24 &&
                  get(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) == 8 &&
                  get(colour, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE) == GL_UNSIGNED_NORMALIZED &&
                  (get(colour, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING) == GL_LINEAR ||
                   !glIsEnabled(GL_FRAMEBUFFER_SRGB));  // sRGB pixels are written as they come
      for (GLenum channel : {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                             GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE})
        same = same && get(colour, channel) == 8;
      windowFormat_ = same && glGetError() == GL_NO_ERROR ? WindowFormat::kCamera : WindowFormat::kOther;
    }
    return windowFormat_ == WindowFormat::kCamera;
  }

  bool FitsWindow(const Raster& color) {
    if (color.type != RasterType::kCamera) return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w == color.width && h == color.height && WindowHoldsCameraPixels();
  }

  // The shown picture and its depth, just copied into the window, are drawn there from now on.
  void EnterWindow(const Raster& color, const Raster* depth) {
    if (depth && Valid(*depth)) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, FramebufferFor(color.deviceHandle, depth->deviceHandle));
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, color.width, color.height, 0, 0, color.width, color.height,
                        GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    }
    onWindow_ = {&color, depth && Valid(*depth) ? depth : nullptr};
  }

  // The picture in the window goes back into its raster; refuse keeps it out of the window for
  // good, for a picture that is used in a way the window cannot serve.
  void LeaveWindow(bool refuse) {
    const WindowPicture left = onWindow_;
    onWindow_ = {};
    if (refuse) refused_ = left.color;
    if (!left.color || !Valid(*left.color)) return;
    const bool depth = left.depth && Valid(*left.depth);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER,
                      FramebufferFor(left.color->deviceHandle, depth ? left.depth->deviceHandle : 0));
    const int w = left.color->width, h = left.color->height;
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h,
                      GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0), GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  bool BindTarget(const CameraView& camera) {
    Raster* color = camera.frameBuffer;
    if (!color || !IsCameraTarget(*color)) return false;
    Raster* depth = camera.zBuffer;
    if (depth && (depth->type != RasterType::kZBuffer || depth->width < color->width ||
                  depth->height < color->height))
      return false;
    Realise(*color);
    if (depth) Realise(*depth);
    if (depth && color->type == RasterType::kCamera) depthOf_ = {color, depth};
    if (onWindow_.color && (color == onWindow_.color || (depth && depth == onWindow_.depth))) {
      const bool fits = FitsWindow(*color);
      if (fits && color == onWindow_.color && (!depth || depth == onWindow_.depth)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, color->width, color->height);
        hasDepth_ = depth != nullptr;
        return true;
      }
      // Another depth with the picture, or the picture's depth with another picture.
      LeaveWindow(fits);
    }
    const GLuint fbo = FramebufferFor(color->deviceHandle, depth ? depth->deviceHandle : 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    glViewport(0, 0, color->width, color->height);
    hasDepth_ = depth != nullptr;
    return true;
  }

  void ApplyStates(const DrawBatch& batch) {
    const auto& v = states_.value;
    if (v[kRenderStateZTestEnable] && hasDepth_) {
      glEnable(GL_DEPTH_TEST);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(v[kRenderStateZWriteEnable] ? GL_TRUE : GL_FALSE);
    bool translucentTexture = false;
    if (batch.texture && batch.texture->type == RasterType::kTexture) {
      auto it = translucent_.find(batch.texture->deviceHandle);
      translucentTexture = it != translucent_.end() && it->second;
    }
    // Blending follows vertex alpha, or what is drawn needs it (a see-through material or texture).
    const bool blend = v[kRenderStateVertexAlphaEnable] || batch.materialColor.alpha != 255 || translucentTexture;
    if (blend) {
      glEnable(GL_BLEND);
      // The frame buffer's alpha only gathers coverage, so that an opaque picture stays opaque.
      glBlendFuncSeparate(BlendFactor(v[kRenderStateSrcBlend]), BlendFactor(v[kRenderStateDestBlend]), GL_ONE,
                          GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
    switch (v[kRenderStateCullMode]) {
      case kCullBack: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
      case kCullFront: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
      default: glDisable(GL_CULL_FACE); break;
    }
  }

  // Every fragment of the batch comes out with an alpha of one: its material, its texture and,
  // where they count, its vertices' colours are all opaque.
  bool Opaque(const DrawBatch& batch) const {
    if (batch.materialColor.alpha != 255) return false;
    if (batch.texture) {
      if (batch.texture->type != RasterType::kTexture) return false;
      auto it = translucent_.find(batch.texture->deviceHandle);
      if (it == translucent_.end() || it->second) return false;
    }
    // Point sprites take their vertices' alpha whether lit or not; the rest only when prelit.
    if (!batch.prelit && batch.primitive != Primitive::kPointSprites) return true;
    for (int i = 0; i < batch.vertexCount; ++i)
      if (batch.vertices[i].color.alpha != 255) return false;
    return true;
  }

  // The program for what the batch needs and its uniforms; false when that program does not build.
  bool SetUniforms(const DrawBatch& batch) {
    const bool fog = states_.value[kRenderStateFogEnable] && !batch.screenSpace;
    const uint32_t alphaRef = states_.value[kRenderStateAlphaTestRef];
    // A fragment program that may discard costs a software rasteriser its early depth test and
    // its fast paths; an opaque draw never falls below a low reference.
    const bool alphaTest = alphaRef != 0 && (alphaRef > kAlphaRefOpaqueDrawsPass || !Opaque(batch));
    const Raster* texture = batch.texture && batch.texture->type != RasterType::kZBuffer ? batch.texture : nullptr;
    const Raster* env = batch.envMap && batch.envMap->type == RasterType::kTexture ? batch.envMap : nullptr;
    const bool pointSprites = batch.primitive == Primitive::kPointSprites;
    const Raster* bump = batch.bumpMap && batch.bumpMap->type == RasterType::kTexture && !pointSprites &&
                                 !batch.screenSpace && batch.bumpCoefficient != 0
                             ? batch.bumpMap
                             : nullptr;
    if (!UseVariant((alphaTest ? kAlphaTestFeature : 0) | (fog ? kFogFeature : 0) | (texture ? kTexturedFeature : 0) |
                    (env ? kEnvMappedFeature : 0) | (pointSprites ? kPointSpritesFeature : 0) |
                    (bump ? kBumpMappedFeature : 0)))
      return false;
    glUniformMatrix4fv(Uniform("uWorld"), 1, GL_FALSE, batch.world.m);
    glUniformMatrix4fv(Uniform("uView"), 1, GL_FALSE, camera_.view.m);
    glUniformMatrix4fv(Uniform("uProj"), 1, GL_FALSE, camera_.projection.m);
    glUniform1i(Uniform("uScreen"), batch.screenSpace);
    glUniform2f(Uniform("uScreenSize"), static_cast<float>(camera_.frameBuffer->width),
                static_cast<float>(camera_.frameBuffer->height));
    const Rgba& m = batch.materialColor;
    glUniform4f(Uniform("uMaterial"), m.red / 255.0f, m.green / 255.0f, m.blue / 255.0f, m.alpha / 255.0f);
    glUniform1i(Uniform("uPrelit"), batch.prelit);
    glUniform1i(Uniform("uLit"), batch.lit);
    glUniform1f(Uniform("uAmbientCoef"), batch.ambient);
    glUniform1f(Uniform("uDiffuseCoef"), batch.diffuse);
    const int lights = batch.lights ? std::min(batch.lightCount, kMaxLights) : 0;
    glUniform1i(Uniform("uLightCount"), lights);
    if (lights > 0) {
      GLint types[kMaxLights];
      float colors[kMaxLights * 3], dirs[kMaxLights * 3], positions[kMaxLights * 3], radii[kMaxLights];
      for (int i = 0; i < lights; ++i) {
        const LightInfo& l = batch.lights[i];
        types[i] = static_cast<GLint>(l.type);
        for (int k = 0; k < 3; ++k) {
          colors[i * 3 + k] = l.color[k];
          dirs[i * 3 + k] = l.direction[k];
          positions[i * 3 + k] = l.position[k];
        }
        radii[i] = l.radius;
      }
      glUniform1iv(Uniform("uLightType"), lights, types);
      glUniform3fv(Uniform("uLightColor"), lights, colors);
      glUniform3fv(Uniform("uLightDir"), lights, dirs);
      glUniform3fv(Uniform("uLightPos"), lights, positions);
      glUniform1fv(Uniform("uLightRadius"), lights, radii);
    }
    bool flipV = false;
    if (texture) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, texture->deviceHandle);
      // What a camera drew into a texture lies bottom up in GL.
      flipV = IsCameraTarget(*texture);
    }
    if (env) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, env->deviceHandle);
      glActiveTexture(GL_TEXTURE0);
      glUniform1f(Uniform("uEnvCoef"), batch.envCoefficient);
    }
    if (bump) {
      glActiveTexture(GL_TEXTURE2);
      glBindTexture(GL_TEXTURE_2D, bump->deviceHandle);
      glActiveTexture(GL_TEXTURE0);
      glUniform1f(Uniform("uBumpCoef"), batch.bumpCoefficient);
      glUniform3f(Uniform("uBumpLight"), batch.bumpLight[0], batch.bumpLight[1], batch.bumpLight[2]);
    }
    glUniform1i(Uniform("uFlipV"), flipV);
    if (alphaTest) glUniform1f(Uniform("uAlphaRef"), states_.value[kRenderStateAlphaTestRef] / 255.0f);
    if (fog) {
      glUniform2f(Uniform("uFogRange"), camera_.fogDistance, camera_.farClip);
      const Rgba fc = states_.FogColor();
      glUniform3f(Uniform("uFogColor"), fc.red / 255.0f, fc.green / 255.0f, fc.blue / 255.0f);
    }
    return true;
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool ownsWindow_ = false;
  uint32_t generation_ = 0;
  // The programs by the features of their fragments, built at first use.
  GLuint programs_[kProgramVariants] = {};
  std::map<std::string, GLint, std::less<>> uniforms_[kProgramVariants];
  int variant_ = 0;
  GLuint program_ = 0;  // the program in use
  GLuint stretchProgram_ = 0, stretchSampler_ = 0;  // built at the first stretch
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
  GLsizeiptr vboCapacity_ = 0, eboCapacity_ = 0;  // bytes of the buffers' storage
  std::vector<Vertex> pointsInView_;  // a point batch's points in view, when some are not
  std::map<std::pair<GLuint, GLuint>, GLuint> fbos_;
  std::map<GLuint, bool> translucent_;
  // The picture shown frame after frame is drawn straight into the window's back buffer, with
  // the window's depth standing for its depth raster: copied from its own texture at each show,
  // it would cost a software rasteriser a second pass over every pixel and a scene of its own.
  struct WindowPicture {
    const Raster* color = nullptr;
    const Raster* depth = nullptr;
  };
  WindowPicture onWindow_;
  WindowPicture depthOf_;  // the depth a camera picture was last drawn with
  const Raster* lastShown_ = nullptr;
  const Raster* refused_ = nullptr;  // used where the window cannot stand for it
  enum class WindowFormat { kUnknown, kCamera, kOther } windowFormat_ = WindowFormat::kUnknown;
  RenderStates states_;
  CameraView camera_;
  bool inUpdate_ = false;
  bool hasDepth_ = false;
};

}  // namespace

std::unique_ptr<Device> CreateGlDevice() {
  // A software GL driver allocates each frame's bins while drawing and frees them once the frame
  // is shown. By default the allocator hands the freed top of the heap back to the kernel each
  // time, and the next frame faults every page in again: thousands of faults a frame with a busy
  // particle system. Keeping up to this much freed memory in the process avoids that.
  mallopt(M_TRIM_THRESHOLD, kHeapKeptOnFree);
  return std::make_unique<GlDevice>();
}

}  // namespace gfx::gl
