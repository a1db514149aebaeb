#include "os/PlayerFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace os {
namespace {

std::filesystem::path HomeFolder() {
  // A relative HOME would put the player's files below whatever folder the program runs in (its
  // data folder): only an absolute one is taken. A session without HOME (a service, a bare su)
  // still has the account's own folder.
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  if (const passwd* account = getpwuid(getuid()); account && account->pw_dir) return account->pw_dir;
  return "/";
}

std::filesystem::path BaseFolder(const char* variable, const char* fallbackBelowHome) {
  const char* value = std::getenv(variable);
  if (value && *value == '/') return value;
  return HomeFolder() / fallbackBelowHome;
}

}  // namespace

std::filesystem::path PlayerDataFolder(std::string_view program) {
  return BaseFolder("XDG_DATA_HOME", ".local/share") / program;
}

std::filesystem::path PlayerConfigFolder(std::string_view program) {
  return BaseFolder("XDG_CONFIG_HOME", ".config") / program;
}

bool MakePrivateFolders(const std::filesystem::path& folder) {
  std::filesystem::path made;
  for (const std::filesystem::path& part : folder) {
    made /= part;
    // An existing folder keeps the mode it has: only the ones made here are the program's to set.
    if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  std::error_code error;
  return std::filesystem::is_directory(folder, error);
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

}  // namespace os
