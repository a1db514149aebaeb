// The selection screens' script functions: the lists of tracks, pods and modules with their
// iterators, and the info files with the values of a pod fitted with modules.
#include "script/ScriptFixture.h"

namespace {
using scripttest::ScriptTest;

// The menu object belongs to the fixture and is hooked up before the host starts. No TearDown is
// needed here because the base already resets gTInterfaceMenu.
class MenuScripts : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    gTInterfaceMenu = &menu;
    StartHost();
  }
  TInterfaceMenu menu;
};

TEST_F(MenuScripts, TrackListsWrapAndKeepOneEntryPerName) {
  // The second 'A' adds no entry, so the list is A, B, C with indexes 0 to 2. Two steps from A
  // give "C2", a third wraps to A, and one step back wraps to C.
  ASSERT_EQ(Run("AddTrack(2, 'A') AddTrack(2, 'B') AddTrack(2, 'A') AddTrack(2, 'C')"), "");
  EXPECT_EQ(Eval("GetUsedTrackName()"), "A");
  ASSERT_EQ(Run("NextTrack() NextTrack()"), "");
  EXPECT_EQ(Eval("GetUsedTrackName() .. GetUsedTrackIndex()"), "C2");
  ASSERT_EQ(Run("NextTrack()"), "");
  EXPECT_EQ(Eval("GetUsedTrackName()"), "A");
  ASSERT_EQ(Run("PreviousTrack()"), "");
  EXPECT_EQ(Eval("GetUsedTrackName()"), "C");
  // Reads as 1, 1, 0: the call succeeded, B is available although the flag passed was 2, and A was
  // left alone. An unknown track gives -1 instead, which differs from "known but not available".
  EXPECT_EQ(Eval("SetTrackAvailable(2, 'B', 2) .. IsTrackAvailable(2, 'B') .. IsTrackAvailable(2, 'A')"), "110");
  EXPECT_EQ(Eval("IsTrackAvailable(2, 'Z')"), "-1");
  EXPECT_TRUE(log.Contains("SCRIPT ERROR in IsTrackAvailable: Can't find the track 'Z' !"));
  EXPECT_EQ(Eval("AddTrack(2, '')"), "0");
  // The list is emptied first; with A, B and C still in it, the sixteen new names would not all
  // fit.
  ASSERT_EQ(Run("ClearTrack() for i = 1, 16 do AddTrack(2, 'T' .. i) end"), "");
  EXPECT_EQ(Eval("AddTrack(2, 'T17') .. AddTrack(2, 'T3')"), "01");  // full, but a known name is fine
}

TEST_F(MenuScripts, PodsAndModulesStepOnlyOverAvailableEntries) {
  // Only A and C are made available, so stepping goes A, C, A and passes over B in both
  // directions.
  ASSERT_EQ(Run("AddCompletePod(2, 'A', 'M1', 'M2', 'M3') AddPod(2, 'B') AddPod(2, 'C') "
                "SetPodAvailable(2, 'A', 1) SetPodAvailable(2, 'C', 1)"),
            "");
  // The attack module is the first of the three names given to AddCompletePod and the speed module
  // the third, hence "A", "M1", "M3".
  EXPECT_EQ(Eval("GetUsedPodName() .. GetUsedPodAttModName() .. GetUsedPodVitModName()"), "AM1M3");
  ASSERT_EQ(Run("NextPod()"), "");
  EXPECT_EQ(Eval("GetUsedPodName()"), "C");
  ASSERT_EQ(Run("NextPod()"), "");
  EXPECT_EQ(Eval("GetUsedPodName()"), "A");
  ASSERT_EQ(Run("PreviousPod()"), "");
  EXPECT_EQ(Eval("GetUsedPodName()"), "C");
  ASSERT_EQ(Run("AddModule(2, 'Att', 0) AddModule(2, 'Def', 1) InitAttModuleIt() NextAttModule()"), "");
  EXPECT_EQ(Eval("GetUsedModAttName()"), "Att");  // nothing available: the iterator stays
  // The module's kind (0 attack, 1 defence) is part of the lookup: 'Att' was added as kind 0, so
  // asking for it as kind 1 finds nothing.
  EXPECT_EQ(Eval("IsModuleAvailable(2, 'Att', 1)"), "-1");
  EXPECT_EQ(Eval("SetModuleAvailable(2, 'Def', 1, 1) .. IsModuleAvailable(2, 'Def', 1)"), "11");
  // Kind 3 is out of range for adding and for clearing, and both answer 0.
  EXPECT_EQ(Eval("AddModule(2, 'X', 3) .. ClearModeModule(2, 3)"), "00");
  EXPECT_EQ(Eval("GetUsedModVitName()"), "nil");
}

TEST_F(MenuScripts, InfoFilesGiveTextsAndThePodsSummedValues) {
  WriteScript("PODS/Vul/Vul.ini", "VitesseMax 300\ncoefAccel 2\n");
  WriteScript("PODS/Vul/Vul_Properties.ini", "MaxLife 100\nMaxEnergie 50\nColour Red\n");
  WriteScript("PODS/MODULES/Att1.inf", "NrjConso 4\nBmVitMax -10\nAttValue 7\n");
  WriteScript("PODS/MODULES/Vit1.inf", "NrjConso 3\nBmVitMax 25\nTurbo 2\n");
  // In a combination's file name an absent module leaves its place empty, so attack with speed has
  // two underscores in a row.
  WriteScript("PODS/MODULES/Att1__Vit1.inf", "BmVitMax 5\nAttNrjConso 1\n");
  WriteScript("CIRCUITS/Ring/Ring.inf", "Description A_short_oval\n");
  EXPECT_EQ(Eval("LoadPodInfo('Vul') .. LoadAttModInfo('Att1') .. LoadVitModInfo('Vit1') .. LoadDefModInfo('No')"),
            "1110");
  EXPECT_TRUE(log.Contains("SCRIPT ERROR in LoadDefModInfo(): can't load def-module info file 'No' !"));
  // No configuration, no three-module or attack-defence combination: the attack-speed one loads
  // and the defence-speed one is not tried.
  EXPECT_EQ(Eval("UpdateConfAndCombo('Vul', 'Att1', 'Def1', 'Vit1')"), "1");
  EXPECT_TRUE(log.Contains("SCRIPT ERROR in LoadConfigInfo(): can't load config info file 'Vul_Att1_Def1_Vit1' !"));
  EXPECT_TRUE(log.Contains("SCRIPT ERROR in LoadComboInfo(): can't load combo info file 'Att1_Def1_' !"));
  EXPECT_FALSE(log.Contains("'_Def1_Vit1'"));
  EXPECT_EQ(Eval("UpdateConfAndCombo('Vul', '', 'Def1', '')"), "0");  // no pair of modules to try
  // The pod's base plus the attack module, the speed module and their combination: 300 - 10 + 25 +
  // 5 = 320. The 5 is still counted, so the failed call just above did not drop the combination
  // loaded before it.
  EXPECT_EQ(Eval("GetPodMaxSpeed()"), "320");
  // The module's own 4 plus 1 from the combination.
  EXPECT_EQ(Eval("GetAMConso()"), "5");
  // The defence module's file was not found, and its value reads as 0 rather than nil.
  EXPECT_EQ(Eval("GetVMTurbo() .. ' ' .. GetPodMaxLife() .. ' ' .. GetDMProtVsMissile()"), "2 100 0");
  EXPECT_EQ(Eval("GetPodInfoProp('Vul', 'Colour')"), "Red");
  // The second result needs tostring because joining nil to a string is an error in Lua.
  EXPECT_EQ(Eval("GetModInfo(0, 'Att1', 'AttValue') .. ' ' .. tostring(GetModInfo(3, 'Att1', 'AttValue'))"), "7 nil");
  EXPECT_EQ(Eval("LoadTrackInfo('Ring') and GetTrackInfo('Ring', 'Description')"), "A_short_oval");
  EXPECT_EQ(Eval("GetTrackInfo('Other', 'Description')"), "nil");
  EXPECT_TRUE(log.Contains("SCRIPT ERROR in GetTrackInfo(): 'Other' info file must be loaded !"));
  // Two levels of escaping: C++ passes on two backslashes and Lua turns them into one, so the name
  // tested is a\b.
  EXPECT_EQ(Eval("LoadPodInfo('..') .. LoadTrackInfo('a\\\\b')"), "00");  // names stay inside their folders
}

}  // namespace
