/*
 * Builds two projectiles in memory, a rocket and a mine, and writes each into MISSILES as a model,
 * a collision file and a parameter file. The corners that shape a drawn body also shape the box it
 * collides with, so the two agree. One function supplies both parameter sets and picks between
 * them by a flag. The files of each projectile share one base name.
 */
#include "demodata/DemoMissile.h"

#include <filesystem>
#include <system_error>

#include "demodata/DemoFiles.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/KitPtr.h"
#include "gfx/Material.h"
#include "modelwriter/ModelWriter.h"
#include "tools/phyfixtures/PhyFixtures.h"

namespace demodata {
namespace {

// These corners serve both the drawn body and the collision box, so a change moves the two
// together. The tail's corners are written out separately further down and must follow by hand.
constexpr gfx::V3d kBodyMin{-0.2f, -0.9f, -0.2f};
constexpr gfx::V3d kBodyMax{0.2f, 0.9f, 0.2f};

// A homing rocket: thrust for a cruising speed near 170 km/h against the drag, steering after
// 0.3 s, hits within 2.5 of a pod, and a small blast that hurts and pushes the pods around. Its
// mass keeps the strong thrust and drag from overshooting within one physics step.
std::string MissileParams(bool mine) {
  // The two sets are whole lists, not one list with overrides: a key given in only one of them,
  // such as IsLock or IsMine, is absent from the other's file.
  if (mine)
    // A mine rests where the pod drops it, floating, and goes off within 2 of a pod.
    return phyfixtures::IniText({{"Masse", "10"},
                                 {"Friction", "0.5"},
                                 {"Elasticite", "0.1"},
                                 {"RayDirectionZ", "-1"},
                                 {"FlagPosOS", "1"},
                                 {"FlagDirOS", "1"},
                                 {"HauteurFlottaison", "0.8"},
                                 {"LongueurRayons", "4"},
                                 {"EcartementRayons", "1"},
                                 {"VitesseMax", "0"},
                                 {"TempsDeVieMaximum", "30000"},
                                 {"DeflagIntensite", "-30"},
                                 {"DeflagRayonDAction", "4"},
                                 {"DeflagDuree", "300"},
                                 {"HitRange", "2"},
                                 {"IsMine", "1"}});
  return phyfixtures::IniText({{"Masse", "10"},
                               {"Friction", "0.2"},
                               {"Elasticite", "0.1"},
                               {"AmortissementRotationX", "4"},
                               {"AmortissementRotationY", "4"},
                               {"AmortissementRotationZ", "4"},
                               {"RayDirectionZ", "-1"},
                               {"FlagPosOS", "1"},
                               {"FlagDirOS", "1"},
                               {"HauteurFlottaison", "1.2"},
                               {"LongueurRayons", "4"},
                               {"EcartementRayons", "1"},
                               {"VitesseDeDerapage", "1000"},
                               {"CoeffDeGrip", "0.5"},
                               {"CoeffDeDerapage", "0.5"},
                               {"VitesseMax", "100"},
                               {"VitesseMaxVerticale", "1000"},
                               {"TempsDAttenteLock", "300"},
                               {"TempsDeVieMaximum", "4000"},
                               {"DeflagIntensite", "-10"},
                               {"DeflagRayonDAction", "8"},
                               {"DeflagDuree", "300"},
                               {"DeflagRepulsionIntensite", "20"},
                               {"HitRange", "2.5"},
                               {"IsLock", "1"}});
}

}  // namespace

// Both models are complete in memory before the first file is written, so false comes only from
// making the directory or from one of the writes at the end.
bool WriteDemoMissile(const std::string& folder) {
  const std::filesystem::path missiles = std::filesystem::path(folder) / "MISSILES";
  std::error_code error;
  std::filesystem::create_directories(missiles, error);
  // With an error code passed in, a failure is reported here instead of thrown as a filesystem
  // exception. A directory that already exists is no error, so writing over earlier data works.
  if (error) return false;

  gfx::KitPtr<gfx::Clump> clump(gfx::Clump::Create());
  clump->SetFrame(gfx::Frame::Create());
  // One white material serves the rocket and the mine; their colours are given box by box.
  gfx::KitPtr<gfx::Material> paint(modelwriter::BuildMaterial("rocket_paint", {255, 255, 255, 255}));
  AddBox(*clump, paint.get(), "body", kBodyMin, kBodyMax, {200, 200, 210, 255});
  // The tail begins at y = 0.9, exactly where the body ends, and is narrower: 0.3 across against
  // 0.4.
  AddBox(*clump, paint.get(), "tail", {-0.15f, 0.9f, -0.15f}, {0.15f, 1.2f, 0.15f}, {255, 140, 20, 255});
  // Only the body collides. The tail's last 0.3 units along y stay outside the collision box.
  const auto body = phyfixtures::ColPart::Box("Rocket", {kBodyMin.x, kBodyMin.y, kBodyMin.z},
                                              {kBodyMax.x, kBodyMax.y, kBodyMax.z});

  // The mine the mines bonus lays: a flat red disc-like box.
  constexpr gfx::V3d kMineMin{-0.5f, -0.5f, -0.15f}, kMineMax{0.5f, 0.5f, 0.15f};
  gfx::KitPtr<gfx::Clump> mine(gfx::Clump::Create());
  mine->SetFrame(gfx::Frame::Create());
  AddBox(*mine, paint.get(), "mine", kMineMin, kMineMax, {220, 30, 30, 255});
  // The mine has a single box, so its collision shape matches the whole drawn model: 1 by 1 by
  // 0.3.
  const auto mineBody = phyfixtures::ColPart::Box("MineMissile", {kMineMin.x, kMineMin.y, kMineMin.z},
                                                  {kMineMax.x, kMineMax.y, kMineMax.z});
  // The writes run in this order and stop at the first failure. Files written before it stay on
  // disk, so a false result can leave a partial set.
  return modelwriter::WriteClumpFile((missiles / "Rocket.dff").c_str(), *clump) &&
         WriteFile(missiles / "Rocket.COL", phyfixtures::ColFile({body})) &&
         WriteFile(missiles / "Rocket.INI", MissileParams(false)) &&
         modelwriter::WriteClumpFile((missiles / "MineMissile.dff").c_str(), *mine) &&
         WriteFile(missiles / "MineMissile.COL", phyfixtures::ColFile({mineBody})) &&
         WriteFile(missiles / "MineMissile.INI", MissileParams(true));
}

}  // namespace demodata
