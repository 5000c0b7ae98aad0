/*
 * Turns the requested volume heat into one heat density per volume element and records how the
 * heat was placed. Imported densities and those of the configured sources are kept in separate
 * maps of the global conditions, so that each can be totalled on its own. Every source selects its
 * elements by property id, adds its density to them and appends result rows; only when all sources
 * have succeeded are the two maps merged into element_qvol and the table written. The first
 * failure stops the work, with its reason in the error text. The results of an earlier call are
 * cleared at the start, so the steps can be repeated.
 */
#include "assembly/ThermalVolumeHeatSources.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "core/io/StepFileTable.h"
#include "core/io/WrittenFile.h"
#include "core/config/Conditions.h"
#include "core/io/Logs.h"
#include "core/mesh/Mesh.h"

namespace fem {

namespace {

using HeatSource = config::Conditions::THERMAL_VOLUME_HEAT_SOURCE;
using HeatSourcePhase = config::Conditions::THERMAL_VOLUME_HEAT_SOURCE_PHASE;
using HeatSourceRow = config::Conditions::THERMAL_VOLUME_HEAT_SOURCE_RESULT;

// The one distribution that apply accepts. It is compared exactly, upper and lower case included,
// unlike the mode.
const char kDistribution[] = "uniform_by_target_volume";
const char* const kReport = io::kVolumeHeatSourcesTable;

// Changes only the letters A to Z, whatever the locale, so other bytes, such as those of UTF-8
// text, pass unchanged.
std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The property id of a volume element: the import's entry for it, else its
// bound material's id, else the number read from the mesh file.
int elementPropertyId(const fem::VolumeElement& element) {
  const auto& imported = conditions.bdf_import_input.element_property_ids;
  const auto entry = imported.find(element.id);
  if (entry != imported.end()) return entry->second;
  if (!element.materialAssigned) return element.materialNumber;
  // An element marked as assigned but without a material gets 0, so only a source that lists
  // property id 0 can select it.
  return element.materialProperty != nullptr ? element.materialProperty->id : 0;
}

// What one list of property ids selects: the element ids in mesh order, their summed volume, and
// the ids that were really found, which the validation compares with the requested ones.
struct Targets {
  std::vector<int> elementIds;
  std::set<int> matchedPropertyIds;
  double volume = 0.0;
};

// Goes over the elements once and looks each property up in a set, so an id listed twice does not
// count its volume twice. With ids 5, 5 and two elements of property 5 with volumes 2 and 3, the
// volume is 5.
void collectThermalVolumeHeatTargetElements(const std::vector<fem::VolumeElement>& elements,
                                            const std::vector<int>& propertyIds, Targets& out) {
  out = Targets();
  const std::set<int> wanted(propertyIds.begin(), propertyIds.end());
  for (const fem::VolumeElement& element : elements) {
    const int property = elementPropertyId(element);
    if (wanted.count(property) == 0) continue;
    out.elementIds.push_back(element.id);
    out.matchedPropertyIds.insert(property);
    out.volume += element.volume;
  }
}

// Every requested id must have at least one element. Without this check, the heat of a total_heat
// source with a mistyped id would be squeezed into the remaining targets unnoticed. For ids 3 and
// 7 with only 3 matched, the error names 7; of several unmatched ids the smallest is named.
bool validateThermalVolumeHeatTargetProperties(const std::string& label, const std::vector<int>& propertyIds,
                                               const std::set<int>& matched, std::string& error) {
  if (propertyIds.empty()) {
    error = label + " has no target property_ids.";
    return false;
  }
  const std::set<int> distinct(propertyIds.begin(), propertyIds.end());
  for (int id : distinct) {
    if (matched.count(id) != 0) continue;
    error = label + " references property_id " + std::to_string(id) +
            ", but no volume elements use that property.";
    return false;
  }
  return true;
}

// Sums volume times imported density over the given elements; an element of volume 2 with density
// 10 gives 20, and one without an imported density adds nothing. It reads the imported map alone,
// so heat added by earlier sources does not show up here.
double bdfQvolHeatForElements(const std::vector<fem::VolumeElement>& elements,
                              const std::vector<int>& elementIds) {
  if (elementIds.empty()) return 0.0;
  const std::set<int> ids(elementIds.begin(), elementIds.end());
  const auto& imported = conditions.bdf_import_input.element_bdf_qvol;
  double heat = 0.0;
  for (const fem::VolumeElement& element : elements) {
    if (ids.count(element.id) == 0) continue;
    const auto density = imported.find(element.id);
    if (density != imported.end()) heat += element.volume * density->second;
  }
  return heat;
}

std::string joinIntVectorForCsv(const std::vector<int>& ids) {
  std::string text;
  for (size_t i = 0; i < ids.size(); ++i) {
    // A comma would split the list over several CSV columns, so ids 3 and 7 are joined as 3|7. The
    // input order and repeated ids are kept.
    if (i > 0) text += "|";
    text += std::to_string(ids[i]);
  }
  return text;
}

// Applies one source at a time to the shared conditions. It holds references to the element list
// and the error text, so both must outlive it. Nothing is rolled back on failure: densities and
// rows added before it stay until the next applyThermalVolumeHeatSources clears them.
class HeatSourceApplication {
 public:
  HeatSourceApplication(const std::vector<fem::VolumeElement>& elements, std::string& error)
      : elements(elements), error(error) {}

  bool apply(const HeatSource& source);

 private:
  bool applyTargetHeat(const HeatSource& source, const std::string& mode, const std::string& label);
  bool applyCoilPhase(const HeatSource& source, const std::string& mode, const HeatSourcePhase& phase);
  void addDensity(const std::vector<int>& elementIds, double density);
  void addRow(const HeatSourceRow& row, double heat);

  const std::vector<fem::VolumeElement>& elements;
  std::string& error;
};

void HeatSourceApplication::addDensity(const std::vector<int>& elementIds, double density) {
  auto& json = conditions.bdf_import_input.element_json_qvol;
  // A missing entry starts at 0, so sources that share an element add up: densities 100 and 50
  // give 150.
  for (int id : elementIds) json[id] += density;
}

// The heat must equal the row's json_volume_heat_for_target, as both callers ensure; otherwise the
// total would no longer match the sum of the rows.
void HeatSourceApplication::addRow(const HeatSourceRow& row, double heat) {
  auto& input = conditions.thermal_volume_heat_sources_input;
  input.heat_source_results.push_back(row);
  input.total_json_volume_heat += heat;
}

bool HeatSourceApplication::apply(const HeatSource& source) {
  const std::string label = "thermal_volume_heat_sources source '" + source.name + "'";
  // The lowered spelling is what goes on into the rows, and writeReport relies on it when it picks
  // out the coil rows.
  const std::string mode = lowerAscii(source.mode);
  if (source.name.empty()) {
    error = "thermal_volume_heat_sources entry has empty name.";
    return false;
  }
  if (source.distribution != kDistribution) {
    error = label + " has unsupported distribution '" + source.distribution + "'.";
    return false;
  }
  if (mode == "total_heat") {
    if (source.total_heat < 0.0 || source.modeled_fraction < 0.0) {
      error = label + " requires total_heat >= 0 and modeled_fraction >= 0.";
      return false;
    }
    return applyTargetHeat(source, mode, label);
  }
  if (mode == "heat_density") {
    if (source.qvol < 0.0) {
      error = label + " requires qvol >= 0.";
      return false;
    }
    return applyTargetHeat(source, mode, label);
  }
  if (mode == "coil_copper_loss") {
    if (source.modeled_length_ratio < 0.0) {
      error = label + " has negative modeled_length_ratio.";
      return false;
    }
    // Written as a negated range so that NaN is refused as well, since every comparison with it is
    // false.
    if (!(source.coil_fill_factor > 0.0 && source.coil_fill_factor <= 1.0)) {
      error = label + " requires 0 < coil_fill_factor <= 1.";
      return false;
    }
    if (source.phases.empty()) {
      error = label + " has no phases.";
      return false;
    }
    // Each phase has its own targets, loss and result row. The first one that fails ends the
    // source, with the phases before it already added.
    for (const HeatSourcePhase& phase : source.phases)
      if (!applyCoilPhase(source, mode, phase)) return false;
    return true;
  }
  error = label + " has unsupported mode '" + source.mode + "'.";
  return false;
}

// Handles both modes that give heat directly: total_heat fixes the heat and derives the density,
// heat_density does the reverse. The checks come before addDensity, so a refused source changes no
// density.
bool HeatSourceApplication::applyTargetHeat(const HeatSource& source, const std::string& mode,
                                            const std::string& label) {
  Targets targets;
  collectThermalVolumeHeatTargetElements(elements, source.target_property_ids, targets);
  if (!validateThermalVolumeHeatTargetProperties(label, source.target_property_ids,
                                                 targets.matchedPropertyIds, error))
    return false;
  // The total_heat branch divides by this volume, so it must be above 0; the negated test also
  // stops a NaN volume.
  if (targets.elementIds.empty() || !(targets.volume > 0.0)) {
    error = label + " has zero target volume.";
    return false;
  }
  double heat = 0.0;
  double density = 0.0;
  // With total_heat 100, modeled_fraction 0.5 and a target volume of 2, the heat is 50 and the
  // density 25. A heat_density source with qvol 25 on the same volume also gives 50;
  // modeled_fraction plays no part there.
  if (mode == "total_heat") {
    heat = source.total_heat * source.modeled_fraction;
    density = heat / targets.volume;
  } else {
    density = source.qvol;
    heat = source.qvol * targets.volume;
  }
  // Imported heat is only reported beside the new heat; it neither reduces nor scales the density
  // of the source.
  const double imported = bdfQvolHeatForElements(elements, targets.elementIds);
  addDensity(targets.elementIds, density);

  HeatSourceRow row;
  row.source_name = source.name;
  row.mode = mode;
  row.property_ids = joinIntVectorForCsv(source.target_property_ids);
  row.target_property_ids = row.property_ids;
  row.input_total_heat = source.total_heat;
  // Length ratio and fill factor belong to coil sources, so the row carries the neutral value 1
  // for both.
  row.modeled_length_ratio = 1.0;
  row.modeled_fraction = source.modeled_fraction;
  row.assigned_heat = heat;
  row.input_qvol = source.qvol;
  row.target_element_count = static_cast<int>(targets.elementIds.size());
  row.target_volume = targets.volume;
  row.coil_fill_factor = 1.0;
  row.assigned_qvol = density;
  row.distribution = source.distribution;
  row.bdf_qvol_heat_for_target = imported;
  row.json_volume_heat_for_target = heat;
  // Covers the imported heat and this row's own heat, not that of other sources on the same
  // elements. Rows that share targets each repeat the imported part, so this column must not be
  // summed for a total.
  row.total_heat_for_target = imported + heat;
  addRow(row, heat);
  return true;
}

// Takes the loss of one phase as current squared times resistance, scaled to the modeled length,
// and spreads it evenly over the volume of the phase's elements. As in applyTargetHeat, all checks
// come before the first change to the shared maps.
bool HeatSourceApplication::applyCoilPhase(const HeatSource& source, const std::string& mode,
                                           const HeatSourcePhase& phase) {
  const std::string label = "thermal_volume_heat_sources phase '" + phase.name + "'";
  if (phase.current_rms < 0.0 || phase.phase_resistance < 0.0) {
    error = label + " has negative current_rms or phase_resistance.";
    return false;
  }
  Targets targets;
  collectThermalVolumeHeatTargetElements(elements, phase.property_ids, targets);
  if (!validateThermalVolumeHeatTargetProperties(label, phase.property_ids, targets.matchedPropertyIds, error))
    return false;
  if (targets.elementIds.empty() || !(targets.volume > 0.0)) {
    error = label + " has zero target volume.";
    return false;
  }
  // With current 10, resistance 0.5 and length ratio 0.4, the full loss is 50 and the modeled loss
  // 20. On a target volume of 4 with fill factor 0.5, the conductor volume is 2, the conductor
  // density 10 and the assigned density 5.
  const double fullLoss = phase.current_rms * phase.current_rms * phase.phase_resistance;
  const double loss = source.modeled_length_ratio * fullLoss;
  const double conductorVolume = source.coil_fill_factor * targets.volume;
  const double conductorDensity = conductorVolume > 0.0 ? loss / conductorVolume : 0.0;
  // The elements fill the whole target volume and not just the conductor share, so the density is
  // taken over the whole: 5 times 4 gives back the loss of 20. The conductor density would place
  // 40, so it goes into the report only.
  const double density = loss / targets.volume;
  const double imported = bdfQvolHeatForElements(elements, targets.elementIds);
  addDensity(targets.elementIds, density);

  HeatSourceRow row;
  row.source_name = source.name;
  row.mode = mode;
  row.phase_name = phase.name;
  row.property_ids = joinIntVectorForCsv(phase.property_ids);
  row.target_property_ids = row.property_ids;
  row.current_waveform = source.current_waveform;
  row.frequency = source.frequency;
  row.current_rms = phase.current_rms;
  row.phase_resistance = phase.phase_resistance;
  row.phase_full_length_loss = fullLoss;
  row.modeled_length_ratio = source.modeled_length_ratio;
  // The source's modeled_fraction is not applied to coil losses; the row says so with 1.
  row.modeled_fraction = 1.0;
  row.phase_modeled_loss = loss;
  row.assigned_heat = loss;
  row.target_element_count = static_cast<int>(targets.elementIds.size());
  row.target_volume = targets.volume;
  row.coil_fill_factor = source.coil_fill_factor;
  row.conductor_equivalent_volume = conductorVolume;
  row.assigned_qvol = density;
  row.conductor_based_qvol = conductorDensity;
  row.distribution = source.distribution;
  row.bdf_qvol_heat_for_target = imported;
  row.json_volume_heat_for_target = loss;
  row.total_heat_for_target = imported + loss;
  addRow(row, loss);
  return true;
}

// Writes one line per result row and then a block of totals. The header, the format string and the
// arguments list the same 26 columns in the same order, so a new column has to go into all three
// at the same place.
bool writeReport(const config::THERMAL_VOLUME_HEAT_SOURCES_INPUT& input) {
  std::FILE* file = io::openWritten(kReport);
  if (file == nullptr) return false;
  std::fprintf(file,
               "source_name,mode,phase_name,property_ids,target_property_ids,current_waveform,frequency,"
               "current_rms,phase_resistance,phase_full_length_loss,input_total_heat,modeled_length_ratio,"
               "modeled_fraction,phase_modeled_loss,assigned_heat,input_qvol,target_element_count,"
               "target_volume,coil_fill_factor,conductor_equivalent_volume,assigned_qvol,"
               "conductor_based_qvol,distribution,bdf_qvol_heat_for_target,json_volume_heat_for_target,"
               "total_heat_for_target\n");
  double coilLoss = 0.0;
  for (const HeatSourceRow& r : input.heat_source_results) {
    std::fprintf(file,
                 "%s,%s,%s,%s,%s,%s,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e,%d,%.15e,"
                 "%.15e,%.15e,%.15e,%.15e,%s,%.15e,%.15e,%.15e\n",
                 r.source_name.c_str(), r.mode.c_str(), r.phase_name.c_str(), r.property_ids.c_str(),
                 r.target_property_ids.c_str(), r.current_waveform.c_str(), r.frequency, r.current_rms,
                 r.phase_resistance, r.phase_full_length_loss, r.input_total_heat, r.modeled_length_ratio,
                 r.modeled_fraction, r.phase_modeled_loss, r.assigned_heat, r.input_qvol,
                 r.target_element_count, r.target_volume, r.coil_fill_factor, r.conductor_equivalent_volume,
                 r.assigned_qvol, r.conductor_based_qvol, r.distribution.c_str(), r.bdf_qvol_heat_for_target,
                 r.json_volume_heat_for_target, r.total_heat_for_target);
    // Adds up the coil rows of all sources; heat from the other modes shows only in
    // total_json_volume_heat.
    if (r.mode == "coil_copper_loss") coilLoss += r.assigned_heat;
  }
  // The blank line separates the totals, which have two columns of their own, from the rows above.
  std::fprintf(file, "\nmetric,value\n");
  std::fprintf(file, "total_coil_copper_loss,%.15e\n", coilLoss);
  std::fprintf(file, "total_json_volume_heat,%.15e\n", input.total_json_volume_heat);
  std::fprintf(file, "total_bdf_qvol_heat,%.15e\n", input.total_bdf_qvol_heat);
  std::fprintf(file, "total_volume_heat,%.15e\n", input.total_volume_heat);
  return io::closeWritten(file, kReport);
}

}  // namespace

// Expects the mesh to be loaded with its element volumes set, because every heat figure is a
// volume times a density. On false, the error text holds the reason.
bool applyThermalVolumeHeatSources(fem::Mesh* mesh, std::string& error) {
  config::THERMAL_VOLUME_HEAT_SOURCES_INPUT& input = conditions.thermal_volume_heat_sources_input;
  config::BDF_IMPORT_INPUT& bdf = conditions.bdf_import_input;
  input.heat_source_results.clear();
  input.total_bdf_qvol_heat = 0.0;
  input.total_json_volume_heat = 0.0;
  input.total_volume_heat = 0.0;
  bdf.element_json_qvol.clear();
  // Keeps the imported densities aside before element_qvol is overwritten with the merged ones.
  // Once filled, the copy is not replaced, so a repeated call starts from the imported values and
  // does not count the source heat twice.
  if (bdf.element_bdf_qvol.empty()) bdf.element_bdf_qvol = bdf.element_qvol;

  const bool volumeElements = mesh != nullptr && mesh->elementSet && !mesh->elementSet->volumeElements.empty();
  if (!volumeElements) {
    // A model of surface elements alone (a plane structural model) has no
    // heat to place; only a request for heat needs volume elements.
    if (input.thermal_volume_heat_sources.empty() && bdf.element_bdf_qvol.empty()) {
      bdf.element_qvol.clear();
      return true;
    }
    error = "thermal_volume_heat_sources requires a mesh with volume elements.";
    return false;
  }
  const std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;

  // Goes by the elements of the mesh, so an imported density whose element id is not in the mesh
  // adds nothing to the total.
  for (const fem::VolumeElement& element : elements) {
    const auto density = bdf.element_bdf_qvol.find(element.id);
    if (density != bdf.element_bdf_qvol.end()) input.total_bdf_qvol_heat += element.volume * density->second;
  }

  // Without sources the imported densities apply unchanged, and no table is written.
  if (input.thermal_volume_heat_sources.empty()) {
    bdf.element_qvol = bdf.element_bdf_qvol;
    input.total_volume_heat = input.total_bdf_qvol_heat;
    return true;
  }

  HeatSourceApplication application(elements, error);
  for (const HeatSource& source : input.thermal_volume_heat_sources)
    if (!application.apply(source)) return false;

  // The merge starts from the imported densities and adds the source part. An element with 10
  // imported and 25 from sources ends at 35, and one without an imported density gets just the 25.
  // A source that fails returns before this, so element_qvol then keeps its earlier content.
  bdf.element_qvol = bdf.element_bdf_qvol;
  for (const auto& entry : bdf.element_json_qvol) bdf.element_qvol[entry.first] += entry.second;
  input.total_volume_heat = input.total_json_volume_heat + input.total_bdf_qvol_heat;

  // The densities and totals are already in place here, but a table that cannot be written still
  // makes the call fail.
  if (!writeReport(input)) {
    error = "failed to write thermal_volume_heat_sources.csv.";
    return false;
  }
  utility::Checker::printCheck(
      "thermal_volume_heat_sources applied: bdf_qvol=%.15e, json_volume_heat=%.15e, total_volume_heat=%.15e\n",
      input.total_bdf_qvol_heat, input.total_json_volume_heat, input.total_volume_heat);
  return true;
}

}  // namespace fem
