/*
 * Builds .COL files from ColParts, writes them out and loads them, either with ReadColFile alone
 * or through a TPhyObject that makes a body of each part. The ReadColFile tests check which files
 * are accepted, what is logged and how odd coordinates are read. The object tests check what
 * becomes of the parts: names, kinds, collision groups, the common box and the poses. Log checks
 * need their LogCapture to exist before the load, since the messages are written during it.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "PhysicsFixture.h"
#include "core/NameHash.h"
#include "physics/TPhyColFile.h"
#include "support/LogCapture.h"

namespace {

using physics_test::PhysicsTest;
using phyfixtures::ColPart;

class ColFile : public PhysicsTest {};

// The body's client data is an untyped pointer, so the cast is right only for bodies whose client
// data is a TPhyPartRecord. The index is not checked; tests that depend on the number of parts
// assert it first.
const TPhyPartRecord& Record(const TPhyObject* o, size_t i) {
  return *static_cast<const TPhyPartRecord*>(o->parts[i]->ClientData());
}

TEST_F(ColFile, OnePartTakesTheEntityNameAndTwoPartsTheirOwn) {
  // The last two arguments of Box are the hover flag and the kind, which the record must carry
  // over unchanged.
  TPhyObject* one = Object("one.COL", {ColPart::Box("Hull", {-1, -1, -1}, {1, 1, 1}, 1, 2)}, Params("Crate"));
  ASSERT_EQ(one->parts.size(), 1u);
  EXPECT_STREQ(one->parts[0]->Name(), "Crate");
  EXPECT_STREQ(Record(one, 0).name, "Hull");  // no entity: the part's own name
  EXPECT_EQ(Record(one, 0).hoverFlag, 1);
  EXPECT_EQ(Record(one, 0).kind, 2);
  // The 64-bit hash is of the record's name, not of the body's name "Crate", and is stored low
  // half first.
  EXPECT_EQ(Record(one, 0).nameHash[0], HashLow(NameHash64("Hull")));
  EXPECT_EQ(Record(one, 0).nameHash[1], HashHigh(NameHash64("Hull")));

  // With more than one part the names have to stay apart, so each body and its record take the
  // part's name with "_Object" after it.
  TPhyObject* two = Object("two.COL", {ColPart::Box("road", {-1, -1, -1}, {1, 1, 1}),
                                       ColPart::Box("wall", {0, -1, -1}, {3, 1, 1})});
  ASSERT_EQ(two->parts.size(), 2u);
  EXPECT_STREQ(two->parts[0]->Name(), "road_Object");
  EXPECT_STREQ(two->parts[1]->Name(), "wall_Object");
  EXPECT_STREQ(Record(two, 1).name, "wall_Object");
}

// All three parts are written with kind 3. Only ramp_up has it replaced by kUpPartKind; ramp_down
// joins the same collision group but keeps its 3, and flat keeps its kind and gets an empty group.
TEST_F(ColFile, UpAndDownPartsShareTheUpGroupAndUpPartsTheirKind) {
  TPhyObject* o = Object("ud.COL", {ColPart::Box("ramp_up", {-1, -1, -1}, {1, 1, 1}, 1, 3),
                                    ColPart::Box("ramp_down", {-1, -1, -1}, {1, 1, 1}, 1, 3),
                                    ColPart::Box("flat", {-1, -1, -1}, {1, 1, 1}, 1, 3)});
  EXPECT_EQ(Record(o, 0).kind, kUpPartKind);
  EXPECT_STREQ(o->parts[0]->CollisionGroup(), "up");
  EXPECT_EQ(Record(o, 1).kind, 3);
  EXPECT_STREQ(o->parts[1]->CollisionGroup(), "up");
  EXPECT_EQ(Record(o, 2).kind, 3);
  EXPECT_STREQ(o->parts[2]->CollisionGroup(), "");
}

TEST_F(ColFile, UnionBoxCentreAndWorldOffset) {
  // Set before the object is made, because the origin goes into the bodies' poses as they are
  // placed.
  gTPhyWorld->worldOrigin = {100, 0, 0};
  ColPart a = ColPart::Box("a", {-1, -2, -3}, {1, 2, 3});
  ColPart b = ColPart::Box("b", {0, 0, 0}, {3, 1, 1});
  b.position = {5, 6, 7};
  TPhyObject* o = Object("box.COL", {a, b});
  // Ordered as min and max of x, then y, then z. The union is of the parts' own boxes, without
  // their positions: x runs from min(-1, 0) to max(1, 3), where b's position would have taken it
  // to 8. The centre's x is then (-1 + 3) / 2 = 1.
  const float expected[6] = {-1, 3, -2, 2, -3, 3};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(o->box[k], expected[k]) << k;
  gfx::V3d centre;
  o->GetCenter(&centre);
  EXPECT_FLOAT_EQ(centre.x, 1);
  gfx::V3d p;
  o->GetPosition(&p);
  EXPECT_FLOAT_EQ(p.x, 100);
  // The part's own 5 plus the origin's 100.
  EXPECT_FLOAT_EQ(o->parts[1]->StepPose().position.x, 105);
  EXPECT_FLOAT_EQ(o->matrix.pos.y, 6);  // the pose of the last part read
}

TEST_F(ColFile, PartRotationRowsBecomeTheBodyAxes) {
  ColPart part = ColPart::Box("turned", {-1, -1, -1}, {1, 1, 1});
  // A quarter turn about z. It is not symmetric on purpose: with rows taken for columns, right.y
  // would come out as -1 and up.x as 1.
  part.rows[0] = {0, 1, 0};
  part.rows[1] = {-1, 0, 0};
  TPhyObject* o = Object("turned.COL", {part});
  gfx::Matrix m;
  ASSERT_EQ(o->GetMatrix(&m), 1);
  EXPECT_NEAR(m.right.y, 1, 1e-6);
  EXPECT_NEAR(m.up.x, -1, 1e-6);
  EXPECT_NEAR(m.at.z, 1, 1e-6);
  // A null target is answered with 0 instead of being written to.
  EXPECT_EQ(o->GetMatrix(nullptr), 0);
}

TEST_F(ColFile, MismatchedExportTagWarnsAndLoadsOn) {
  testsupport::LogCapture log;
  Write("old.COL", phyfixtures::ColFile({ColPart::Box("a", {-1, -1, -1}, {1, 1, 1}),
                                         ColPart::Box("b", {-1, -1, -1}, {1, 1, 1})},
                                        "IdExport v1.0"));
  std::vector<TPhyColPart> parts;
  // A foreign export tag is no reason to refuse: the call succeeds and both parts are read, with
  // the warning as the only trace.
  ASSERT_TRUE(ReadColFile("old.COL", &parts));
  EXPECT_EQ(parts.size(), 2u);
  EXPECT_TRUE(log.Contains("Compatibilité d'export de .COL"));
  EXPECT_TRUE(log.Contains("Le fichier .COL du circuit n'est pas compatible avec la version courante du jeu."));
  EXPECT_TRUE(log.Contains("Veuillez vérifier qu'il a bien été exporté correctement"));
}

TEST_F(ColFile, MalformedFilesAreRefusedWithALogLine) {
  const std::string good = phyfixtures::ColFile({ColPart::Box("a", {-1, -1, -1}, {1, 1, 1}),
                                                 ColPart::Box("b", {-1, -1, -1}, {1, 1, 1})});
  // Comes to 354. The size takes 4 bytes, so the surface and its tag start at 358.
  const size_t sizeField = 4 + 14 + 336;  // size of the first part's surface
  // Takes the string by value, so each case damages its own copy of the good file. The copy goes
  // through memcpy because an offset such as 354 is not aligned for a uint32_t.
  auto setU32 = [](std::string s, size_t at, uint32_t v) {
    std::memcpy(&s[at], &v, 4);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The counts probe each side of what is allowed: 0, -1 when read as signed, one above 65535, and
  // 3 where the file holds two parts. The size 0x7FFFFFF0 still fits a signed 32-bit number, but
  // adding the surface's offset to it would not, so a bounds check has to compare it with the
  // bytes left.
  const Case cases[] = {
      {"empty", ""},
      {"count of 0", setU32(good, 0, 0)},
      {"negative count", setU32(good, 0, 0xFFFFFFFF)},
      {"count above 65535", setU32(good, 0, 65536)},
      {"count beyond the file", setU32(good, 0, 3)},
      {"truncated header", good.substr(0, 100)},
      {"truncated surface", good.substr(0, good.size() - 1)},
      {"surface larger than the file", setU32(good, sizeField, 0x7FFFFFF0)},
      {"surface size off by one", setU32(good, sizeField, uint32_t(good.size()))},
      {"bad surface tag", [&] { std::string s = good; s[sizeField + 4] = 'X'; return s; }()},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case, so that a line logged for an earlier file cannot satisfy this
    // one.
    testsupport::LogCapture log;
    Write("bad.COL", c.bytes);
    std::vector<TPhyColPart> parts;
    EXPECT_FALSE(ReadColFile("bad.COL", &parts)) << c.what;
    EXPECT_TRUE(log.Contains("TPhyObject::ReadColFile(bad.COL)")) << c.what;
  }
  std::vector<TPhyColPart> parts;
  EXPECT_FALSE(ReadColFile("missing.COL", &parts));
}

// A box whose one corner is moved.
ColPart BoxWithCorner(phys::Vec3 corner) {
  ColPart part = ColPart::Box("box", {-1, -1, -1}, {1, 1, 1});
  phys::CompactSurface surface = phyfixtures::BoxSurface({-1, -1, -1}, {1, 1, 1});
  // Only the surface changes. The box in the part's header stays at -1 to 1, so a refusal can come
  // only from the vertex.
  surface.pieces[0].vertices[0] = corner;
  const auto bytes = phys::SerializeCompactSurface(surface);
  part.surface.assign(bytes.begin(), bytes.end());
  return part;
}

// A value too small to be a normal float, as exporters write for values near 0.
constexpr float kDenormal = 1e-40f;
// Guards the tests below: if the constant were 0 or a normal float, they would pass without trying
// a denormal.
static_assert(kDenormal > 0 && kDenormal < FLT_MIN);

TEST_F(ColFile, CoordinatesTheKitCanStepWithAreAcceptedAndOthersRefusedWithALogLine) {
  // Vertices near the float's end made one step against the body take seconds.
  struct Case {
    const char* what;
    ColPart part;
    bool accepted;
  };
  ColPart farAway = ColPart::Box("far", {-1, -1, -1}, {1, 1, 1});
  // 1e34 is still a finite float, so a check for infinity and NaN alone would let it through.
  farAway.position = {1e34f, 0, 0};
  ColPart hugeBox = ColPart::Box("box", {-1, -1, -1}, {1, 1, 1});
  hugeBox.max.z = INFINITY;
  ColPart nanAxis = ColPart::Box("box", {-1, -1, -1}, {1, 1, 1});
  nanAxis.rows[1].y = NAN;
  ColPart wide = ColPart::Box("wide", {-kMaxColCoordinate, -1, -1}, {kMaxColCoordinate, 1, 1});
  // Both the box and the position sit exactly on the limit, which is therefore allowed. Together
  // they reach -2 * kMaxColCoordinate, so the limit holds for each stored value and not for their
  // sum.
  wide.position = {-kMaxColCoordinate, 0, 0};
  const Case cases[] = {
      {"a vertex at 1e34", BoxWithCorner({1e34f, 0, 0}), false},
      {"a vertex at -1e34", BoxWithCorner({0, -1e34f, 0}), false},
      {"a denormal vertex", BoxWithCorner({0, 0, kDenormal}), true},
      {"a part at 1e34", farAway, false},
      {"an infinite box", hugeBox, false},
      {"an axis that is not a number", nanAxis, false},
      {"a part that spans the range", wide, true},
      {"a vertex at the origin", BoxWithCorner({0, 0, 0}), true},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    Write("odd.COL", phyfixtures::ColFile({c.part}));
    std::vector<TPhyColPart> parts;
    EXPECT_EQ(ReadColFile("odd.COL", &parts), c.accepted) << c.what;
    // The line must appear exactly when the file is refused; an accepted denormal is not reported
    // as a bad coordinate.
    EXPECT_EQ(log.Contains("TPhyObject::ReadColFile(odd.COL): part 0 holds the coordinate"), !c.accepted) << c.what;
  }
}

// Exporters write values near 0 as denormals, in the surface and in the part's header alike: each
// reads as 0, and the object gets its body.
TEST_F(ColFile, DenormalCoordinatesReadAsZero) {
  // Denormals of both signs are mixed with ordinary values in the same vectors, so that the checks
  // for 1 and 2 below show that only the tiny components are cleared.
  ColPart part = BoxWithCorner({kDenormal, -kDenormal, 1});
  part.position = {-kDenormal, 2, kDenormal};
  part.rows[0].y = kDenormal;
  part.rows[2].x = -kDenormal;
  part.min.z = -kDenormal;
  part.max.x = kDenormal;
  Write("tiny.COL", phyfixtures::ColFile({part}));
  std::vector<TPhyColPart> parts;
  ASSERT_TRUE(ReadColFile("tiny.COL", &parts));
  const TPhyColPart& read = parts[0];
  const phys::Vec3 corner = read.surface.pieces[0].vertices[0];
  for (float zero : {corner.x, corner.y, read.position.x, read.position.z, read.rows[0].y, read.rows[2].x,
                     read.min.z, read.max.x})
    EXPECT_EQ(zero, 0.0f);
  EXPECT_EQ(corner.z, 1.0f);
  EXPECT_EQ(read.position.y, 2.0f);

  TPhyObject* o = Object("tiny.COL", {part}, Params("Crate"));
  EXPECT_EQ(o->IsBuilt(), 1);
  ASSERT_EQ(o->parts.size(), 1u);
  EXPECT_EQ(o->parts[0]->StepPose().position.x, 0.0f);
}

TEST_F(ColFile, AnObjectWithoutAUsableColFileIsLeftUnbuiltAndTheProgramGoesOn) {
  Write("bad.COL", "\x01\x00\x00\x00");
  for (const char* path : {"PODS\\none.COL", "bad.COL"}) {
    testsupport::LogCapture log;
    // Made directly, since the load runs in the constructor and reports failure only through the
    // log, IsBuilt and the empty part list. The object dies at the end of each round, so the
    // destructor has to cope with one that was not built.
    TPhyObject object(Params("Player1"), path, gTPhyWorld, nullptr);
    EXPECT_TRUE(log.Contains("ATTENTION !!! le pathCol n'a pas été trouvé pour l'entité Player1")) << path;
    EXPECT_EQ(object.IsBuilt(), 0) << path;
    EXPECT_TRUE(object.parts.empty()) << path;
  }
}

}  // namespace
