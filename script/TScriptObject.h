#pragma once
#include <cstdint>

// The Lua side of one engine object (entity, pod module, track, game mode): a table cloned
// from its class table, kept in the Lua global "obj<number>". Each method calls the Lua
// method of the same name with the table as self; a missing method or a script error is
// logged ("LUA ERROR : <class>.<method>(...)") and the game goes on. Made and owned by the
// script manager; it lives until the interpreter is next closed.
class TScriptObject {
 public:
  TScriptObject(const char* className, int32_t number);

  void Update();
  void Init();
  void ReInit();
  void Take();
  void End();
  void Fnc1();
  void Fnc2();
  void Fnc3();
  void KillSfx();
  void Clock(int32_t parameter);
  // Calls the method named like the popup that closed, with (self, value, code).
  void Popup(int32_t value, int32_t code, const char* method);
  void Notify(int32_t code);

  char className[64];   // the script the object was cloned from; also names it in the logs
  char globalName[16];  // "obj<number>"
  int32_t number;

 private:
  // Calls the method with up to two integer arguments; false when the call failed.
  bool Call(const char* method, int argumentCount, int32_t first = 0, int32_t second = 0);
  void CallWithoutArguments(const char* method);
};
