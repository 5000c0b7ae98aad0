#pragma once
// Networks of the thermal tests, written as netlists.
#include <string>

#include <gtest/gtest.h>

#include "thermal_network/NetworkSpiceParser.h"

namespace networktests {

inline config::NetworkModel parse(const std::string& text) {
  config::NetworkModel model;
  std::string error;
  EXPECT_TRUE(thermal_network::NetworkSpiceParser().parseText(text, model, error)) << error;
  return model;
}

}  // namespace networktests
