#include "os/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "os/Path.h"

namespace os {
namespace {
std::mutex gHandlerMutex;
MessageBoxHandler gHandler;

Uint32 Flags(MessageBoxKind kind) {
  switch (kind) {
    case MessageBoxKind::Warning: return SDL_MESSAGEBOX_WARNING;
    case MessageBoxKind::Error: return SDL_MESSAGEBOX_ERROR;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

// On X11 a box of its own comes up wherever the window manager puts a new window, which may be
// under a full-screen game (the copy already running, most of all). It is shown for a pixel-sized
// owner instead, kept above the other windows and brought forward first: the box, modal to it, goes
// with it. The owner sits where the box is centred on it, so that the box hides it.
class BoxOwner {
 public:
  BoxOwner() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    video_ = true;
    SDL_Rect screen{};
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0 || SDL_GetDisplayBounds(0, &screen) != 0) return;
    window_ = SDL_CreateWindow("", screen.x + screen.w / 2, screen.y + screen.h / 3, 1, 1,
                               SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
    if (window_) SDL_RaiseWindow(window_);
  }
  ~BoxOwner() {
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  BoxOwner(const BoxOwner&) = delete;
  BoxOwner& operator=(const BoxOwner&) = delete;
  SDL_Window* Window() const { return window_; }

 private:
  bool video_ = false;
  SDL_Window* window_ = nullptr;
};
}  // namespace

void ShowMessageBox(std::string_view caption, std::string_view text, MessageBoxKind kind) {
  MessageBoxHandler handler;
  {
    std::lock_guard lock(gHandlerMutex);
    handler = gHandler;
  }
  if (handler) {
    handler(caption, text);
    return;
  }
  const std::string title = Cp1252ToUtf8(caption);
  const std::string message = Cp1252ToUtf8(text);
  const BoxOwner owner;
  if (SDL_ShowSimpleMessageBox(Flags(kind), title.c_str(), message.c_str(), owner.Window()) != 0)
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard lock(gHandlerMutex);
  std::swap(gHandler, handler);
  return handler;
}

}  // namespace os
