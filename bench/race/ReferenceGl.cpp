/*
 * Measures how fast plain OpenGL draws a synthetic load, giving a figure to hold other renderers
 * against. RunReference opens a hidden SDL window, builds one static mesh with TileWindow and one
 * texture per material, then times a loop of identical frames. The mesh and textures are uploaded
 * before the clock starts, so the timed part holds only clears, binds, draw calls and swaps. GL
 * objects need the context to be current, so they are made after it and deleted before it.
 */
#include "ReferenceGl.h"

#include "CountingDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace racebench {

namespace {

constexpr int kWidth = 640, kHeight = 480;

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
out vec2 vUv;
void main() { vUv = uv; gl_Position = vec4(position, 1.0); })";

const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 colour;
void main() { colour = texture(uTexture, vUv); })";

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// The layout is read by byte offset in RunReference's attribute pointers: position at 0, texture
// coordinates after three floats.
struct Vertex {
  float x, y, z, u, v;
};

// Layers of quads over the whole window, two triangles each, every layer nearer than the one
// before so that each passes the depth test: the pixels drawn a frame are layers x the window.
void TileWindow(long triangles, int layers, std::vector<Vertex>* vertices, std::vector<uint32_t>* indices) {
  // Rounding goes up to a full grid, so slightly more triangles than asked may come out. For 1000
  // triangles in 2 layers: 250 quads a layer, 19 columns (the root of 333.3 rounded up), 14 rows,
  // so 266 quads a layer and 1064 triangles in all. The 4:3 factor keeps the quads roughly square
  // on screen.
  const long quads = std::max(1L, triangles / 2 / layers);
  const auto columns = static_cast<long>(std::ceil(std::sqrt(double(quads) * kWidth / kHeight)));
  const long rows = (quads + columns - 1) / columns;
  for (int layer = 0; layer < layers; ++layer) {
    // Depth stays strictly between 0.9 and -0.9, inside the clip range, whatever the layer count.
    // One layer lies at 0; two lie at 0.3 and -0.3.
    const float z = 0.9f - 1.8f * float(layer + 1) / float(layers + 1);
    for (long q = 0; q < columns * rows; ++q) {
      const float x0 = -1 + 2.0f * float(q % columns) / float(columns), x1 = x0 + 2.0f / float(columns);
      const float y0 = -1 + 2.0f * float(q / columns) / float(rows), y1 = y0 + 2.0f / float(rows);
      // Taken before the four corners are appended, so the indices stay right across layers that
      // share one vertex list.
      const auto base = static_cast<uint32_t>(vertices->size());
      vertices->insert(vertices->end(), {{x0, y0, z, 0, 0}, {x1, y0, z, 1, 0}, {x1, y1, z, 1, 1}, {x0, y1, z, 0, 1}});
      indices->insert(indices->end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
}

}  // namespace

ReferenceResult RunReference(long triangles, int materials, long pixels, int frames) {
  materials = std::max(1, materials);
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {};
  // The attributes apply to windows and contexts created later, so they must be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("reference", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return {};
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    SDL_DestroyWindow(window);
    return {};
  }
  // Without this, swaps could wait for the display's refresh and the result would measure the
  // monitor.
  SDL_GL_SetSwapInterval(0);

  const GLuint program = glCreateProgram();
  const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader), fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "uTexture"), 0);

  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  // Rounds to whole layers of 307200 pixels, at least one: 614400 pixels give 2 layers, 768000
  // give 3.
  const int layers = std::max(1, static_cast<int>(std::lround(double(pixels) / (kWidth * kHeight))));
  TileWindow(triangles, layers, &vertices, &indices);
  GLuint vao = 0, buffers[2] = {};
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
  // The element buffer binding is stored in the bound vertex array, so the array has to be bound
  // first.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));

  // One 64 x 64 texture a material.
  std::vector<GLuint> textures(static_cast<size_t>(materials));
  glGenTextures(materials, textures.data());
  std::vector<uint8_t> texels(64 * 64 * 4);
  for (int m = 0; m < materials; ++m) {
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * (m + 1));
    glBindTexture(GL_TEXTURE_2D, textures[static_cast<size_t>(m)]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Only level 0 is uploaded; the default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  glEnable(GL_DEPTH_TEST);
  glViewport(0, 0, kWidth, kHeight);

  // Each material draws its own share of the indices.
  const size_t perMaterial = (indices.size() / 3 + static_cast<size_t>(materials) - 1) / static_cast<size_t>(materials) * 3;
  auto frame = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (size_t m = 0, first = 0; m < textures.size() && first < indices.size(); ++m, first += perMaterial) {
      glBindTexture(GL_TEXTURE_2D, textures[m]);
      const size_t count = std::min(perMaterial, indices.size() - first);
      glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, reinterpret_cast<void*>(first * sizeof(uint32_t)));
    }
    SDL_GL_SwapWindow(window);
  };
  // Warm-up frames keep first-use costs out of the timing, and glFinish drains their work before
  // the clock starts.
  for (int i = 0; i < 10; ++i) frame();
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ProcessCpuSeconds();
  for (int i = 0; i < frames; ++i) frame();
  // Waits for the queued drawing, so that the time covers finished frames and not just submitted
  // ones.
  glFinish();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpuSeconds = ProcessCpuSeconds() - cpuStart;

  glDeleteTextures(materials, textures.data());
  glDeleteBuffers(2, buffers);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  if (seconds <= 0) return {};
  return {frames / seconds, cpuSeconds / frames};
}

}  // namespace racebench
