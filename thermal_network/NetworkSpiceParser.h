#pragma once
// The netlist text of a lumped thermal network: one element per line, in the
// manner of a circuit netlist ("RTH r1 n1 amb 2.0"). Node ids follow the
// order in which the text first names the nodes.
#include <string>

#include "core/config/ThermalNetworkModel.h"

namespace thermal_network {

class NetworkSpiceParser {
 public:
  // Clears the model and reads the text line by line; false at the first
  // rejected line with "line N: ..." in error (earlier lines stay in the model).
  bool parseText(const std::string& text, config::NetworkModel& model, std::string& error) const;
  // The same from a file; a file that cannot be read leaves the model alone.
  bool parseFile(const std::string& path, config::NetworkModel& model, std::string& error) const;
};

}  // namespace thermal_network
