#pragma once
#include <filesystem>
#include <string_view>

namespace os {

// The folders of the player's own files, after the XDG base directory rules: what the program
// keeps (saves, best times) under $XDG_DATA_HOME, the player's settings under $XDG_CONFIG_HOME,
// each in a folder named after the program. A variable that is unset, empty or not an absolute
// path counts as unset: ~/.local/share and ~/.config, below HOME when it is absolute, else below
// the account's own folder. Neither folder is made here.
std::filesystem::path PlayerDataFolder(std::string_view program);
std::filesystem::path PlayerConfigFolder(std::string_view program);

// Makes the folder and each missing one above it, readable by the player alone (0700), as the
// player's files are nobody else's business. False when it is not a folder in the end.
bool MakePrivateFolders(const std::filesystem::path& folder);

// The folder that holds the running program's executable; empty when it cannot be found.
std::filesystem::path ProgramFolder();

}  // namespace os
