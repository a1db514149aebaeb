#pragma once
#include <filesystem>
#include <string>

#include "gfx/Vector.h"

namespace gfx {
class Clump;
class Material;
}  // namespace gfx

namespace demodata {

// Adds a box atomic named name, from min to max in pre-lit colour, on the clump's own frame.
void AddBox(gfx::Clump& clump, gfx::Material* material, const char* name, gfx::V3d min, gfx::V3d max,
            gfx::Rgba colour);

// Writes the bytes as the whole file; false when it cannot be written.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace demodata
