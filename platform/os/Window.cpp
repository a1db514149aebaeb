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
  SDL_Window* window = SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, clientWidth,
                                        clientHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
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

void ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace os
