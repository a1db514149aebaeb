/*
 * Tests the layer between a Lua call and its C++ body: checking and converting arguments, pushing
 * results, and registering names. Small functions are attached to rows of the script table in
 * place of the usual bodies and note what they receive in globals, which the tests read after the
 * call. Bodies have to be attached before the host starts, because names are registered when the
 * script manager initialises and a row without a body is left out.
 */
#include "script/ScriptBinding.h"

#include <string>

#include "script/ScriptFixture.h"
#include "script/TScriptObject.h"

namespace {
using scripttest::ScriptTest;

// A test body in place of a family's for the life of the object.
class ScopedBody {
 public:
  // AttachScriptBody hands back the wrapper it replaces, and the destructor attaches that again.
  // Two objects on one row must therefore end in reverse order, as nested scopes do.
  ScopedBody(int index, TScriptWrapper wrapper) : index_(index), previous_(AttachScriptBody(index, wrapper)) {}
  ~ScopedBody() { AttachScriptBody(index_, previous_); }
  // A copy would put the previous body back a second time, perhaps over a newer one.
  ScopedBody(const ScopedBody&) = delete;
  ScopedBody& operator=(const ScopedBody&) = delete;

 private:
  int index_;
  TScriptWrapper previous_;
};

int gCalls = 0;
int32_t gLastInt = 0;
std::string gLastText;
bool gLastTextNull = false;

void SetNbLap(int32_t laps) {
  ++gCalls;
  gLastInt = laps;
}
int8_t IsEntity(const char* name) {
  ++gCalls;
  gLastTextNull = name == nullptr;
  gLastText = name ? name : "";
  return 1;
}
// 16777217 is 2^24 + 1, the first whole number that single precision cannot hold, so the script
// sees 16777216.
int32_t CurrentSystemTime() { return 16777217; }
// 200 leaves here as the byte 0xC8. The binding reads it as signed, 200 - 256 = -56, although the
// return type is unsigned.
uint8_t IsLucky(int32_t chances, int32_t) { return static_cast<uint8_t>(chances); }
float GetSpeed(const char*) { return 0.25f; }
const char* GetPodUserName() { return nullptr; }
const char* GetPhantomEntered() { return "Player2"; }

class BindingTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    gCalls = 0;
    StartHost();
  }
  // Members are built before SetUp runs, so these bodies are in place when StartHost registers the
  // functions. They are undone after TearDown, when the fixture is destroyed.
  ScopedBody laps{kScriptApi_SetNbLap, SV_SCRIPT_WRAPPER(SetNbLap)};
  ScopedBody entity{kScriptApi_IsEntity, SV_SCRIPT_WRAPPER(IsEntity)};
  ScopedBody time{kScriptApi_CurrentSystemTime, SV_SCRIPT_WRAPPER(CurrentSystemTime)};
  ScopedBody lucky{kScriptApi_IsLucky, SV_SCRIPT_WRAPPER(IsLucky)};
  ScopedBody speed{kScriptApi_GetSpeed, SV_SCRIPT_WRAPPER(GetSpeed)};
  ScopedBody user{kScriptApi_GetPodUserName, SV_SCRIPT_WRAPPER(GetPodUserName)};
  ScopedBody phantom{kScriptApi_GetPhantomEntered, SV_SCRIPT_WRAPPER(GetPhantomEntered)};
};

// The text must match to the character, line break included. Positions count from 1.
std::string Expected(const char* function, int position, const char* found, const char* expected) {
  return std::string("error in function '") + function + "'.\n     argument #" + std::to_string(position) + " is '" +
         found + "'; '" + expected + "' expected.\n";
}

TEST_F(BindingTest, BadCallsRaiseTheGameTextAndNeverReachTheBody) {
  struct Case {
    const char* call;
    const char* function;
    int position;
    const char* found;
    const char* expected;
  };
  // "[no object]" stands on either side: as what was found when an argument is missing, and as
  // what was expected when there is one too many.
  const Case cases[] = {
      {"StartClock('Pod', 1)", "StartClock", 3, "[no object]", "number"},
      {"IsEntity('Pod', 2)", "IsEntity", 2, "number", "[no object]"},
      {"IsEntity()", "IsEntity", 1, "[no object]", "string"},
      {"IsEntity({})", "IsEntity", 1, "table", "string"},
      {"IsEntity(print)", "IsEntity", 1, "cfunction", "string"},
      {"IsEntity(function() end)", "IsEntity", 1, "function", "string"},
      {"IsEntity(true)", "IsEntity", 1, "boolean", "string"},
      {"SetNbLap('three')", "SetNbLap", 1, "string", "number"},
      {"SetNbLap(nil)", "SetNbLap", 1, "nil", "number"},
      // Checking stops at the first bad argument.
      {"IsLucky({}, 'x', 3)", "IsLucky", 1, "table", "number"},
      {"IsLucky(1, 'x', 3)", "IsLucky", 2, "string", "number"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.call), Expected(c.function, c.position, c.found, c.expected)) << c.call;
  }
  EXPECT_EQ(gCalls, 0);
}

TEST_F(BindingTest, ArgumentsAreConvertedAsTheEngineTakesThem) {
  struct Case {
    const char* call;
    int32_t laps;
  };
  // Numbers pass through single precision and are then cut towards zero, so -3.9 gives -3. Values
  // out of range stop at the int32 limits, and the NaN of 0/0 gives 0. Text that Lua can read as a
  // number is accepted, with blanks and hexadecimal digits too.
  const Case cases[] = {
      {"SetNbLap(2.9)", 2},          {"SetNbLap(-3.9)", -3},           {"SetNbLap(-0.5)", 0},
      {"SetNbLap('3')", 3},          {"SetNbLap(' 0x10 ')", 16},       {"SetNbLap(16777217)", 16777216},
      {"SetNbLap(1e12)", INT32_MAX}, {"SetNbLap(-1e12)", INT32_MIN},   {"SetNbLap(0/0)", 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run(c.call), "") << c.call;
    EXPECT_EQ(gLastInt, c.laps) << c.call;
  }
  ASSERT_EQ(Run("IsEntity(12)"), "");
  EXPECT_EQ(gLastText, "12");
  ASSERT_EQ(Run("IsEntity(0.1)"), "");
  EXPECT_EQ(gLastText, "0.1");
  // For a string parameter nil is allowed and arrives as a null pointer. It is not the same as
  // leaving the argument out, which is an error, and a number parameter refuses nil.
  ASSERT_EQ(Run("IsEntity(nil)"), "");
  EXPECT_TRUE(gLastTextNull);
}

TEST_F(BindingTest, ResultsArePushedByKind) {
  EXPECT_EQ(Eval("IsEntity('x')"), "1");
  EXPECT_EQ(Eval("type(IsEntity('x'))"), "number");
  EXPECT_EQ(Eval("IsLucky(200, 0)"), "-56");  // a byte result is sign-extended
  EXPECT_EQ(Eval("CurrentSystemTime()"), "16777216");
  EXPECT_EQ(Eval("GetSpeed('Pod')"), "0.25");
  EXPECT_EQ(Eval("GetPodUserName()"), "nil");
  EXPECT_EQ(Eval("GetPhantomEntered()"), "Player2");
  // select('#') counts the results: a void function pushes none at all, not a nil.
  EXPECT_EQ(Eval("select('#', SetNbLap(1))"), "0");
}

TEST_F(BindingTest, OnlyAttachedBodiesAreRegisteredAndUnregisteringClearsEveryName) {
  EXPECT_EQ(Eval("type(SetNbLap)"), "function");
  {
    // Detaching the body does not touch the running host; the name goes only when Close and Init
    // register everything anew. The block's end attaches the test body again but does not register
    // it.
    ScopedBody none(kScriptApi_SetNbLap, nullptr);
    gTScriptManager->Close();
    gTScriptManager->Init();
    EXPECT_EQ(Eval("type(SetNbLap)"), "nil");
  }
  UnregisterScriptFunctions(L());
  for (const TScriptApiRow& row : kScriptApiRows) {
    lua_getglobal(L(), row.name);
    EXPECT_TRUE(lua_isnil(L(), -1)) << row.name;
    lua_pop(L(), 1);
  }
  // This function is registered apart from the table, so clearing the table's names leaves it.
  EXPECT_EQ(Eval("type(GetLuaObject)"), "function");
}

TEST_F(BindingTest, ABadCallInsideAScriptIsReportedAndEndsOnlyThatCall) {
  WriteScript("SCRIPTS/Bad.lua", "Bad = {Update = function(self) reached = 1; SetNbLap('x'); after = 1 end}");
  // Two updates show that the error ends the call and not the object: both runs set `reached`,
  // neither gets to `after`, and each logs its own pair of messages.
  TScriptObject* object = gTScriptManager->CreateScriptObject("Bad", nullptr);
  object->Update();
  object->Update();
  EXPECT_EQ(Eval("reached"), "1");
  EXPECT_EQ(Eval("after"), "nil");
  EXPECT_EQ(Count("lua error: " + Expected("SetNbLap", 1, "string", "number") + "\n"), 2);
  EXPECT_EQ(Count("LUA ERROR : Bad.Update()"), 2);
}

TEST_F(BindingTest, UserdataArgumentsAcceptUserdataAndNil) {
  const TScriptApiRow row = MakeScriptApiRow("TakesPointer", TScriptType::Void, {TScriptType::Userdata});
  // A Lua C function cannot have captures, so the row reaches the lambda through a static pointer.
  // It points at a local and is good only until the test ends.
  static const TScriptApiRow* checked;
  checked = &row;
  lua_register(L(), "TakesPointer", [](lua_State* L) {
    // The check comes first because on a bad argument it raises a Lua error and leaves the
    // function, before the pointer is read.
    script_binding::CheckArguments(L, *checked);
    lua_pushboolean(L, script_binding::ArgUserdata(L, 1) != nullptr);
    return 1;
  });
  lua_pushlightuserdata(L(), &gCalls);
  lua_setglobal(L(), "pointer");
  EXPECT_EQ(Eval("TakesPointer(pointer)"), "true");
  EXPECT_EQ(Eval("TakesPointer(nil)"), "false");
  EXPECT_EQ(Run("TakesPointer('x')"), Expected("TakesPointer", 1, "string", "userdata"));
}

}  // namespace
