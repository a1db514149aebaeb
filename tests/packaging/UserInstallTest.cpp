// A player's own install, into ~/.local: its share/ is also the player's data home, where the
// game keeps the player's files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;

// Every file and folder below a folder, with its size and time, one a line.
std::string Listing(const fs::path& folder) {
  std::string listing;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    listing += fs::relative(entry.path(), folder).string();
    if (entry.is_regular_file())
      listing += " " + std::to_string(entry.file_size()) + " " +
                 std::to_string(entry.last_write_time().time_since_epoch().count());
    listing += "\n";
  }
  return listing;
}

bool Within(const fs::path& inner, const fs::path& outer) {
  const fs::path a = inner.lexically_normal(), b = outer.lexically_normal();
  return std::mismatch(b.begin(), b.end(), a.begin(), a.end()).first == b.end();
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A new player, who has set no XDG folder, installs the game into ~/.local and plays: the
// player's files land in the player's data home, never in the data folder, which stays as the
// install left it and can be removed or replaced without taking a save with it.
TEST(UserInstall, KeepsThePlayersFilesOutOfTheGamesData) {
  testsupport::TempDir home;
  const fs::path prefix = home.Path() / ".local";
  const fs::path log = home.Path() / "log";
  ASSERT_EQ(std::system(("'" SV_CMAKE "' --install '" SV_BUILD_DIR "' --prefix '" + prefix.string() + "' >'" +
                         log.string() + "' 2>&1")
                            .c_str()),
            0)
      << Read(log);
  const fs::path data = prefix / SV_INSTALL_GAMEDATADIR;
  ASSERT_TRUE(fs::is_regular_file(data / "BIGFILES/DATA.BFZ")) << Read(log);
  const std::string installed = Listing(data);

  // The single-copy lock of a private runtime folder, so that no other run on the machine counts.
  const fs::path runtime = home.Path() / "run";
  fs::create_directory(runtime);
  chmod(runtime.c_str(), 0700);
  const std::string play = "cd '" + home.Path().string() + "' && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME='" +
                           home.Path().string() + "' XDG_RUNTIME_DIR='" + runtime.string() +
                           "' SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 '" +
                           (prefix / SV_INSTALL_GAMESDIR / "skyvolta3").string() + "' --demo-race 1 >'" +
                           log.string() + "' 2>&1";
  ASSERT_EQ(std::system(play.c_str()), 0) << Read(log);

  const fs::path player = prefix / "share/skyvolta3";
  EXPECT_TRUE(fs::is_directory(player / "SAVE")) << Read(log);
  EXPECT_FALSE(Within(player, data)) << player << " lies in " << data;
  EXPECT_FALSE(Within(data, player)) << data << " lies in " << player;
  EXPECT_EQ(Listing(data), installed);
}

}  // namespace
