#pragma once
// The demo game as the build packs it beside the program, copied into a folder of a test or a
// benchmark; the race cases repack it to start straight in its race.
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "bfzpack/BfzWriter.h"

namespace gametest {

inline void CopyDemoGame(const std::filesystem::path& game, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "BIGFILES");
  for (const char* file : {"BIGFILES/DATA.BFZ", "BIGFILES/LOC.BFZ", "config.ini"})
    std::filesystem::copy_file(game / file, dir / file, std::filesystem::copy_options::overwrite_existing);
}

// What edit changes in a staged copy of the demo's data before it is packed.
using StageEdit = std::function<void(const std::filesystem::path&)>;

// The stage folder's data packed into dir's BIGFILES/DATA.BFZ, with Game.ini replaced by gameIni
// and what edit changes in the staged copy.
inline bool PackStage(const std::filesystem::path& stage, const std::filesystem::path& dir, const std::string& gameIni,
                      const StageEdit& edit = {}) {
  const std::filesystem::path folder = dir / "stage";
  std::filesystem::copy(stage, folder, std::filesystem::copy_options::recursive);
  std::ofstream(folder / "Game.ini", std::ios::binary) << gameIni;
  if (edit) edit(folder);
  bfz::BfzWriter data;
  bfz::AddFolder(data, folder);
  std::filesystem::create_directories(dir / "BIGFILES");
  const bool written = data.Write(dir / "BIGFILES/DATA.BFZ");
  std::filesystem::remove_all(folder);
  return written;
}

// The demo game started straight in its race without its clips, its debug display on or off: the
// data of the stage folder packed again with those switches of Game.ini changed, and with what
// edit changes in the staged folder.
inline bool CopyDemoRace(const std::filesystem::path& game, const std::filesystem::path& stage,
                         const std::filesystem::path& dir, bool displayInfo, const StageEdit& edit = {}) {
  CopyDemoGame(game, dir);
  std::ifstream in(stage / "Game.ini");
  std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ini = std::regex_replace(ini, std::regex("StartInterface 1"), "StartInterface 0");
  ini = std::regex_replace(ini, std::regex("DisplayInfo 0"), displayInfo ? "DisplayInfo 1" : "DisplayInfo 0");
  ini = std::regex_replace(ini, std::regex("NoVideo 0"), "NoVideo 1");
  return PackStage(stage, dir, ini, edit);
}

}  // namespace gametest
