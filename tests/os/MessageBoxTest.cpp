#include "os/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

}  // namespace
