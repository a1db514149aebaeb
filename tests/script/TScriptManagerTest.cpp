/*
 * Starts a script host in a temporary game folder and checks it from opening to closing. Tests
 * write Lua files, drive the host through gTScriptManager, then read the outcome from Lua globals
 * with Eval or from the captured log. StartHost has to come before Run, Eval or L(), which all
 * work on the host's interpreter. Close and Init swap that interpreter while the manager stays,
 * which separates state kept in Lua from state kept in C++.
 */
#include "script/TScriptManager.h"

#include "race/TEntity.h"
#include "script/ScriptFixture.h"
#include "script/ScriptGlobalVariables.h"
#include "script/TScriptObject.h"

namespace {
using scripttest::ScriptTest;
using HostTest = ScriptTest;

// The value "GF" fixes the order: Global.lua sets the variable and Full_scripts.lua appends to it.
// The host registers its own functions after both, so the script's CallInit is lost.
TEST_F(HostTest, StartupScriptsRunAndHostFunctionsReplaceTheirs) {
  StartHost("order = 'G'\nfunction CallInit(o) return 'script' end", "order = order .. 'F'");
  EXPECT_EQ(Eval("order"), "GF");
  // The host's definition replaces the start-up script's.
  EXPECT_EQ(Run("t = {Init = function(self) self.done = 1 end}; CallInit(t); assert(t.done == 1)"), "");
  EXPECT_EQ(Eval("type(clone)"), "function");
  EXPECT_EQ(Eval("type(CallBackTrack)"), "function");
}

TEST_F(HostTest, LibrariesAreStringMathAndDebugWithoutFileAccess) {
  StartHost();
  EXPECT_EQ(Eval("string.upper('a') .. math.floor(2.5) .. type(debug.traceback)"), "A2function");
  for (const char* name : {"io", "os", "dofile", "loadfile", "require"}) EXPECT_EQ(Eval(name), "nil") << name;
  EXPECT_EQ(Eval("load('return 4')()"), "4");
  EXPECT_EQ(Run("_ALERT('to the debug output')"), "");
  EXPECT_EQ(Count("to the debug output"), 1);
  // Precompiled chunks are refused: only source text loads.
  EXPECT_EQ(Eval("select(2, load(string.dump(function() end)))"),
            "attempt to load a binary chunk (mode is 't')");
}

TEST_F(HostTest, LoadScriptRunsAFileOnceUnlessReloaded) {
  StartHost();
  WriteScript("SCRIPTS/Counter.lua", "count = (count or 0) + 1");
  WriteScript("SFX/Spark.lua", "spark = (spark or 0) + 1");
  // A null folder means SCRIPTS, and the last argument asks for a reload. The second call also
  // returns 1 but runs nothing, so 1 means "loaded", not "executed just now".
  EXPECT_EQ(gTScriptManager->LoadScript("Counter", nullptr, 0), 1);
  EXPECT_EQ(gTScriptManager->LoadScript("Counter", nullptr, 0), 1);
  EXPECT_EQ(Eval("count"), "1");
  EXPECT_EQ(gTScriptManager->LoadScript("Counter", nullptr, 1), 1);
  EXPECT_EQ(Eval("count"), "2");
  EXPECT_EQ(gTScriptManager->LoadScript("Spark", "SFX\\", 0), 1);
  EXPECT_EQ(Eval("spark"), "1");
  // Keyed by the name alone: the same name from another folder reads nothing.
  WriteScript("PODS/Counter.lua", "count = 100");
  EXPECT_EQ(gTScriptManager->LoadScript("Counter", "PODS\\", 0), 1);
  EXPECT_EQ(Eval("count"), "2");
}

TEST_F(HostTest, LoadScriptRefusesMissingFilesAndNamesThatAreNotPlain) {
  StartHost();
  // The file lies in the game folder, one level above SCRIPTS, where a name such as "../Evil"
  // would lead if it were joined to the path unchecked.
  WriteScript("Evil.lua", "evil = 1");
  EXPECT_EQ(gTScriptManager->LoadScript("Missing", nullptr, 0), 0);
  for (const char* name : {"..\\Evil", "../Evil", "SFX\\Evil", "", "c:Evil"})
    EXPECT_EQ(gTScriptManager->LoadScript(name, nullptr, 0), 0) << name;
  EXPECT_EQ(gTScriptManager->LoadScript(nullptr, nullptr, 0), 0);
  EXPECT_EQ(Eval("evil"), "nil");
  // A missing file is not recorded: once it exists it loads.
  WriteScript("SCRIPTS/Missing.lua", "late = 1");
  EXPECT_EQ(gTScriptManager->LoadScript("Missing", nullptr, 0), 1);
  EXPECT_EQ(Eval("late"), "1");
}

TEST_F(HostTest, ASyntaxErrorHalfwayKeepsEarlierDefinitionsAndIsReported) {
  StartHost();
  // The file does not compile as a whole, yet A and x must exist afterwards, so complete
  // statements have to run before the faulty one is met. Everything from the fault on is dropped,
  // including the valid line that sets y.
  WriteScript("SCRIPTS/Broken.lua", "function A() return 1 end\nx = 2\nfunction B(\ny = 3\n");
  // The result is 1 although the script failed: it tells that the file was found and read, while
  // errors go only to the log.
  EXPECT_EQ(gTScriptManager->LoadScript("Broken", nullptr, 0), 1);
  EXPECT_EQ(Eval("A()"), "1");
  EXPECT_EQ(Eval("x"), "2");
  EXPECT_EQ(Eval("y"), "nil");
  EXPECT_EQ(Eval("B"), "nil");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].rfind("lua error: SCRIPTS\\Broken.lua:", 0), 0u) << log.Lines()[0];
  // Still counted as loaded.
  EXPECT_EQ(gTScriptManager->LoadScript("Broken", nullptr, 0), 1);
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(HostTest, RunTimeErrorsStopTheChunkAndAreCutTo500Characters) {
  StartHost();
  // Level 0 keeps Lua from putting the file and line in front of the message, so the text is
  // exactly 600 characters. The limit of 500 applies to the message alone; the "lua error: "
  // prefix and the newline are added on top.
  WriteScript("SCRIPTS/Loud.lua", "before = 1\nerror(string.rep('x', 600), 0)\nafter = 1\n");
  EXPECT_EQ(gTScriptManager->LoadScript("Loud", nullptr, 0), 1);
  EXPECT_EQ(Eval("before"), "1");
  EXPECT_EQ(Eval("after"), "nil");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], "lua error: " + std::string(500, 'x') + "\n");
}

TEST_F(HostTest, ErrorObjectsThatAreNotTextAreDescribed) {
  StartHost();
  // An error value can be any Lua type. A table has no text form here and is described by its
  // type, while the number 42 is converted to text.
  WriteScript("SCRIPTS/Odd.lua", "Odd = {Update = function() error({}) end, Init = function() error(42, 0) end}");
  TScriptObject* object = gTScriptManager->CreateScriptObject("Odd", nullptr);
  object->Update();
  object->Init();
  EXPECT_EQ(Count("lua error: (error object is a table value)\n"), 1);
  EXPECT_EQ(Count("lua error: 42\n"), 1);
}

TEST_F(HostTest, ScriptObjectsAreNumberedClonesAndNumberingRestartsWithTheInterpreter) {
  StartHost();
  WriteScript("SCRIPTS/Arcade.lua", "Arcade = {kind = 'mode'}");
  // Each object is a separate copy of the class table, stored in a global named "obj" plus its
  // number; the class table itself stays unchanged under its own name.
  TScriptObject* first = gTScriptManager->CreateScriptObject("Arcade", nullptr);
  TScriptObject* second = gTScriptManager->CreateScriptObject("Arcade", nullptr);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->number, 1);
  EXPECT_STREQ(second->globalName, "obj2");
  EXPECT_STREQ(second->className, "Arcade");
  EXPECT_EQ(Eval("obj2.kind"), "mode");
  EXPECT_EQ(Eval("obj1 ~= obj2 and obj1 ~= Arcade"), "true");
  EXPECT_EQ(gTScriptManager->CreateScriptObject("Nowhere", nullptr), nullptr);

  // Closing also forgets which scripts were loaded. Without that, the last CreateScriptObject
  // would take Arcade as loaded, read no file and find no table to copy.
  gTScriptManager->Close();
  EXPECT_EQ(gTScriptManager->State(), nullptr);
  gTScriptManager->Init();
  EXPECT_EQ(Eval("Arcade"), "nil");
  EXPECT_EQ(gTScriptManager->CreateScriptObject("Arcade", nullptr)->number, 1);
}

TEST_F(HostTest, GlobalVariablesSurviveARestartWhileLuaGlobalsDoNot) {
  StartHost();
  // An unset name reads as -1, so a script cannot tell it from a variable that holds -1.
  EXPECT_EQ(Eval("GetGlobalVariable('Never')"), "-1");
  EXPECT_EQ(Run("SetGlobalVariable('Laps', 3); SetGlobalVariable('Big', 16777217); kept = 1"), "");
  gTScriptManager->Close();
  gTScriptManager->Init();
  EXPECT_EQ(Eval("kept"), "nil");
  EXPECT_EQ(Eval("GetGlobalVariable('Laps')"), "3");
  EXPECT_EQ(Eval("GetGlobalVariable('laps')"), "-1");
  // Script numbers cross as 32-bit floats: beyond 2^24 an integer comes back rounded.
  EXPECT_EQ(Eval("GetGlobalVariable('Big')"), "16777216");
  EXPECT_EQ(GetGlobalVariable("Laps"), 3);
  // The variables live outside the interpreter and the fixture's TearDown does not clear them, so
  // they are removed here to keep later tests in the same process from seeing them.
  gScriptGlobalVariables.clear();
}

TEST_F(HostTest, ACloneOfAMissingTableGivesAnObjectWhoseCallsFailQuietly) {
  StartHost();
  WriteScript("SCRIPTS/Empty.lua", "-- defines no table");
  // Loading succeeds because the file exists, and only the copying yields nil. The object is still
  // returned, so callers cannot take a non-null result as proof that its table exists.
  TScriptObject* object = gTScriptManager->CreateScriptObject("Empty", nullptr);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(Eval("obj1"), "nil");
  object->Update();
  EXPECT_EQ(Count("LUA ERROR : Empty.Update()"), 1);
}

TEST_F(HostTest, ANameIsNeverRunAsLuaText) {
  StartHost();
  // If the name were pasted into a call such as clone(NAME), the text would become clone(x) hacked
  // = (1), which is valid Lua and sets hacked. The file has to exist so that the name gets past
  // loading and reaches the copying step.
  WriteScript("SCRIPTS/x) hacked = (1.lua", "-- a file named like code");
  gTScriptManager->CreateScriptObject("x) hacked = (1", nullptr);
  EXPECT_EQ(Eval("hacked"), "nil");
}

TEST_F(HostTest, GetLuaObjectGivesTheEntityScriptTableOrNil) {
  StartHost();
  WriteScript("SCRIPTS/Door.lua", "Door = {name = 'door'}");
  TEntityManager menu;
  TInterfaceMenu interface;
  interface.interfaceManager = &menu;
  gTInterfaceMenu = &interface;
  menu.CreateEntity(0, "Door1", "door.dff", "Door", 0);  // its script object from "SCRIPTS\Door.lua"
  menu.CreateEntity(0, "Plain", "plain.dff", nullptr, 0);
  // The function returns the very table stored as obj1, not a copy, so changes a script makes to
  // it are seen by the entity's own methods.
  EXPECT_EQ(Eval("GetLuaObject('Door1') == obj1"), "true");
  EXPECT_EQ(Eval("GetLuaObject('Plain')"), "nil");
  EXPECT_EQ(Eval("GetLuaObject('Nobody')"), "nil");
  // A surplus argument is an error, not ignored as in plain Lua functions.
  EXPECT_EQ(Run("GetLuaObject('Door1', 2)"),
            "error in function 'GetLuaObject'.\n     argument #2 is 'number'; '[no object]' expected.\n");
  interface.interfaceManager = nullptr;  // the menu owns its set; this one is the test's
}

TEST_F(HostTest, ClosingFromInsideAScriptIsRefused) {
  StartHost();
  WriteScript("SCRIPTS/Self.lua", "Self = {Update = function(self) CloseNow() end}");
  TScriptObject* object = gTScriptManager->CreateScriptObject("Self", nullptr);
  // Registered after the object is created, which works because Lua looks up the global CloseNow
  // only when Update runs.
  lua_register(L(), "CloseNow", [](lua_State*) {
    gTScriptManager->Close();
    return 0;
  });
  // Update enters the interpreter, which calls back into Close. Closing at that point would free
  // the state whose code is still on the call stack, so the request is logged and dropped.
  object->Update();
  EXPECT_NE(gTScriptManager->State(), nullptr);
  EXPECT_TRUE(log.Contains("SCRIPT ERROR in TScriptManager::Close(): a script is running"));
  EXPECT_EQ(Eval("obj1 ~= nil"), "true");
}

}  // namespace
