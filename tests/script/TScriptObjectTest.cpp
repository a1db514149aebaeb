/*
 * Checks the calls that go from the engine into Lua: the methods of one script object first, then
 * race events spread over a track's objects. Objects are created from small scripts that record
 * what they receive in Lua globals, and the tests compare those records and the log. Two log texts
 * matter throughout: "lua error:" carries the interpreter's own message, while "LUA ERROR :" names
 * the object method whose call failed. The race event tests also depend on start-up scripts that
 * must be written before the interpreter opens.
 */
#include "script/TScriptObject.h"

#include "race/TEntity.h"
#include "script/ScriptFixture.h"

namespace {
using scripttest::ScriptTest;
using ScriptObjectTest = ScriptTest;

TEST_F(ScriptObjectTest, MissingMethodsAreLoggedOnEveryCallAndNeverStopTheGame) {
  StartHost();
  WriteScript("SCRIPTS/Bare.lua", "Bare = {}");
  TScriptObject* object = gTScriptManager->CreateScriptObject("Bare", nullptr);
  // Two passes show that a failure is neither remembered nor silenced: every message must appear
  // exactly twice.
  for (int pass = 0; pass < 2; ++pass) {
    object->Update();
    object->Init();
    object->ReInit();
    object->Take();
    object->End();
    object->Fnc1();
    object->Fnc2();
    object->Fnc3();
    object->KillSfx();
    object->Clock(7);
    // The third argument names the Lua method to call, but the log line shows only "Popup" and the
    // two numbers.
    object->Popup(3, -4, "PopupQuit");
    object->Notify(5);
  }
  for (const char* text :
       {"LUA ERROR : Bare.Update()", "LUA ERROR : Bare.Init()", "LUA ERROR : Bare.ReInit()", "LUA ERROR : Bare.Take()",
        "LUA ERROR : Bare.End()", "LUA ERROR : Bare.Fnc1()", "LUA ERROR : Bare.Fnc2()", "LUA ERROR : Bare.Fnc3()",
        "LUA ERROR : Bare.KillSfx()", "LUA ERROR : Bare.Clock(7)", "LUA ERROR : Bare.Popup(3 , -4)",
        "LUA ERROR : Bare.Notify(5)"})
    EXPECT_EQ(Count(text), 2) << text;
}

TEST_F(ScriptObjectTest, MethodsReceiveTheirObjectAndTheEngineArguments) {
  StartHost();
  WriteScript("SCRIPTS/Door.lua",
              "Door = {}\n"
              "function Door.Notify(self, code, extra) seen = (self == obj1 and 'self' or 'other') .. code .. tostring(extra) end\n"
              "function Door.PopupQuit(self, value, code) popup = value .. ',' .. code end\n"
              "function Door.Clock(self, p) clock = p end\n"
              "function Door.Update(self) self.updates = (self.updates or 0) + 1 end\n");
  TScriptObject* object = gTScriptManager->CreateScriptObject("Door", nullptr);
  object->Notify(6);
  // The script compares self with obj1, so "self" proves that the object's own table was passed.
  // The engine gives one argument here, which leaves extra nil.
  EXPECT_EQ(Eval("seen"), "self6nil");
  object->Popup(2, 3, "PopupQuit");
  EXPECT_EQ(Eval("popup"), "2,3");
  object->Clock(-12);
  EXPECT_EQ(Eval("clock"), "-12");
  object->Update();
  object->Update();
  EXPECT_EQ(Eval("obj1.updates"), "2");
  EXPECT_EQ(Eval("Door.updates"), "nil");  // each object is its own copy of the class table
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ScriptObjectTest, AFailingMethodRunsAgainNormallyNextTime) {
  StartHost();
  // The counter is raised before the error, so the first call fails with n = 1 and the second
  // passes with n = 2. The failing call leaves both log texts: the interpreter's message with file
  // and line, and the one naming the method.
  WriteScript("SCRIPTS/Flaky.lua",
              "Flaky = {Update = function(self) n = (n or 0) + 1; if n == 1 then error('first frame') end end}");
  TScriptObject* object = gTScriptManager->CreateScriptObject("Flaky", nullptr);
  object->Update();
  object->Update();
  EXPECT_EQ(Eval("n"), "2");
  EXPECT_EQ(Count("LUA ERROR : Flaky.Update()"), 1);
  EXPECT_TRUE(log.Contains("lua error: SCRIPTS\\Flaky.lua:1: first frame"));
}

TEST_F(ScriptObjectTest, InitAllScriptObjectsGoesInCreationOrder) {
  StartHost();
  WriteScript("SCRIPTS/A.lua", "A = {Init = function(self) order = (order or '') .. 'A' end}");
  WriteScript("SCRIPTS/B.lua", "B = {Init = function(self) order = (order or '') .. 'B' end}");
  // B is created before A, so the expected "BA" cannot come from sorting by name.
  gTScriptManager->CreateScriptObject("B", nullptr);
  gTScriptManager->CreateScriptObject("A", nullptr);
  EXPECT_EQ(gTScriptManager->InitAllScriptObjects(), 1);
  EXPECT_EQ(Eval("order"), "BA");
}

// Race events reach the track's object, then the "GlobalTracks" object, through the values the
// start-up scripts gave the event globals when the interpreter opened.
class RaceEventTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // These definitions must be in Global.lua when the host starts, because the event values are
    // picked up as the interpreter opens. The functions note their arguments so that the log
    // string shows the order of calls.
    StartHost(
        "TS_POD_NEWLAP = 'newlap'\nTS_ENTITY_MORT = 'mort'\n"
        "log = ''\nfunction note(t) log = log .. t .. ';' end\n"
        "function InitPodNewLap(name, seconds) note('lap ' .. name .. ' ' .. seconds) end\n"
        "function InitEntityMort(name) note('mort ' .. name) end\n");
    WriteScript("CIRCUITS/Loop/Loop.lua",
                "Loop = {Notify = function(self, kind, param) note('track ' .. kind .. ' ' .. tostring(param)) end}");
    WriteScript("CIRCUITS/Loop/GlobalTracks.lua",
                "GlobalTracks = {Notify = function(self, kind, param) note('global ' .. kind .. ' ' .. tostring(param)) end}");
    // Created through the host, so both scripts load from the circuit's folder; the folder text
    // needs its trailing backslash.
    track.scriptObject = gTScriptManager->CreateScriptObject("Loop", "CIRCUITS\\Loop\\");
    track.globalScriptObject = gTScriptManager->CreateScriptObject("GlobalTracks", "CIRCUITS\\Loop\\");
  }
  TTrack track;
};

TEST_F(RaceEventTest, EachKindReachesTheTrackObjectFirst) {
  EXPECT_EQ(track.NotifyRaceEvent(0, {"Player1", 61}), 1);
  // The start-up function runs before each object's Notify, so with two objects the lap is noted
  // twice: lap, track, lap, global. Kind 1 follows the same pattern but passes only the name.
  EXPECT_EQ(Eval("log"), "lap Player1 61;track 0 newlap;lap Player1 61;global 0 newlap;");
  Run("log = ''");
  EXPECT_EQ(track.NotifyRaceEvent(1, {"Mine3", 0}), 1);
  EXPECT_EQ(Eval("log"), "mort Mine3;track 1 mort;mort Mine3;global 1 mort;");
  // These kinds carry no value, so Notify gets nil as its last argument and nothing is noted
  // before it.
  for (int kind : {2, 3, 4}) {
    Run("log = ''");
    EXPECT_EQ(track.NotifyRaceEvent(kind, {"", 0}), 1);
    const std::string k = std::to_string(kind);
    EXPECT_EQ(Eval("log"), "track " + k + " nil;global " + k + " nil;");
  }
  Run("log = ''");
  // Only kinds 0 to 4 exist; a number on either side gives 0 and reaches no object.
  EXPECT_EQ(track.NotifyRaceEvent(5, {"Player1", 0}), 0);
  EXPECT_EQ(track.NotifyRaceEvent(-1, {"Player1", 0}), 0);
  EXPECT_EQ(Eval("log"), "");
}

TEST_F(RaceEventTest, LaterAssignmentsToTheEventGlobalsAreNotSeen) {
  // All three globals are overwritten after the interpreter opened, yet the first values and
  // functions must still be used. A script can therefore not redirect race events at run time.
  Run("TS_POD_NEWLAP = 'changed'; function InitPodNewLap() note('new function') end; CallBackTrack = nil");
  // Without a global object its half of the sequence is skipped and the track's half still runs.
  track.globalScriptObject = nullptr;
  track.NotifyRaceEvent(0, {"Player2", 3});
  EXPECT_EQ(Eval("log"), "lap Player2 3;track 0 newlap;");
}

TEST_F(RaceEventTest, AMissingStartUpDefinitionFailsOnlyItsOwnCall) {
  // The interpreter is closed first so that Init reads the shortened Global.lua. The track's
  // objects belonged to the old interpreter, so one is created anew and the other set to null.
  gTScriptManager->Close();
  WriteScript("SCRIPTS/Global.lua", "log = ''\nfunction note(t) log = log .. t .. ';' end\n");
  gTScriptManager->Init();
  track.scriptObject = gTScriptManager->CreateScriptObject("Loop", "CIRCUITS\\Loop\\");
  track.globalScriptObject = nullptr;
  EXPECT_EQ(track.NotifyRaceEvent(0, {"Player1", 1}), 1);
  // The missing InitPodNewLap costs only its own call: Notify still runs, with nil for the
  // undefined event value. That is why the interpreter's message is logged but no "LUA ERROR" for
  // a method.
  EXPECT_EQ(Eval("log"), "track 0 nil;");
  EXPECT_TRUE(log.Contains("lua error: "));
  EXPECT_FALSE(log.Contains("LUA ERROR"));
}

}  // namespace
