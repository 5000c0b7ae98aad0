#pragma once
// Test fixture base for tests that change the run's configuration record:
// each test starts from and leaves behind a freshly reset record.
#include <gtest/gtest.h>

#include "core/config/Conditions.h"

namespace testsupport {

class FreshConditions : public testing::Test {
 protected:
  void SetUp() override { config::resetConditions(); }
  void TearDown() override { config::resetConditions(); }
};

}  // namespace testsupport
