/*
 * Keeps two vertex lists, one for the upright node lines and one for the links, and draws them on
 * request. Building walks gPathNodes once and copies positions, so the lists hold no pointers into
 * the network but show its old shape until they are built again. Drawing and counting read only
 * these lists.
 */
#include "ai/PathDebugLines.h"

#include <vector>

#include "ai/TPathNode.h"
#include "render/WireDrawing.h"

namespace {

struct TDebugLines {
  std::vector<gfx::Vertex> nodes;  // two vertices a line
  std::vector<gfx::Vertex> links;
};
TDebugLines gLines;

constexpr gfx::Rgba kForkColour{255, 128, 0, 255};
constexpr gfx::Rgba kNodeColour{255, 0, 0, 255};
constexpr gfx::Rgba kLinkColour{128, 255, 0, 255};

void AddLine(std::vector<gfx::Vertex>& out, gfx::V3d a, gfx::V3d b, gfx::Rgba colour) {
  for (gfx::V3d p : {a, b}) {
    gfx::Vertex v;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.color = colour;
    out.push_back(v);
  }
}

bool Draw(const std::vector<gfx::Vertex>& lines) {
  if (lines.empty()) return false;
  std::vector<uint32_t> indices(lines.size());
  for (uint32_t i = 0; i < indices.size(); ++i) indices[i] = i;
  return DrawLines(lines, indices, nullptr);
}

}  // namespace

void BuildPathDebugLines() {
  ClearPathDebugLines();
  for (auto* n = gPathNodes.head; n; n = n->next) {
    const TPathNode* node = n->value;
    const gfx::V3d p = node->Position(), up = node->Offset();
    AddLine(gLines.nodes, p, {p.x + 0.5f * up.x, p.y + 0.5f * up.y, p.z + 0.5f * up.z},
            node->successors.count > 1 ? kForkColour : kNodeColour);
    // Only successors are followed, so the walk meets a link at its start node and not again at
    // its end.
    for (auto* s = node->successors.head; s; s = s->next) AddLine(gLines.links, p, s->value->Position(), kLinkColour);
  }
}

void ClearPathDebugLines() { gLines = TDebugLines{}; }

int DrawPathDebugLines() {
  // Both draws run before the results are combined, so drawn node lines do not keep the links from
  // being drawn.
  const bool nodes = Draw(gLines.nodes);
  const bool links = Draw(gLines.links);
  return nodes || links ? 1 : 0;
}

int32_t PathDebugLinkCount() { return static_cast<int32_t>(gLines.links.size() / 2); }
