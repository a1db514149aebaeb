/*
 * Wraps one SDL window and tells whether a display can show it. Window::Create starts SDL's video,
 * makes a hidden window through CreateGlWindow and hands it to a Window, whose destructor undoes
 * both. The display checks belong to two moments: DisplayNamed reads the hint and the environment
 * and needs no video, while DisplayReached and DrawsUnseen read the driver SDL chose, so they tell
 * something once video is up. AskForUnseenDriver sets a hint, so it has to come before video
 * starts.
 */
#include "os/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "os/DebugLogSink.h"
#include "os/Path.h"

namespace os {
namespace {
SDL_Window* Sdl(void* window) { return static_cast<SDL_Window*>(window); }

// Smaller than this, the menus' texts can no longer be read.
constexpr int kMinimumWidth = 320, kMinimumHeight = 240;

// Null, from a hint that is not set or video that is not up, does not count as unseen.
// DisplayReached relies on this: it appends `driver` to a string only after Unseen has ruled null
// out.
bool Unseen(const char* driver) {
  return driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

// A variable that is set but empty counts as not set.
bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}
}  // namespace

std::unique_ptr<Window> Window::Create(std::string_view title, int clientWidth, int clientHeight) {
  // SDL counts these calls, so each one that succeeds needs one SDL_QuitSubSystem.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    EmitDebugLog(std::string("os::Window: no display: ") + SDL_GetError());
    return nullptr;
  }
  // SDL wants UTF-8 ending in a zero; a string_view need not have that zero.
  const std::string utf8 = Cp1252ToUtf8(title);
  // On a scaled output the drawable has the display's pixels, not the window's points: the pictures
  // are drawn at the drawable's size, not at 1x and stretched.
  auto* window = Sdl(CreateGlWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                    clientHeight,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window) {
    EmitDebugLog(std::string("os::Window: cannot create the window: ") + SDL_GetError());
    // No Window exists yet whose destructor would balance the start above.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, kMinimumWidth, kMinimumHeight);
  return std::unique_ptr<Window>(new Window(window));
}

Window::~Window() {
  // The window goes first, while the video subsystem it belongs to is still up.
  SDL_DestroyWindow(Sdl(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::SetPopup(bool popup) { SDL_SetWindowBordered(Sdl(window_), popup ? SDL_FALSE : SDL_TRUE); }

void Window::MoveAndResize(int x, int y, int clientWidth, int clientHeight) {
  SDL_SetWindowSize(Sdl(window_), clientWidth, clientHeight);
  SDL_SetWindowPosition(Sdl(window_), x, y);
}

void Window::ResizeCentred(int clientWidth, int clientHeight) {
  // Read before the resize, which may shift the window's middle onto another display. SDL answers
  // a negative number on failure; display 0 is used then.
  const int display = std::max(SDL_GetWindowDisplayIndex(Sdl(window_)), 0);
  SDL_SetWindowSize(Sdl(window_), clientWidth, clientHeight);
  // SDL works out the centre from the window's size, so the size has to be set first: 800 x 600 on
  // a 1920 x 1080 display at the origin lands at (560, 240).
  SDL_SetWindowPosition(Sdl(window_), SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void Window::GetClientSize(int* width, int* height) const { SDL_GetWindowSize(Sdl(window_), width, height); }

void Window::GetDrawableSize(int* width, int* height) const { SDL_GL_GetDrawableSize(Sdl(window_), width, height); }

void Window::Show() { SDL_ShowWindow(Sdl(window_)); }

void Window::SetDesktopFullScreen(bool on) {
  SDL_SetWindowFullscreen(Sdl(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// SDL's desktop full-screen flag contains the SDL_WINDOW_FULLSCREEN bit, so this test finds both
// kinds of full screen.
bool Window::IsFullScreen() const { return (SDL_GetWindowFlags(Sdl(window_)) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::GetDisplaySize(int* width, int* height) const {
  SDL_DisplayMode desktop{};
  const int display = std::max(SDL_GetWindowDisplayIndex(Sdl(window_)), 0);
  // A failed query gives 0 x 0, which callers must expect before dividing by the size.
  if (SDL_GetDesktopDisplayMode(display, &desktop) != 0) desktop.w = desktop.h = 0;
  *width = desktop.w;
  *height = desktop.h;
}

int Window::DisplayRefreshRate() const {
  SDL_DisplayMode desktop{};
  const int display = std::max(SDL_GetWindowDisplayIndex(Sdl(window_)), 0);
  return SDL_GetDesktopDisplayMode(display, &desktop) == 0 ? desktop.refresh_rate : 0;
}

bool DisplayNamed(std::string* reason) {
  if (Unseen(SDL_GetHint(SDL_HINT_VIDEODRIVER)) || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return true;
  *reason = "there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  return false;
}

bool DisplayReached(std::string* reason) {
  const char* driver = SDL_GetCurrentVideoDriver();
  // An unseen driver that the hint asked for is no failure; `reason` is written only when false is
  // returned.
  if (!Unseen(driver) || Unseen(SDL_GetHint(SDL_HINT_VIDEODRIVER))) return true;
  *reason = std::string("no display could be reached (SDL fell back on its '") + driver + "' driver, which shows nothing)";
  return false;
}

void AskForUnseenDriver() { SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen"); }

bool DrawsUnseen() { return Unseen(SDL_GetCurrentVideoDriver()); }

void* CreateGlWindow(const char* title, int x, int y, int width, int height, uint32_t flags) {
  // SDL reads back these attributes from the current context, not from what was set: they are
  // put back to SDL's own defaults, which nothing else in the process changes.
  struct Size {
    SDL_GLattr attribute;
    int wanted, byDefault;
  };
  constexpr Size kSizes[] = {{SDL_GL_RED_SIZE, 8, 3},    {SDL_GL_GREEN_SIZE, 8, 3}, {SDL_GL_BLUE_SIZE, 8, 2},
                             {SDL_GL_ALPHA_SIZE, 8, 0},  {SDL_GL_DEPTH_SIZE, 24, 16}, {SDL_GL_STENCIL_SIZE, 8, 0}};
  // SDL picks the pixel format from these attributes as it makes the window, so they are set
  // before the call and put back after it, even when it returns null.
  for (const Size& size : kSizes) SDL_GL_SetAttribute(size.attribute, size.wanted);
  SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags);
  for (const Size& size : kSizes) SDL_GL_SetAttribute(size.attribute, size.byDefault);
  return window;
}

void ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace os
