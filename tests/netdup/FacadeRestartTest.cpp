// A program that stops the middleware and starts it again (the game does so for each network game): the
// first run's leave silenced exceptions out of the program's callbacks, the next start hears of them again.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "Facade/ProductFacade.h"
#include "Utility/ExceptionGuard.h"

namespace {

bool ThrowGuarded() {
  return GuardUserCallback("ApplicationCtrlInterface", "StationEvent", false, [] { throw std::runtime_error("callback"); });
}

TEST(FacadeRestart, ASecondStartPropagatesTheExceptionsTheFirstLeaveSilenced) {
  auto pFacade = std::make_unique<NetDup>();
  ASSERT_TRUE(pFacade->IsValid());
  pFacade.reset();
  EXPECT_FALSE(ThrowGuarded());
  pFacade = std::make_unique<NetDup>();
  ASSERT_TRUE(pFacade->IsValid());
  EXPECT_THROW(ThrowGuarded(), std::runtime_error);
}

}  // namespace
