/*
 * Guards the table of script functions by counting its rows, result types and parameter types and
 * by looking up a few names. Adding, removing or retyping a function changes these totals, so the
 * numbers here have to be changed together with the table.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "script/ScriptApiTable.h"

namespace {

TEST(ScriptApiTable, HoldsEveryFunctionOnceWithItsTypeCounts) {
  ASSERT_EQ(kScriptApiCount, 738);
  std::set<std::string> names;
  std::map<TScriptType, int> results;
  std::map<TScriptType, int> params;
  int mostParams = 0;
  for (const TScriptApiRow& row : kScriptApiRows) {
    names.insert(row.name);
    ++results[row.result];
    for (int i = 0; i < row.paramCount; ++i) ++params[row.params[i]];
    mostParams = std::max(mostParams, static_cast<int>(row.paramCount));
  }
  // The set keeps one of each name, so a size equal to the row count means that no name is
  // repeated.
  EXPECT_EQ(names.size(), 738u);
  // The five result counts add up to 738, which leaves no row with another result type.
  EXPECT_EQ(results[TScriptType::Void], 206);
  EXPECT_EQ(results[TScriptType::Byte], 299);
  EXPECT_EQ(results[TScriptType::Int], 128);
  EXPECT_EQ(results[TScriptType::Float], 39);
  EXPECT_EQ(results[TScriptType::String], 66);
  EXPECT_EQ(params[TScriptType::String], 518);
  EXPECT_EQ(params[TScriptType::Userdata], 1);
  EXPECT_EQ(params[TScriptType::Int], 424);
  EXPECT_EQ(params[TScriptType::Float], 168);
  EXPECT_EQ(mostParams, 17);
}

TEST(ScriptApiTable, NearNamesAreSeparateFunctions) {
  // Pairs that differ by one letter or only by case, as Lua's names are case-sensitive.
  for (const char* name : {"NotifyToEntiy", "NotifyToEntity", "GetPlayerName", "getPlayerName"}) {
    int found = 0;
    for (const TScriptApiRow& row : kScriptApiRows) found += std::string(row.name) == name;
    EXPECT_EQ(found, 1) << name;
  }
  EXPECT_EQ(std::string(kScriptApiRows[kScriptApi_StartClock].name), "StartClock");
  EXPECT_EQ(kScriptApiRows[kScriptApi_StartClock].paramCount, 3);
}

}  // namespace
