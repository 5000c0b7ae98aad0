/*
 * Turns the face pairs of an earlier pairing run into gap conductances for reporting, without
 * touching any matrix or temperature. Each pairing with its diagnostic enabled gets one film
 * coefficient from its settings, which is multiplied by the area of every accepted pair, and the
 * products are summed as parallel paths between the two surfaces. The computation must return true
 * before its rows and summaries are handed to the two CSV writers, which print them as they stand.
 */
#include "thermal_analysis/GapThermalDiagnostics.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "core/io/CsvCell.h"
#include "core/io/WrittenFile.h"
#include "input/DeclaredDomains.h"
#include "input/SettingsDeclaration.h"
#include "thermal_analysis/GapThermalCoupling.h"

namespace thermal_analysis {

namespace {

// The pairing's film coefficient; false with the message for a mode it
// cannot give one by.
bool filmCoefficient(const config::GapPairingDiagnosticSpec& p, GapThermalSummary& s, std::string& error) {
  const config::ThermalDiagnosticSettings& d = p.thermal_diagnostic;
  const std::string prefix = "gap thermal diagnostic '" + p.name + "'";
  // Refusing undeclared words here leaves the final else to a word that is declared but has no
  // branch below, which throws instead of reporting a settings error.
  if (!io::declaredWordAsGiven(
          io::settings::declaredKey("thermal_network/gap_pairing_diagnostics/thermal_diagnostic", "mode"), d.mode)) {
    error = prefix + " uses unsupported mode '" + d.mode + "'.";
    return false;
  }
  if (d.mode == "h") {
    // Zero is allowed and gives pairs of zero conductance and infinite resistance. The
    // conductivity and thickness of the summary are not set in this mode.
    if (d.h < 0.0) {
      error = prefix + " requires h >= 0 for mode=h.";
      return false;
    }
    s.h_equiv = d.h;
  } else if (d.mode == "k_over_gap") {
    // The negated comparisons also refuse NaN, which a plain k <= 0 test would let through.
    if (!(d.k > 0.0) || !(d.gap_thickness > 0.0)) {
      error = prefix + " requires k > 0 and gap_thickness > 0 for mode=k_over_gap.";
      return false;
    }
    // With k = 0.03 and a thickness of 0.001 this gives 30.
    s.h_equiv = d.k / d.gap_thickness;
    s.k_gap = d.k;
    s.gap_thickness = d.gap_thickness;
  } else {
    throw std::logic_error("gap thermal diagnostic mode '" + d.mode + "' is declared but has no model");
  }
  // A NaN h passes the sign check; report it rather than print NaN rows.
  if (!std::isfinite(s.h_equiv)) {
    // Infinity ends here as well, whether given as h or reached by overflow in k / gap_thickness.
    error = prefix + " computed a non-finite h_equiv.";
    return false;
  }
  return true;
}

}  // namespace

// Face pairs are matched to pairings by name, and the rows come out grouped in the order of the
// pairings. On false, error holds the message, but the output of pairings handled before the
// failing one is still in rows and summaries.
bool computeGapThermalDiagnostics(const std::vector<config::GapPairingDiagnosticSpec>& pairings,
                                  const std::vector<GapFacePairRow>& pairRows,
                                  std::vector<GapThermalDiagnosticRow>& rows, std::vector<GapThermalSummary>& summaries,
                                  std::string& error) {
  rows.clear();
  summaries.clear();
  error.clear();
  for (const config::GapPairingDiagnosticSpec& p : pairings) {
    if (!p.thermal_diagnostic.enabled) continue;
    GapThermalSummary s;
    s.pairing_name = p.name;
    s.mode = p.thermal_diagnostic.mode;
    if (!filmCoefficient(p, s, error)) return false;
    // The extremes start reversed so that the first counted pair replaces both.
    double minimum = DBL_MAX, maximum = -DBL_MAX;
    for (const GapFacePairRow& pair : pairRows) {
      if (pair.pairing_name != p.name) continue;
      GapThermalDiagnosticRow row;
      row.pairing_name = pair.pairing_name;
      row.pair_id = pair.pair_id;
      row.accepted = pair.accepted;
      row.source_face_index = pair.source_face_index;
      row.target_face_index = pair.target_face_index;
      row.effective_pair_area = pair.effective_pair_area;
      row.h_equiv = s.h_equiv;
      row.gap_thickness = s.gap_thickness;
      row.k_gap = s.k_gap;
      // Stays infinite for a rejected pair, a pair without area or a zero film coefficient.
      row.pair_resistance = INFINITY;
      // Pairs failing this test still get a row, but enter neither the count nor the sums.
      if (pair.accepted == 1 && pair.effective_pair_area > 0.0) {
        row.pair_conductance = s.h_equiv * pair.effective_pair_area;
        if (row.pair_conductance > 0.0) row.pair_resistance = 1.0 / row.pair_conductance;
        ++s.accepted_pair_count;
        s.accepted_effective_area_sum += pair.effective_pair_area;
        // Parallel paths add: h = 30 on areas 0.02 and 0.01 gives 0.6 and 0.3, a total of 0.9, an
        // average of 0.45 and an equivalent resistance of about 1.11.
        s.total_conductance += row.pair_conductance;
        if (row.pair_conductance < minimum) minimum = row.pair_conductance;
        if (row.pair_conductance > maximum) maximum = row.pair_conductance;
      }
      row.source_r = pair.source_r;
      row.target_r = pair.target_r;
      row.source_theta = pair.source_theta;
      row.target_theta = pair.target_theta;
      row.delta_r = pair.delta_r;
      row.delta_theta = pair.delta_theta;
      row.delta_z = pair.delta_z;
      row.normal_dot = pair.normal_dot;
      rows.push_back(row);
    }
    // Keeps the starting extremes out of the summary and avoids dividing by zero when no pair was
    // counted.
    if (s.accepted_pair_count >= 1) {
      s.min_pair_conductance = minimum;
      s.max_pair_conductance = maximum;
      s.avg_pair_conductance = s.total_conductance / s.accepted_pair_count;
    }
    s.equivalent_resistance = s.total_conductance > 0.0 ? 1.0 / s.total_conductance : INFINITY;
    // A pairing without any face pairs still gets its summary, with infinite resistance.
    summaries.push_back(s);
  }
  return true;
}

bool writeGapThermalDiagnosticsCsv(const char* path, const std::vector<GapThermalDiagnosticRow>& rows) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs(
      "pairing_name,pair_id,accepted,source_face_index,target_face_index,effective_pair_area,h_equiv,gap_thickness,"
      "k_gap,pair_conductance,pair_resistance,source_r,target_r,source_theta,target_theta,delta_r,delta_theta,"
      "delta_z,normal_dot\n",
      file);
  // The arguments must keep the order of the header's columns. Resistance goes in as text because
  // it may be infinite.
  for (const GapThermalDiagnosticRow& r : rows)
    std::fprintf(file, "%s,%d,%d,%d,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%s,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e\n",
                 io::csvCell(r.pairing_name).c_str(), r.pair_id, r.accepted, r.source_face_index, r.target_face_index,
                 r.effective_pair_area, r.h_equiv, r.gap_thickness, r.k_gap, r.pair_conductance,
                 resistanceText(r.pair_resistance).c_str(), r.source_r, r.target_r, r.source_theta, r.target_theta,
                 r.delta_r, r.delta_theta, r.delta_z, r.normal_dot);
  return io::closeWritten(file, path);
}

// Here k_gap comes before gap_thickness, the reverse of the per-pair file.
bool writeGapThermalSummaryCsv(const char* path, const std::vector<GapThermalSummary>& summaries) {
  if (path == nullptr) return false;
  std::FILE* file = io::openWritten(path);
  if (file == nullptr) return false;
  std::fputs(
      "pairing_name,mode,accepted_pair_count,accepted_effective_area_sum,h_equiv,k_gap,gap_thickness,"
      "total_conductance,equivalent_resistance,min_pair_conductance,max_pair_conductance,avg_pair_conductance\n",
      file);
  for (const GapThermalSummary& s : summaries)
    std::fprintf(file, "%s,%s,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%s,%.15e,%.15e,%.15e\n",
                 io::csvCell(s.pairing_name).c_str(), io::csvCell(s.mode).c_str(), s.accepted_pair_count,
                 s.accepted_effective_area_sum, s.h_equiv, s.k_gap, s.gap_thickness, s.total_conductance,
                 resistanceText(s.equivalent_resistance).c_str(), s.min_pair_conductance, s.max_pair_conductance,
                 s.avg_pair_conductance);
  return io::closeWritten(file, path);
}

}  // namespace thermal_analysis
