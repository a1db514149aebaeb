#include "os/MessageBox.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/XServer.h"

namespace {

TEST(MessageBox, GoesToStandardErrorWithoutADisplay) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  ::testing::internal::CaptureStderr();
  os::ShowMessageBox("Sc\xE9nario", "No disc", os::MessageBoxKind::Error);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Sc\xC3\xA9nario: No disc\n");
}

TEST(MessageBox, AHandlerTakesTheBoxes) {
  std::string seen;
  auto previous = os::SetMessageBoxHandler([&](std::string_view c, std::string_view t) {
    seen = std::string(c) + "/" + std::string(t);
  });
  os::ShowMessageBox("Caption", "Text", os::MessageBoxKind::Warning);
  EXPECT_EQ(seen, "Caption/Text");
  os::SetMessageBoxHandler(std::move(previous));
}

// The top-level window of that title on the server, or None.
Window Titled(Display* display, const std::string& title) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = None;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return None;
  for (unsigned i = 0; i < count && found == None; ++i) {
    XTextProperty name{};
    if (XGetWMName(display, children[i], &name) && name.value) {
      if (std::string(reinterpret_cast<char*>(name.value), name.nitems) == title) found = children[i];
      XFree(name.value);
    }
  }
  if (children) XFree(children);
  return found;
}

std::vector<std::string> States(Display* display, Window window) {
  std::vector<std::string> names;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type,
                         &format, &count, &left, &data) != Success)
    return names;
  for (unsigned long i = 0; i < count; ++i) {
    char* name = XGetAtomName(display, reinterpret_cast<Atom*>(data)[i]);
    names.emplace_back(name);
    XFree(name);
  }
  if (data) XFree(data);
  return names;
}

// Closes the box as the window manager's close button does.
void Close(Display* display, Window box) {
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = box;
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  XSendEvent(display, box, False, NoEventMask, &close);
  XFlush(display);
}

// The box of a second copy must not open under the full-screen copy already running: it comes up
// modal to an owner that the window manager keeps above every other window.
TEST(MessageBox, OnADesktopItIsModalToAnOwnerKeptAboveEveryWindow) {
  XInitThreads();  // the box's thread and this one talk to the server side by side
  const testsupport::XServer x(800, 600, false);
  if (!x.Running()) GTEST_SKIP() << testsupport::XServer::kMissing;
  setenv("DISPLAY", x.Display().c_str(), 1);
  setenv("XAUTHORITY", x.Authority().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  auto closed = std::make_shared<std::promise<void>>();
  std::future<void> shown = closed->get_future();
  // A box that never comes up would hold its thread for good: it is let go, and the test fails.
  std::thread([closed] {
    os::ShowMessageBox("Already running", "Another copy runs", os::MessageBoxKind::Error);
    closed->set_value();
  }).detach();

  Display* display = XOpenDisplay(x.Display().c_str());
  ASSERT_NE(display, nullptr);
  Window box = None;
  for (int i = 0; i < 400 && box == None; ++i) {
    box = Titled(display, "Already running");
    if (box == None) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_NE(box, None) << "no box came up";
  Window owner = None;
  const bool owned = XGetTransientForHint(display, box, &owner) && owner != None;
  const std::vector<std::string> boxStates = States(display, box);
  const std::vector<std::string> ownerStates = owned ? States(display, owner) : std::vector<std::string>{};
  Close(display, box);
  XCloseDisplay(display);
  EXPECT_EQ(shown.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the box did not close";
  ASSERT_TRUE(owned) << "the box has no owner";
  EXPECT_NE(std::find(boxStates.begin(), boxStates.end(), "_NET_WM_STATE_MODAL"), boxStates.end());
  EXPECT_NE(std::find(ownerStates.begin(), ownerStates.end(), "_NET_WM_STATE_ABOVE"), ownerStates.end());
}

}  // namespace
