/*
 * Assembles a pod from coloured boxes and writes its model, a simpler model for its shadow, its
 * collision file and its handling. The hull's corners feed all three shapes and the nose's corners
 * feed the two models, so these outlines stay in step; the other boxes are given where they are
 * added. The computer pods' files are made from the same collision part and the same parameter
 * text, so a change to either reaches both kinds of pod.
 */
#include "demodata/DemoPod.h"

#include <algorithm>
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

using gfx::Rgba;
using gfx::V3d;

// The hull's box, which is also the collision box.
constexpr V3d kHullMin{-1.2f, -2.5f, -0.4f};
constexpr V3d kHullMax{1.2f, 2.5f, 0.4f};
// The nose starts at y = -2.5, the hull's front face, and runs on to -3.3. Moving the hull's front
// means moving this box too, or a gap or an overlap appears.
constexpr V3d kNoseMin{-0.7f, -3.3f, -0.3f};
constexpr V3d kNoseMax{0.7f, -2.5f, 0.2f};

// Hover rays straight down from the hull's corners, floating the hull about 1.2 above the road;
// thrust, turning and brakes for a top speed of 180 km/h.
std::string PodParams() {
  // The text is built anew for each file that needs it, with no state in between, so vul.INI and
  // Pod_IA.INI receive equal contents.
  return phyfixtures::IniText({{"Masse", "1"},
                               {"Friction", "0.3"},
                               {"Elasticite", "0.2"},
                               {"AmortissementTranslation", "0.2"},
                               {"AmortissementRotationX", "2"},
                               {"AmortissementRotationY", "2"},
                               {"AmortissementRotationZ", "2"},
                               {"RayDirectionZ", "-1"},
                               {"FlagPosOS", "1"},
                               {"FlagDirOS", "1"},
                               {"MaxForceRepulsive", "1000000"},
                               {"MaxForceAdhesive", "1000000"},
                               {"HauteurFlottaison", "1.2"},
                               {"LongueurRayons", "4"},
                               {"FacteurRaideur", "0.05"},
                               {"FacteurAmortissement", "0.1"},
                               {"EcartementRayons", "1"},
                               {"RessortRaideur", "50"},
                               {"RessortAmmortissement", "5"},
                               {"VitesseDeDerapage", "1000"},
                               {"CoeffDeGrip", "0.5"},
                               {"CoeffDeDerapage", "0.5"},
                               {"coefAccel", "0.002"},
                               {"coefDecel", "0.004"},
                               {"coefAccelHaut", "0.003"},
                               {"coefDecelHaut", "0.005"},
                               {"coefAccelBas", "0.006"},
                               {"coefDecelBas", "0.007"},
                               {"JumpCoefAccel", "0.01"},
                               {"StopTurnMaxSpeed", "50"},
                               {"StopTurnMaxCoef", "0.3"},
                               {"VitesseDeBloquageDAccel", "40"},
                               {"VitesseMax", "180"},
                               {"StrafeTourneCoef", "100"},
                               {"StrafeBasculeCoef", "8"},
                               {"FacteurMax", "0.5"},
                               {"TempsMax", "1000"},
                               {"FacteurDeVitesse", "1"},
                               {"AerofreinCoteCoef", "10"},
                               {"AerofreinCoteFacteur", "1"},
                               {"AerofreinCoteTemps", "400"},
                               {"AerofreinCoef", "20"},
                               {"HautCoef", "6"},
                               {"BasCoef", "7"},
                               {"AngleDeToleranceSurTube", "60"},
                               {"VitesseDeToleranceSurTube", "50"}});
}

// The pod's shadow-casting model: its outline seen from above, in plain grey, for the shadow's
// camera; the fin and the emitters cast nothing.
bool WriteShadowModel(const std::filesystem::path& file) {
  gfx::KitPtr<gfx::Clump> clump(gfx::Clump::Create());
  clump->SetFrame(gfx::Frame::Create());
  // The material is white; the grey comes from the colour handed to each box below.
  gfx::KitPtr<gfx::Material> grey(modelwriter::BuildMaterial("vul_shadow", {255, 255, 255, 255}));
  const Rgba colour{128, 128, 128, 255};
  AddBox(*clump, grey.get(), "hull", kHullMin, kHullMax, colour);
  // One box from x = -1.8 to 1.8 stands for both side pods. Its middle lies under the hull, so
  // seen from above the outline equals that of the two separate boxes in the full model.
  AddBox(*clump, grey.get(), "side_pods", {-1.8f, -2.0f, -0.5f}, {1.8f, 2.2f, 0.2f}, colour);
  AddBox(*clump, grey.get(), "nose", kNoseMin, kNoseMax, colour);
  return modelwriter::WriteClumpFile(file.c_str(), *clump);
}

}  // namespace

bool WriteDemoPod(const std::string& folder) {
  const std::filesystem::path pod = std::filesystem::path(folder) / "PODS" / "vul";
  std::error_code error;
  // Making PODS\vul also makes its parent PODS, which the two Pod_IA files at the end need.
  std::filesystem::create_directories(pod, error);
  if (error) return false;

  gfx::KitPtr<gfx::Clump> clump(gfx::Clump::Create());
  // The root frame has to be in place before the exhaust's frame is hung below it further down.
  clump->SetFrame(gfx::Frame::Create());
  gfx::KitPtr<gfx::Material> paint(modelwriter::BuildMaterial("vul_paint", {255, 255, 255, 255}));
  AddBox(*clump, paint.get(), "hull", kHullMin, kHullMax, {210, 60, 30, 255});
  // The cockpit stands on the hull's top face, z = 0.4, and so rises above the collision box, as
  // the fin does.
  AddBox(*clump, paint.get(), "cockpit", {-0.6f, -0.8f, 0.4f}, {0.6f, 1.0f, 0.9f}, {40, 60, 90, 255});
  AddBox(*clump, paint.get(), "nose", kNoseMin, kNoseMax, {235, 190, 40, 255});
  for (float side : {-1.0f, 1.0f}) {
    const float inner = side * 1.2f, outer = side * 1.8f;
    // On the left the outer edge is the smaller number: side = -1 gives inner = -1.2 and outer =
    // -1.8. Taking the minimum and maximum keeps the lower corner first on both sides, here -1.8
    // to -1.2.
    AddBox(*clump, paint.get(), side < 0 ? "pod_left" : "pod_right", {std::min(inner, outer), -2.0f, -0.5f},
           {std::max(inner, outer), 2.2f, 0.2f}, {90, 90, 100, 255});
  }
  // The fin is 0.2 thick, stands on the middle of the hull and ends flush with its rear at y =
  // 2.5.
  AddBox(*clump, paint.get(), "fin", {-0.1f, 1.6f, 0.4f}, {0.1f, 2.5f, 1.3f}, {235, 190, 40, 255});
  // Where the effects emit: the exhaust behind the hull, the damage smoke over each side pod. The
  // game never draws atomics named so.
  {
    // Particles leave along their emitter's y axis, which is the pod's backwards: the exhaust's
    // frame keeps the pod's axes.
    gfx::Frame* exhaust = gfx::Frame::Create();
    // The offset lies 0.1 behind the hull's rear at y = 2.5. As the marker box reaches 0.1 each
    // way, its front face just touches the hull.
    exhaust->Translate({0, 2.6f, 0}, gfx::CombineOp::Replace);
    // As a child of the root frame, the exhaust keeps its place on the pod wherever the pod moves.
    clump->GetFrame()->AddChild(exhaust);
    // The box is centred on zero because the frame already holds the offset; adding it here as
    // well would count it twice.
    modelwriter::MeshSpec mesh = modelwriter::BoxMesh({-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f});
    gfx::Geometry* geometry = modelwriter::BuildGeometry(mesh, {paint.get()});
    modelwriter::AddAtomic(*clump, exhaust, geometry, "emitter_exhaust");
    // The geometry is a plain pointer, so its maker's hold on it has to be given up by hand, and
    // only after the atomic has been added. The clump is still written afterwards and relies on
    // the atomic's own hold.
    gfx::Geometry::Destroy(geometry);
  }
  // Each smoke emitter rests on its side pod's top, z = 0.2, centred across it: -1.6 to -1.4 is
  // the middle of -1.8 to -1.2.
  AddBox(*clump, paint.get(), "emitter_left", {-1.6f, 0.0f, 0.2f}, {-1.4f, 0.2f, 0.4f}, {255, 255, 255, 255});
  AddBox(*clump, paint.get(), "emitter_right", {1.4f, 0.0f, 0.2f}, {1.6f, 0.2f, 0.4f}, {255, 255, 255, 255});

  // Collision covers the hull alone. The pod looks 3.6 wide with its side pods but collides as 2.4
  // wide, and the nose, cockpit and fin pass through things.
  phyfixtures::ColPart hull =
      phyfixtures::ColPart::Box("vul", {kHullMin.x, kHullMin.y, kHullMin.z}, {kHullMax.x, kHullMax.y, kHullMax.z});
  hull.kind = 6;  // a pod's body
  // Computer pods all take the shared body and handling of PODS\Pod_IA: the demo pod's.
  const std::filesystem::path pods = pod.parent_path();
  // The first failed write ends the chain, and what was written before it remains on disk.
  return modelwriter::WriteClumpFile((pod / "vul.dff").c_str(), *clump) && WriteShadowModel(pod / "vul_Shadow.dff") &&
         WriteFile(pod / "vul.COL", phyfixtures::ColFile({hull})) && WriteFile(pod / "vul.INI", PodParams()) &&
         WriteFile(pods / "Pod_IA.col", phyfixtures::ColFile({hull})) && WriteFile(pods / "Pod_IA.INI", PodParams());
}

}  // namespace demodata
