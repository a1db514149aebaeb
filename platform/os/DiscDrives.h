#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// The roots of mounted game discs (iso9660 and udf file systems), each ending in '/', in the
// order the system lists its mounts.
std::vector<std::string> DiscRoots();

// The disc roots named by a mount table in the layout of /proc/self/mounts.
std::vector<std::string> ParseDiscRoots(std::string_view mounts);

// Tests replace the machine's discs with a list of their own; nullopt gives the real ones.
void SetDiscRoots(std::optional<std::vector<std::string>> roots);

}  // namespace os
