#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace os {

// The program's main window over SDL2, made hidden and ready for the graphics kit's OpenGL
// context. Sizes are client sizes in pixels.
class Window {
 public:
  // Null, with the reason in the debug log, when no display can show a window.
  static std::unique_ptr<Window> Create(std::string_view title, int clientWidth, int clientHeight);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // What the graphics kit opens on.
  void* NativeHandle() const { return window_; }
  // A pop-up has no frame (full-screen modes); otherwise it has a caption and a system menu.
  void SetPopup(bool popup);
  void MoveAndResize(int x, int y, int clientWidth, int clientHeight);
  // Sizes the window and puts it in the middle of its display.
  void ResizeCentred(int clientWidth, int clientHeight);
  void GetClientSize(int* width, int* height) const;
  // The pixels the picture is shown on, which a high-density display may make more than the
  // client size.
  void GetDrawableSize(int* width, int* height) const;
  void Show();
  // A borderless window over the whole display, without changing the display's mode.
  void SetDesktopFullScreen(bool on);
  bool IsFullScreen() const;
  // The size and refresh rate (0 when the display does not say) of the display the window is on.
  void GetDisplaySize(int* width, int* height) const;
  int DisplayRefreshRate() const;

 private:
  explicit Window(void* window) : window_(window) {}
  void* window_;
};

void ShowCursor(bool show);

// Whether a window can be shown to someone: false, with why in `reason` (one line), when neither
// DISPLAY nor WAYLAND_DISPLAY names a display and no driver that shows nothing was asked for
// (SDL_VIDEODRIVER=offscreen or dummy, or AskForUnseenDriver). Once SDL's video is up, false as well when SDL fell back
// on such a driver by itself.
bool DisplayNamed(std::string* reason);
bool DisplayReached(std::string* reason);
// Asks for SDL's offscreen driver, for a run that nobody needs to see.
void AskForUnseenDriver();
// A driver that shows nothing (offscreen, dummy) runs the window, as asked for.
bool DrawsUnseen();

// An SDL window for OpenGL (an SDL_Window*, null when none) whose pixels are laid out as a
// camera's frame buffer and depth are: 8-bit red, green, blue and alpha, 24-bit depth and 8-bit
// stencil, so that the shown picture can be drawn straight into it. The GL attributes SDL keeps
// for the process are left as they were.
void* CreateGlWindow(const char* title, int x, int y, int width, int height, uint32_t flags);

}  // namespace os
