#pragma once
#include <filesystem>
#include <string>

namespace demodata {

// Writes the bytes as the whole file; false when it cannot be written.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace demodata
