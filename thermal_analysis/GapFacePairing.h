#pragma once
// Pairing of the faces of two surfaces that face each other across an air
// gap: every source face with the target face most nearly opposite it about
// the z axis, judged against the pairing's limits, with a summary per
// pairing of how well the two surfaces match.
#include <map>
#include <string>
#include <vector>

#include "core/config/ThermalAnalysisSpecs.h"
#include "core/config/ThermalSurfaceGroup.h"

namespace fem {
class Mesh;
}

namespace thermal_analysis {

struct GapFacePairRow {
  std::string pairing_name;
  int pair_id = 0;
  std::string source_surface, target_surface;
  int source_face_index = 0, target_face_index = 0;
  double source_centroid_x = 0.0, source_centroid_y = 0.0, source_centroid_z = 0.0;
  double target_centroid_x = 0.0, target_centroid_y = 0.0, target_centroid_z = 0.0;
  double source_r = 0.0, target_r = 0.0;
  double source_theta = 0.0, target_theta = 0.0;
  double delta_r = 0.0, delta_theta = 0.0, arc_distance = 0.0, delta_z = 0.0;
  double centroid_distance = 0.0;
  double source_area = 0.0, target_area = 0.0, effective_pair_area = 0.0;
  double source_normal_x = 0.0, source_normal_y = 0.0, source_normal_z = 0.0;
  double target_normal_x = 0.0, target_normal_y = 0.0, target_normal_z = 0.0;
  double normal_dot = 0.0;
  double score = 0.0;
  int accepted = 0;
};

// Minimum, maximum and average of one quantity over the accepted pairs.
struct GapPairStatistic {
  double min = 0.0, max = 0.0, avg = 0.0;
};

struct GapPairSummary {
  std::string pairing_name, source_surface, target_surface;
  int source_face_count = 0, target_face_count = 0;
  int paired_source_face_count = 0, unique_target_face_count = 0, unpaired_source_face_count = 0;
  int duplicate_target_pair_count = 0, accepted_pair_count = 0, rejected_pair_count = 0;
  int accepted_unique_target_face_count = 0, accepted_duplicate_target_pair_count = 0;
  double source_total_area = 0.0, target_total_area = 0.0;
  double effective_pair_area_sum = 0.0, accepted_effective_pair_area_sum = 0.0;
  double rejected_effective_pair_area_sum = 0.0;
  // |delta_r|, |delta_z|, |delta_theta| and normal_dot; the file gives them
  // twice (plain and accepted_), both over the accepted pairs.
  GapPairStatistic gap_distance, delta_z, abs_delta_theta, normal_dot;
};

void fillGapPairRow(const config::GapPairingDiagnosticSpec& pairing, const config::ThermalSurfaceFace& source,
                    const config::ThermalSurfaceFace& target, int pairId, int sourceIndex, int targetIndex,
                    bool accepted, GapFacePairRow& row);

bool computeGapPairingDiagnostics(fem::Mesh* mesh, const std::vector<config::GapPairingDiagnosticSpec>& pairings,
                                  const std::map<std::string, int>& namedSurfaces,
                                  const std::map<std::string, config::ThermalSurfaceGroup>& autoGroups,
                                  std::vector<GapFacePairRow>& rows, std::vector<GapPairSummary>& summaries,
                                  std::string& error);

bool writeGapFacePairsCsv(const char* path, const std::vector<GapFacePairRow>& rows);
bool writeGapPairSummaryCsv(const char* path, const std::vector<GapPairSummary>& summaries);

}  // namespace thermal_analysis
