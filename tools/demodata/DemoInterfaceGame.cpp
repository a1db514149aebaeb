#include "demodata/DemoInterfaceGame.h"

#include <filesystem>
#include <system_error>

#include "demodata/DemoFiles.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Image.h"
#include "gfx/KitPtr.h"
#include "gfx/Material.h"
#include "gfx/PngImage.h"
#include "modelwriter/ModelWriter.h"
#include "placementwriter/PlacementWriter.h"

namespace demodata {
namespace {

// The interface camera stands 457 from the interface origin with a view window of 45 (Setup.ini
// Camera_Interface_Focal): at 320 / 45 in front of it one unit is one point of the 640 x 480
// screen, whose centre is the origin's x and y.
constexpr float kScreenDepth = 457.0f - 320.0f / 45.0f;

// One flat element of the display: a quad of w x h screen points with its lower left corner at
// (x, y) of the screen. Along a bar, the quad lies along its model's z axis, which the record
// turns to the screen's x axis.
struct Element {
  const char* name;
  float x, y, w, h;
  gfx::Rgba colour;
  const char* texture;  // null: untextured
  bool alongZ;          // the progress bar and its markers
};

// Gauges show the left half of their texture (filled) when full; their texture moves left by
// half its width as they empty, so their quads run from u 0.5 on the left to u 0 on the right.
// Each element has a pre-lit colour of its own (textured ones nearly white), so that a draw
// names the element it comes from.
constexpr gfx::Rgba kWhite{255, 255, 255, 255};
constexpr gfx::Rgba White(uint8_t n) { return {255, 255, static_cast<uint8_t>(255 - n), 255}; }
constexpr gfx::Rgba Opponent(uint8_t n) { return {230, 60, static_cast<uint8_t>(40 + n), 255}; }
constexpr Element kElements[] = {
    {"lg01", 32, 40, 16, 16, {230, 40, 40, 255}, nullptr, false},
    {"lg02bis", 52, 40, 160, 16, White(0), "gauge_life", false},
    {"eg10", 32, 18, 16, 16, {40, 110, 240, 255}, nullptr, false},
    {"eg03bis", 52, 18, 160, 16, White(1), "gauge_energy", false},
    {"eg03ter", 52, 18, 160, 16, White(2), "gauge_energy_low", false},
    {"eg02bis", 52, 8, 160, 6, White(3), "gauge_charge", false},
    {"NB01", 240, 252, 32, 32, White(4), nullptr, false},
    {"NB02", 310, 252, 32, 32, White(5), nullptr, false},
    {"NB03", 382, 252, 32, 32, White(6), nullptr, false},
    {"B01", 272, 420, 28, 28, White(7), nullptr, false},
    {"B02", 306, 420, 28, 28, White(8), nullptr, false},
    {"B03", 340, 420, 28, 28, White(9), nullptr, false},
    {"target", 304, 360, 32, 32, {255, 40, 40, 255}, nullptr, false},
    {"eg05bis", 250, 22, 300, 4, {150, 150, 160, 255}, nullptr, true},
    {"pod", 250, 16, 4, 16, {255, 230, 60, 255}, nullptr, true},
    {"ia1", 250, 18, 4, 12, Opponent(1), nullptr, true},
    {"ia02", 250, 18, 4, 12, Opponent(2), nullptr, true},
    {"ia03", 250, 18, 4, 12, Opponent(3), nullptr, true},
    {"ia04", 250, 18, 4, 12, Opponent(4), nullptr, true},
    {"ia05", 250, 18, 4, 12, Opponent(5), nullptr, true},
    {"ia06", 250, 18, 4, 12, Opponent(6), nullptr, true},
    {"ia07", 250, 18, 4, 12, Opponent(7), nullptr, true},
    {"rat", 250, 14, 6, 20, {60, 230, 60, 255}, nullptr, true},
};

// A texture of one colour, or of two halves.
struct NamedColour {
  const char* name;
  gfx::Rgba colour;
};
// Gauge textures: the filled colour on the left half, a dark one on the right.
constexpr NamedColour kGaugeTextures[] = {
    {"gauge_life", {40, 220, 60, 255}},
    {"gauge_energy", {40, 120, 250, 255}},
    {"gauge_energy_low", {250, 140, 30, 255}},
    {"gauge_charge", {250, 230, 40, 255}},
};
constexpr gfx::Rgba kGaugeEmpty{30, 30, 40, 255};

// The display's timed icons, one colour each.
constexpr NamedColour kIcons[] = {
    {"bp_loop", {250, 200, 40, 255}}, {"bp_spin", {60, 200, 250, 255}},  {"bp_dep", {180, 80, 250, 255}},
    {"bp_shoot", {250, 80, 60, 255}}, {"bp_shield", {80, 250, 120, 255}},
};

bool WritePng(const std::filesystem::path& path, int width, int height, gfx::Rgba left, gfx::Rgba right) {
  gfx::Image image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const gfx::Rgba c = x < width / 2 ? left : right;
      image.pixels.insert(image.pixels.end(), {c.red, c.green, c.blue, c.alpha});
    }
  return gfx::WritePngImage(path.c_str(), image);
}

bool WriteElementModel(const std::filesystem::path& interfaces, const Element& e) {
  gfx::KitPtr<gfx::Clump> clump(gfx::Clump::Create());
  clump->SetFrame(gfx::Frame::Create());
  gfx::KitPtr<gfx::Material> material(modelwriter::BuildMaterial(e.name, kWhite, e.texture));
  modelwriter::MeshSpec mesh;
  if (e.alongZ)
    mesh.vertices = {{0, 0, 0}, {0, 0, e.w}, {0, e.h, e.w}, {0, e.h, 0}};
  else
    mesh.vertices = {{0, 0, 0}, {e.w, 0, 0}, {e.w, e.h, 0}, {0, e.h, 0}};
  mesh.prelit.assign(4, e.colour);
  if (e.texture)
    mesh.texCoords = {{{0.5f, 1}, {0, 1}, {0, 0}, {0.5f, 0}}};
  else
    mesh.texCoords = {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
  mesh.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
  gfx::Geometry* geometry = modelwriter::BuildGeometry(mesh, {material.get()});
  modelwriter::AddAtomic(*clump, clump->GetFrame(), geometry, e.name);
  gfx::Geometry::Destroy(geometry);
  return modelwriter::WriteClumpFile((interfaces / (std::string("ig_") + e.name + ".dff")).c_str(), *clump);
}

placementwriter::PlacementRecord ElementRecord(const Element& e) {
  // Interface objects stand at a hundred times their record's position.
  placementwriter::PlacementRecord r = placementwriter::PlacementRecord::Object(
      e.name, std::string("ig_") + e.name, {(e.x - 320) / 100, (e.y - 240) / 100, kScreenDepth / 100});
  if (e.alongZ) {
    r.right = {0, 0, -1};
    r.at = {1, 0, 0};
  }
  return r;
}

}  // namespace

std::string DemoInterfaceGamePlacementFile() {
  std::vector<placementwriter::PlacementRecord> records;
  for (const Element& e : kElements) records.push_back(ElementRecord(e));
  return placementwriter::PlacementFile(records);
}

bool WriteDemoInterfaceGame(const std::string& folder) {
  const std::filesystem::path interfaces = std::filesystem::path(folder) / "INTERFACES";
  const std::filesystem::path textures = interfaces / "TEXTURES";
  const std::filesystem::path icons = interfaces / "GAME" / "TEXTURES";
  std::error_code error;
  std::filesystem::create_directories(textures, error);
  std::filesystem::create_directories(icons, error);
  if (error) return false;
  for (const Element& e : kElements)
    if (!WriteElementModel(interfaces, e)) return false;
  for (const NamedColour& t : kGaugeTextures)
    if (!WritePng(textures / (std::string(t.name) + ".png"), 64, 4, t.colour, kGaugeEmpty)) return false;
  for (const NamedColour& t : kIcons)
    if (!WritePng(icons / (std::string(t.name) + ".png"), 8, 8, t.colour, t.colour)) return false;
  return WriteFile(interfaces / "interface_game.MGR", DemoInterfaceGamePlacementFile());
}

}  // namespace demodata
