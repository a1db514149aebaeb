// What an effect script gives its keyframes, taken from arbitrary bytes: keys of every channel
// with any duration, colour, alpha, scroll and loop, appended and then stepped over a clump of
// two atomics for frames of any count, as a running effect does.
#include <cstring>

#include "FuzzTarget.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/Material.h"
#include "modelwriter/ModelWriter.h"
#include "sfx/TSFXKey.h"
#include "sfx/TSFXKeyChannels.h"

namespace {

// Sixteen bytes an operation: kind, channel, atomic and a spare byte, then three 32-bit words
// (a key's scroll, colour or alpha and its duration; a loop's count and id; a step's frames).
constexpr size_t kOpSize = 16;

struct Op {
  uint8_t kind, channel, atomic;
  uint32_t a, b, c;
};

std::string Ops(std::initializer_list<Op> ops) {
  std::string bytes;
  for (const Op& op : ops) {
    bytes += {char(op.kind), char(op.channel), char(op.atomic), '\0'};
    for (uint32_t word : {op.a, op.b, op.c})
      for (int i = 0; i < 4; ++i) bytes += char(word >> (8 * i));
  }
  return bytes;
}

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
float F32(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

gfx::Clump* TwoAtomics() {
  gfx::Clump* clump = gfx::Clump::Create();
  clump->SetFrame(gfx::Frame::Create());
  for (const char* name : {"ring", "core"}) {
    modelwriter::MeshSpec mesh = modelwriter::BoxMesh({-1, -1, -1}, {1, 1, 1});
    mesh.texCoords.push_back(std::vector<gfx::V2d>(mesh.vertices.size(), gfx::V2d{0.5f, 0.5f}));
    gfx::Material* material = modelwriter::BuildMaterial(name, {255, 255, 255, 255});
    gfx::Geometry* geometry = modelwriter::BuildGeometry(mesh, {material});
    gfx::Material::Destroy(material);
    modelwriter::AddAtomic(*clump, clump->GetFrame(), geometry, name);
    gfx::Geometry::Destroy(geometry);
  }
  return clump;
}

TSFXKey* NewKey(uint8_t channel, const char* atomic, uint32_t a, uint32_t b) {
  switch (channel % 4) {
    case kChannelAmbiante:
    case kChannelDiffuse: {
      TSFXKey* key = channel % 4 == kChannelAmbiante ? static_cast<TSFXKey*>(new TSFXKeyAmbiante(atomic))
                                                     : new TSFXKeyDiffuse(atomic);
      key->keyColor = {uint8_t(b), uint8_t(b >> 8), uint8_t(b >> 16), 255};
      return key;
    }
    case kChannelTransparence: {
      auto* key = new TSFXKeyTransparence(atomic);
      key->keyAlpha = F32(b);
      return key;
    }
    default: {
      auto* key = new TSFXKeyUVTranslation(atomic);
      key->scrollSpeed = {F32(a), F32(b), 0};
      return key;
    }
  }
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  // A white flash fading out over 25 frames on the ring, a looping scroll on every atomic, steps.
  return {Ops({{0, kChannelDiffuse, 0, 0, 0xFFFFFF, 1}, {0, kChannelTransparence, 0, 0, 0x3F800000, 25},
               {0, kChannelTransparence, 0, 0, 0, 1}, {1, 0, 0, 3, 7, 0}, {0, kChannelUVTranslation, 2, 0x3DCCCCCD, 0, 10},
               {2, 0, 0, 30, 0, 0}})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static gfx::Clump* const clump = TwoAtomics();
  const char* const atomics[] = {"ring", "core", "none"};
  TSFXKeyChannels channels;
  bool attached = false;
  for (size_t at = 0; at + kOpSize <= size && at < 64 * kOpSize; at += kOpSize) {
    const uint8_t* op = data + at;
    const uint32_t a = U32(op + 4), b = U32(op + 8), c = U32(op + 12);
    switch (op[0] % 3) {
      case 0:
        channels.Append(op[1] % 4, c, NewKey(op[1], atomics[op[2] % 3], a, b));
        break;
      case 1:
        channels.SetLoop(int32_t(a), int32_t(b));
        break;
      default:
        if (!attached) channels.Attach(clump);
        attached = true;
        // A running effect steps a frame or a few at a time.
        channels.Step(a % 64);
        break;
    }
  }
  return 0;
}
