#include <gtest/gtest.h>

#include <filesystem>

#include "EntityFixture.h"
#include "script/ScriptFncEntityAnim.h"

namespace {

using EntityAnimScript = EntityFixture;

// Loading an animation makes an entity with a model animated on its model; names that are no
// plain file names and entities without a model load nothing.
TEST_F(EntityAnimScript, LoadingNeedsAModelAndAPlainName) {
  std::filesystem::create_directories(dir.Path() / "OBJETS3D");
  WriteModel((dir.Path() / "OBJETS3D" / "rock.dff").string());
  TEntity* rock = Create(kEntityObject, "rock", "rock.dff");
  ASSERT_NE(rock->clump, nullptr);
  TEntity* bare = Create(kEntityObject, "bare", nullptr);

  EXPECT_EQ(LoadEntityAnimation(rock, "..\\spin"), 0);
  EXPECT_TRUE(log.Contains("ERROR in LoadEntityAnim(..\\spin): not a plain animation name !"));
  EXPECT_EQ(rock->flags & kEntityAnimated, 0);

  EXPECT_EQ(LoadEntityAnimation(rock, "spin"), 0) << "the model has no hierarchy to animate";
  EXPECT_EQ(rock->flags & kEntityAnimated, kEntityAnimated);
  EXPECT_EQ(rock->anim.clump, rock->clump);
  EXPECT_EQ(LoadEntityAnimation(bare, "spin"), 0);
  EXPECT_EQ(bare->flags & kEntityAnimated, 0);
  EXPECT_EQ(LoadEntityAnimation(nullptr, "spin"), 0);
}

}  // namespace
