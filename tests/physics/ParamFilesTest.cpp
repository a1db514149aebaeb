/*
 * Runs the parameter file loaders against small files written into a temporary folder that is also
 * the current folder, because the loaders build relative paths from a pod, missile, object or
 * track name. Each test writes just the files it needs, calls a loader and compares the filled
 * record, the result and the logged text. Which files exist therefore decides which road through
 * the fallbacks is taken, and the order of writes and loads within a test matters.
 */
#include <gtest/gtest.h>

#include "physics/TPhyParamFiles.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

class ParamFiles : public ::testing::Test {
 protected:
  // dir_ is declared before cwd_, so the folder exists before it is entered and is left again
  // before it is destroyed. Keep that member order.
  ParamFiles() : cwd_(dir_.Path()) {}
  void Write(const char* path, const std::string& text) { dir_.Write(path, text); }
  testsupport::TempDir dir_;
  testsupport::ScopedCurrentDir cwd_;
  testsupport::LogCapture log_;
};

TEST_F(ParamFiles, PlayerPodReadsItsFilesAndVariantsFallBackOnTheFlatRoad) {
  Write("PODS/Pod1/Pod1.INI", "VitesseMax 300\nMasse 20\n");
  Write("PODS/Pod1/Pod1_LoopExt.INI", "VitesseMax 200\n");
  TPhyPodParams records[kPodShapeRecords];
  LoadPodParams("Pod1.dff", "Player1", false, records);
  EXPECT_EQ(records[0].working.VitesseMax, 300.0f);
  EXPECT_EQ(records[6].working.VitesseMax, 200.0f);
  EXPECT_EQ(records[6].object.Masse, 0.0f);  // the variant file sets what it does not name to 0
  // Shapes 1 to 5 have no file here and repeat the values of record 0. Their absence is not
  // reported either, as the empty log below shows.
  for (int shape = 1; shape < 6; ++shape) {
    EXPECT_EQ(records[shape].working.VitesseMax, 300.0f) << shape;
    EXPECT_FLOAT_EQ(records[shape].JumpTimeMax, 0.7f) << shape;
  }
  for (const TPhyPodParams& r : records) {
    EXPECT_STREQ(r.object.name, "Player1");
    EXPECT_EQ(r.working.StrafeTourneCoef, 0.0f);
  }
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(ParamFiles, MissingPodFileFallsBackOnTheDefaultFile) {
  Write("PODS/TPhyPodParams.ini", "VitesseMax 111\n");
  TPhyPodParams records[kPodShapeRecords];
  LoadPodParams("Pod9.dff", "Player1", false, records);
  EXPECT_EQ(records[0].working.VitesseMax, 111.0f);
  EXPECT_TRUE(log_.Contains("Le fichier PODS\\Pod9\\Pod9.INI ne peut pas etre loade pour les pptes physiques du pod, "
                            "chargement du fichier par defaut."));
  // With the default file gone too, the second load finds neither file and logs the other message.
  std::filesystem::remove(dir_.Path() / "PODS/TPhyPodParams.ini");
  LoadPodParams("Pod9.dff", "Player1", false, records);
  EXPECT_TRUE(log_.Contains("Pas de fichier par défaut pour le pod nommé TPhyPodParams.ini. DANGER!!!!!!!"));
}

// Pod2.INI names only coefAccel, which goes from 3 to 4. Masse keeps the shared 15 although the
// overlay lacks it, so the overlay writes just part of the record.
TEST_F(ParamFiles, ComputerPodLaysItsOwnFilesOverTheSharedOnes) {
  Write("PODS/Pod_IA.INI", "VitesseMax 250\nMasse 15\ncoefAccel 3\n");
  Write("PODS/Pod_IA_LoopExt.INI", "Masse 16\nVitesseMax 240\n");
  Write("PODS/Pod2/Pod2.INI", "coefAccel 4\n");
  Write("PODS/Pod2/Pod2_LoopExt.INI", "VitesseMax 230\n");
  TPhyPodParams records[kPodShapeRecords];
  LoadPodParams("Pod2.dff", "IA_1", true, records);
  EXPECT_EQ(records[0].object.Masse, 15.0f);
  EXPECT_EQ(records[0].coefAccel, 4.0f);
  EXPECT_EQ(records[0].working.VitesseMax, 0.0f);  // the overlay writes 0 for what it lacks
  EXPECT_EQ(records[6].object.Masse, 16.0f);
  EXPECT_EQ(records[6].working.VitesseMax, 230.0f);
  // Shape 3 has neither a shared nor an own file, so it shows the flat road's Masse.
  EXPECT_EQ(records[3].object.Masse, 15.0f);
  for (const TPhyPodParams& r : records) EXPECT_EQ(r.working.StrafeTourneCoef, 10000.0f);
}

TEST_F(ParamFiles, MissileObjectAndTrackFilesWithTheirMessages) {
  Write("MISSILES/Rocket.INI", "Portee 500\n");
  TPhyMissileParams missile;
  EXPECT_EQ(LoadMissileParams("Rocket.dff", &missile), 1);
  EXPECT_EQ(missile.Portee, 500.0f);
  EXPECT_EQ(LoadMissileParams("Mine.dff", &missile), 0);
  EXPECT_TRUE(log_.Contains("Le fichier MISSILES\\Mine.INI ne peut pas etre loade pour les pptes physiques du "
                            "missile. DANGER!!!!!!!"));

  Write("OBJETS3D/T1/Crate.INI", "Masse 3\n");
  TPhyObjectParams object;
  EXPECT_EQ(LoadObjectParams("OBJETS3D\\T1\\Crate.COL", &object), 1);
  EXPECT_EQ(object.Masse, 3.0f);
  EXPECT_EQ(LoadObjectParams("OBJETS3D\\T1\\Barrel.COL", &object), 0);
  EXPECT_TRUE(log_.Contains("Le fichier OBJETS3D\\T1\\Barrel.INI n'a pas ete trouve. DANGER!!!"));

  TPhyTrackParams track;
  // Starting from 5 makes a component the reader sets to 0 distinguishable from one it never
  // wrote.
  float gravity[3] = {5, 5, 5};
  EXPECT_EQ(LoadTrackParams("Oval", &track, gravity), 0);
  EXPECT_TRUE(log_.Contains("Pas de fichier par défaut pour le track nommé TPhyTrackParams.ini. DANGER !!!!!!!!!!"));
  Write("CIRCUITS/TPhyTrackParams.ini", "GraviteZ -20\n");
  EXPECT_EQ(LoadTrackParams("Oval", &track, gravity), 1);
  EXPECT_EQ(gravity[0], 0.0f);
  EXPECT_EQ(gravity[2], -20.0f);
  EXPECT_TRUE(log_.Contains("Le fichier CIRCUITS\\Oval\\Oval.INI ne peut pas etre loade pour les pptes physiques de "
                            "la track, chargement du fichier par defaut."));
  // Once the track's own file exists it wins over the default: -9, not -20.
  Write("CIRCUITS/Oval/Oval.INI", "GraviteZ -9\n");
  EXPECT_EQ(LoadTrackParams("Oval", &track, gravity), 1);
  EXPECT_EQ(gravity[2], -9.0f);
}

}  // namespace
