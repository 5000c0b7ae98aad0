// The tests and the engine they link are built with the standard library's
// bounds checks: a read past a container's end stops the test instead of
// passing on whatever lies beyond it.
#include <gtest/gtest.h>

#include <vector>

TEST(BoundsChecks, StopAReadPastAContainersEnd) {
#ifndef _GLIBCXX_ASSERTIONS
  FAIL() << "the tests are built without _GLIBCXX_ASSERTIONS";
#endif
  const std::vector<int> one(1, 7);
  const std::size_t past = one.size();
  EXPECT_DEATH(
      {
        volatile int read = one[past];
        (void)read;
      },
      "");
}
