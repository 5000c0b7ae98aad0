#pragma once
// The node split of the interface thermal resistances: before numbering,
// one side of every interface gets its own copy of each interface node, so
// that the two sides can be joined by conductances instead of sharing a
// temperature.
#include <map>
#include <string>
#include <vector>

#include "core/config/InterfaceResistanceRows.h"
#include "core/config/ThermalAnalysisSpecs.h"
#include "core/config/ThermalSurfaceGroup.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

// Splits the nodes of every enabled interface resistance's faces.
// The three lists are emptied first; on success the mesh holds the
// duplicates (appended with ascending ids after the original nodes), every
// split-side element that uses an interface node refers to its duplicate,
// and so do the faces of those elements in the groups. False with one
// message at the first bad interface resistance; the mesh is then unchanged.
bool prepareInterfaceThermalResistanceNodeSplits(fem::Mesh* mesh,
                                                 const std::vector<config::InterfaceThermalResistanceSpec>& specs,
                                                 std::map<std::string, config::ThermalSurfaceGroup>* groups,
                                                 std::vector<config::InterfaceThermalResistanceNodePairRow>& pairs,
                                                 std::vector<config::InterfaceThermalResistanceNodeSplitRow>& splits,
                                                 std::vector<config::InterfaceThermalResistanceSummary>& summaries,
                                                 std::string& error);

// The split of a run: the run configuration's interface resistances and groups,
// the rows stored back in the run configuration. False with the reason; an
// enabled resistance that reaches no face is warned about by name.
bool splitInterfaceNodesOfRun(fem::Mesh* mesh, std::string& error);

// "a"/"side_a" in any case.
bool isSplitSideA(const std::string& text);
// Ids joined by ";" (3;5).
std::string joinIntList(const std::vector<int>& ids);

// "thermal_interface_resistance_node_splits.csv".
bool writeInterfaceThermalResistanceNodeSplitsCsv(
    const char* path, const std::vector<config::InterfaceThermalResistanceNodeSplitRow>& rows);

}  // namespace thermal_analysis
