#include "script/ScriptChunk.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "script/ScriptLua.h"
#include "script/TScriptManager.h"

namespace {
struct TChunk {
  const char* text;
  size_t length;
  const char* name;
  bool syntaxError = false;
  bool compiles = true;
  int lastGoodLine = 0;  // the prefix of whole lines worth trying after a syntax error
};

// The line number after the first ":<digits>:" of a message, or 0.
int LineAfterColon(const char* message) {
  for (const char* p = std::strchr(message, ':'); p; p = std::strchr(p + 1, ':')) {
    char* end;
    const long line = std::strtol(p + 1, &end, 10);
    if (end != p + 1 && *end == ':') return static_cast<int>(line);
  }
  return 0;
}

// The last line that may hold whole statements before the error: above the error line, and
// above a block the parser reports unclosed ("to close 'function' at line N").
int LastGoodLine(const char* message) {
  int line = LineAfterColon(message) - 1;
  if (const char* open = std::strstr(message, "at line ")) {
    const int opened = std::atoi(open + 8) - 1;
    if (opened >= 0 && opened < line) line = opened;
  }
  return line;
}

int RunWhole(lua_State* L) {
  auto* chunk = static_cast<TChunk*>(lua_touserdata(L, 1));
  if (luaL_loadbuffer(L, chunk->text, chunk->length, chunk->name) != LUA_OK) {
    chunk->syntaxError = true;
    const char* message = lua_tostring(L, -1);
    chunk->lastGoodLine = message ? LastGoodLine(message) : 0;
    return lua_error(L);
  }
  lua_call(L, 0, 0);
  return 0;
}

// Runs the prefix when it compiles; a prefix that does not compile is no error.
int RunPrefix(lua_State* L) {
  auto* chunk = static_cast<TChunk*>(lua_touserdata(L, 1));
  chunk->compiles = luaL_loadbuffer(L, chunk->text, chunk->length, chunk->name) == LUA_OK;
  if (chunk->compiles) lua_call(L, 0, 0);
  return 0;
}
}  // namespace

int RunScriptChunk(TScriptManager& manager, const char* text, size_t length, const char* chunkName) {
  TChunk chunk{text, length, chunkName};
  const int status = manager.ProtectedCall(RunWhole, &chunk);
  if (!chunk.syntaxError || chunk.lastGoodLine <= 0) return status;
  std::vector<size_t> lineEnds;
  for (size_t i = 0; i < length && static_cast<int>(lineEnds.size()) < chunk.lastGoodLine; ++i)
    if (text[i] == '\n') lineEnds.push_back(i + 1);
  for (size_t k = lineEnds.size(); k > 0; --k) {
    TChunk prefix{text, lineEnds[k - 1], chunkName};
    manager.ProtectedCall(RunPrefix, &prefix);
    if (prefix.compiles) break;
  }
  return status;
}
