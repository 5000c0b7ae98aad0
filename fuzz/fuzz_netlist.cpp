// Thermal network netlists, as text and as a file.
#include <string>

#include "FuzzSupport.h"
#include "thermal_network/NetworkSpiceParser.h"

// Both forms share one refusalIsFine, so the file is parsed only when parseText returns without
// throwing, and into the same model and error text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::InputScope scope;
  fuzzsupport::writeInput("network.net", data, size);
  fuzzsupport::refusalIsFine([&] {
    config::NetworkModel model;
    std::string error;
    thermal_network::NetworkSpiceParser().parseText(std::string(reinterpret_cast<const char*>(data), size), model,
                                                    error);
    thermal_network::NetworkSpiceParser().parseFile("network.net", model, error);
  });
  return 0;
}
