/*
 * Maps the mouse position from window pixels to the menu layout, using VirtualScreen for the
 * scaling.
 */
#include "frontend/MenuPointer.h"

#include "core/AppState.h"
#include "input/InputEvents.h"
#include "os/Window.h"
#include "render/VirtualScreen.h"

TMenuPoint MenuPointFromWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
  const gfx::V2d fromTop = VirtualScreen(static_cast<float>(width), static_cast<float>(height))
                               .WindowToScreen(static_cast<float>(x), static_cast<float>(y));
  // VirtualScreen measures from the top and the menus from the bottom: in a 480-high layout, 100
  // from the top becomes 380.
  return {fromTop.x, VirtualScreen::kHeight - fromTop.y};
}

bool MenuPointer(TMenuPoint* point) {
  if (!gHWnd) return false;
  int width = 0, height = 0;
  gHWnd->GetClientSize(&width, &height);
  const input::MouseState& mouse = input::CurrentMouse();
  *point = MenuPointFromWindow(mouse.x, mouse.y, width, height);
  return true;
}
