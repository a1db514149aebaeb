#include "os/Window.h"

#include <SDL.h>

#include <string>

#include "os/DebugLogSink.h"
#include "os/Path.h"

namespace os {
namespace {
SDL_Window* Sdl(void* window) { return static_cast<SDL_Window*>(window); }
}  // namespace

std::unique_ptr<Window> Window::Create(std::string_view title, int clientWidth, int clientHeight) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    EmitDebugLog(std::string("os::Window: no display: ") + SDL_GetError());
    return nullptr;
  }
  const std::string utf8 = Cp1252ToUtf8(title);
  auto* window = Sdl(CreateGlWindow(utf8.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, clientWidth,
                                    clientHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN));
  if (!window) {
    EmitDebugLog(std::string("os::Window: cannot create the window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::unique_ptr<Window>(new Window(window));
}

Window::~Window() {
  SDL_DestroyWindow(Sdl(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::SetPopup(bool popup) { SDL_SetWindowBordered(Sdl(window_), popup ? SDL_FALSE : SDL_TRUE); }

void Window::MoveAndResize(int x, int y, int clientWidth, int clientHeight) {
  SDL_SetWindowSize(Sdl(window_), clientWidth, clientHeight);
  SDL_SetWindowPosition(Sdl(window_), x, y);
}

void Window::GetClientSize(int* width, int* height) const { SDL_GetWindowSize(Sdl(window_), width, height); }

void Window::Show() { SDL_ShowWindow(Sdl(window_)); }

void* CreateGlWindow(const char* title, int x, int y, int width, int height, uint32_t flags) {
  // SDL reads back these attributes from the current context, not from what was set: they are
  // put back to SDL's own defaults, which nothing else in the process changes.
  struct Size {
    SDL_GLattr attribute;
    int wanted, byDefault;
  };
  constexpr Size kSizes[] = {{SDL_GL_RED_SIZE, 8, 3},    {SDL_GL_GREEN_SIZE, 8, 3}, {SDL_GL_BLUE_SIZE, 8, 2},
                             {SDL_GL_ALPHA_SIZE, 8, 0},  {SDL_GL_DEPTH_SIZE, 24, 16}, {SDL_GL_STENCIL_SIZE, 8, 0}};
  for (const Size& size : kSizes) SDL_GL_SetAttribute(size.attribute, size.wanted);
  SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags);
  for (const Size& size : kSizes) SDL_GL_SetAttribute(size.attribute, size.byDefault);
  return window;
}

void ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace os
