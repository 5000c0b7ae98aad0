#pragma once
// The built-in thermal self tests: small problems with known answers, no
// input files. Each prints one line per case on standard output and is true
// only when every case passes.
namespace thermal_network {

bool runThermalConductionAnalyticUnitTests();
bool runThermalNetworkUnitTests();
bool runThermalFEMHUnitTests();

}  // namespace thermal_network
