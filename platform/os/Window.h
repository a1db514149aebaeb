#pragma once
#include <cstdint>
#include <memory>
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
  void GetClientSize(int* width, int* height) const;
  void Show();

 private:
  explicit Window(void* window) : window_(window) {}
  void* window_;
};

void ShowCursor(bool show);

// An SDL window for OpenGL (an SDL_Window*, null when none) whose pixels are laid out as a
// camera's frame buffer and depth are: 8-bit red, green, blue and alpha, 24-bit depth and 8-bit
// stencil, so that the shown picture can be drawn straight into it. The GL attributes SDL keeps
// for the process are left as they were.
void* CreateGlWindow(const char* title, int x, int y, int width, int height, uint32_t flags);

}  // namespace os
