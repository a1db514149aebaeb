#pragma once
// The demo's generated files (its track, pod, sounds and cut-scenes), which the build writes once
// with the demodata tool (tests/game/CMakeLists.txt): each test is a process of its own, and
// writing them again in each took a large part of a short test's processor time.
#include <filesystem>
#include <system_error>

namespace gametest {

// The generated files copied into the folder, over what is there.
inline bool CopyDemoGenerated(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::copy(SV_DEMO_GENERATED, folder,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        error);
  return !error;
}

}  // namespace gametest
