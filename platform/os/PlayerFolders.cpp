#include "os/PlayerFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace os {
namespace {

std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // A session without HOME (a service, a bare su) still has the account's own folder.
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

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

}  // namespace os
