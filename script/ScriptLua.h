#pragma once
// The interpreter's C interface, for the script system's own sources only.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
