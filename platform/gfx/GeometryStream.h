#pragma once
#include <vector>

namespace gfx {

class ChunkBuilder;
class Geometry;
class Material;
class Stream;
class Texture;

// Readers and writers of whole chunks (header included) of the kit's stream layout. Readers
// return null (or false) on bad data, log the reason and leave nothing allocated.

// Texture chunk: the texture comes from ReadTexture (the current dictionary or the read
// callback); a texture that cannot be found gives a null texture and success.
bool ReadTextureChunk(Stream& stream, Texture*& texture);
Material* ReadMaterial(Stream& stream);
// Material list: one reference of each entry, shared entries counted once per use.
bool ReadMaterialList(Stream& stream, std::vector<Material*>& materials);
Geometry* ReadGeometry(Stream& stream);

bool WriteTexture(ChunkBuilder& out, const Texture& texture);
bool WriteMaterial(ChunkBuilder& out, const Material& material);
bool WriteMaterialList(ChunkBuilder& out, const std::vector<Material*>& materials);
bool WriteGeometry(ChunkBuilder& out, const Geometry& geometry);

}  // namespace gfx
