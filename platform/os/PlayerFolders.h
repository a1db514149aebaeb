#pragma once
#include <filesystem>
#include <string_view>

namespace os {

// The folders of the player's own files, after the XDG base directory rules: what the program
// keeps (saves, best times) under $XDG_DATA_HOME, the player's settings under $XDG_CONFIG_HOME,
// each in a folder named after the program. A variable that is unset, empty or not an absolute
// path counts as unset: ~/.local/share and ~/.config. Neither folder is made here.
std::filesystem::path PlayerDataFolder(std::string_view program);
std::filesystem::path PlayerConfigFolder(std::string_view program);

// The folder that holds the running program's executable; empty when it cannot be found.
std::filesystem::path ProgramFolder();

}  // namespace os
