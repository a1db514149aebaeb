/*
 * Shared helpers of the demo data writers: one adds a box in a single pre-lit colour to a clump,
 * the other writes a byte string out as a binary file.
 */
#include "demodata/DemoFiles.h"

#include <cstdio>

#include "gfx/Clump.h"
#include "gfx/Geometry.h"
#include "modelwriter/ModelWriter.h"

namespace demodata {

void AddBox(gfx::Clump& clump, gfx::Material* material, const char* name, gfx::V3d min, gfx::V3d max,
            gfx::Rgba colour) {
  modelwriter::MeshSpec mesh = modelwriter::BoxMesh(min, max);
  mesh.prelit.assign(mesh.vertices.size(), colour);
  gfx::Geometry* geometry = modelwriter::BuildGeometry(mesh, {material});
  modelwriter::AddAtomic(clump, clump.GetFrame(), geometry, name);
  gfx::Geometry::Destroy(geometry);
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a short write, and a failed close counts too, since buffered
  // bytes may only reach the disk then.
  return std::fclose(file) == 0 && written;
}

}  // namespace demodata
