/*
 * Adds up the heat of the volume sources by material id, next to the part of it that reaches nodes
 * through the element load weights. The densities and the source set are two passes into one map
 * of running sums, which then becomes rows with the total in front. The same two passes, without
 * load weights, give the heat per element. The densities are read from the global conditions, not
 * passed in, so those must be filled before either is called.
 */
#include "thermal_network/ThermalFEMVolumeHeat.h"

#include <cstdio>
#include <map>
#include <vector>

#include "core/io/WrittenFile.h"
#include "assembly/VolumeLoadWeights.h"
#include "core/config/Conditions.h"
#include "core/elements/ElementType.h"
#include "core/config/MaterialProperty.h"
#include "core/mesh/Mesh.h"
#include "core/config/PotentialSource.h"
#include "core/elements/ShapeFunctions.h"

namespace thermal_network {

namespace {

// Running sums of one group, as heat rather than density. Heat from the source set goes into total
// and rhs only, so bdf and json need not add up to total.
struct Accumulator {
  int count = 0;
  double volume = 0.0;
  double bdf = 0.0;
  double json = 0.0;
  double total = 0.0;
  double rhs = 0.0;
};

// Elements without a material fall under id 0, together with any material whose own id is 0.
int materialId(const fem::VolumeElement& element) {
  return element.materialProperty != nullptr ? element.materialProperty->id : 0;
}

// The part of `heat` that enters the solved system: each node's share by
// the element's load weights (as the right-hand side puts it there), scaled
// like the unknown on a free node and whole on a fixed-temperature node,
// whose share leaves again through that node's reaction. Only nodes without
// any degree of freedom drop their share.
double rhsShare(matrix::MeshVolumeLoadWeights& weights, const fem::VolumeElement& element, double heat) {
  double w[fem::ShapeFunctions::MAX_NODES];
  const int n = weights(element, w);
  double share = 0.0;
  // Bounded by both counts, so neither the node list nor the weights are read past their end when
  // the two differ.
  const int present = element.no_nodes() < n ? element.no_nodes() : n;
  for (int l = 0; l < present; ++l) {
    const fem::Node* node = element.nodes[static_cast<std::size_t>(l)];
    if (node == nullptr || !node->potential) continue;
    const double part = heat * w[l];
    // The unknown is looked up first, so a node that has both kinds counts as free. Heat 8 with
    // weight 0.25 gives a part of 2: an unknown with value 0.5 adds 1, a given temperature adds 2.
    if (const fem::Variable* unknown = node->potential->findVariable(fem::Variable::SCALAR_UNKNOWN))
      share += unknown->value * part;
    else if (node->potential->findVariable(fem::Variable::SCALAR_GIVEN) != nullptr)
      share += part;
  }
  return share;
}

ThermalFEMVolumeHeatEntry makeRow(const char* type, int id, const std::string& name, const Accumulator& a) {
  ThermalFEMVolumeHeatEntry row;
  row.group_type = type;
  row.group_id = id;
  row.group_name = name;
  row.num_elements = a.count;
  row.total_volume = a.volume;
  row.bdf_qvol_heat = a.bdf;
  row.json_volume_heat = a.json;
  row.total_qvol_heat = a.total;
  row.total_rhs_heat = a.rhs;
  // Volume-weighted mean density: heat 6 over volume 2 gives 3. A group without positive volume
  // gets 0 instead of a division by zero.
  row.average_qvol = a.volume > 0.0 ? a.total / a.volume : 0.0;
  return row;
}

}  // namespace

bool computeThermalFEMVolumeHeat(fem::Mesh* mesh, const fem::PotentialSourceSet* sources,
                                 ThermalFEMVolumeHeatReport& report, std::string& error) {
  report = ThermalFEMVolumeHeatReport();
  error.clear();
  if (mesh == nullptr || !mesh->elementSet) {
    error = "thermal FEM volume heat report requires a valid FEM mesh.";
    return false;
  }
  const std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;
  const config::BDF_IMPORT_INPUT& bdf = conditions.bdf_import_input;
  // The per-element density map reaches the right-hand side whenever it is
  // not empty (bulk-data QVOL and the input's volume heat sources alike), so
  // it is reported whenever it is not empty.
  const bool bulkPass = !bdf.element_qvol.empty();
  // Nothing to report is a success with no rows, not even a total. A source set that is present
  // but empty still gives a total row of zeros.
  if (sources == nullptr && !bulkPass) return true;

  // Ordered by id, which fixes the row order. Its entries stay in place when others are inserted,
  // so the row pointer below remains valid.
  std::map<int, Accumulator> byMaterial;
  // Each element adds its count and volume once, whichever pass reaches it
  // first: a material with bulk-data heat and a volume source is one group.
  std::vector<bool> counted(elements.size(), false);
  matrix::MeshVolumeLoadWeights weights(mesh);

  if (bulkPass) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const fem::VolumeElement& element = elements[i];
      const auto total = bdf.element_qvol.find(element.id);
      if (total == bdf.element_qvol.end()) continue;
      const double qTotal = total->second;
      const auto bdfAt = bdf.element_bdf_qvol.find(element.id);
      // An element missing from the bulk-data map has its total counted as bulk-data heat only
      // while the json map is empty for the whole model. A total of 5 then gives 5; with any json
      // entry present it gives 0.
      const double qBdf = bdfAt != bdf.element_bdf_qvol.end() ? bdfAt->second
                          : bdf.element_json_qvol.empty()     ? qTotal
                                                              : 0.0;
      const auto jsonAt = bdf.element_json_qvol.find(element.id);
      const double qJson = jsonAt != bdf.element_json_qvol.end() ? jsonAt->second : 0.0;
      const double v = element.volume;
      Accumulator& a = byMaterial[materialId(element)];
      a.count += 1;
      a.volume += v;
      counted[i] = true;
      a.bdf += qBdf * v;
      a.json += qJson * v;
      a.total += qTotal * v;
      a.rhs += rhsShare(weights, element, qTotal * v);
    }
  }

  if (sources != nullptr && sources->no_sources() >= 1 && !elements.empty()) {
    std::map<int, bool> materialsMet;
    for (const auto& source : sources->sources) {
      if (!source || source->sourceType != fem::PotentialSource::VOLUME_SOURCE ||
          source->materialProperty == nullptr)
        continue;
      const fem::MaterialProperty* material = source->materialProperty;
      const int id = material->id;
      // The material's row, found at its first element (none: no row).
      Accumulator* row = nullptr;
      for (const fem::VolumeElement& element : elements) {
        // Heat follows the material object, compared by pointer, while the group and its count go
        // by id.
        if (element.materialProperty != material) continue;
        if (row == nullptr) {
          row = &byMaterial[id];
          // Count and volume are taken once per material id, however many sources it has. Elements
          // of volume 2 and 3 with sources 10 and 4 give count 2, volume 5 and heat 50 + 20 = 70.
          // Elements the density pass counted are skipped.
          if (!materialsMet[id]) {
            materialsMet[id] = true;
            for (std::size_t j = 0; j < elements.size(); ++j) {
              if (counted[j] || materialId(elements[j]) != id) continue;
              row->count += 1;
              row->volume += elements[j].volume;
              counted[j] = true;
            }
          }
        }
        Accumulator& a = *row;
        const double heat = element.volume * source->value;
        a.total += heat;
        a.rhs += rhsShare(weights, element, heat);
      }
    }
  }

  Accumulator all;
  std::vector<ThermalFEMVolumeHeatEntry> rows;
  for (const auto& [id, a] : byMaterial) {
    rows.push_back(makeRow("material", id, "material_" + std::to_string(id), a));
    all.count += a.count;
    all.volume += a.volume;
    all.bdf += a.bdf;
    all.json += a.json;
    all.total += a.total;
    all.rhs += a.rhs;
  }
  report.entries.push_back(makeRow("total", 0, "all", all));
  report.entries.insert(report.entries.end(), rows.begin(), rows.end());
  report.total_volume = all.volume;
  report.bdf_qvol_heat = all.bdf;
  report.json_volume_heat = all.json;
  report.total_qvol_heat = all.total;
  report.total_rhs_heat = all.rhs;
  report.num_elements = all.count;
  return true;
}

// Both passes add to the entry, so an element with a density and a source gets the sum: volume 2,
// density 3 and source 4 give 14. Unheated elements have no entry, and a missing mesh gives an
// empty map.
std::map<int, double> volumeHeatByElement(fem::Mesh* mesh, const fem::PotentialSourceSet* sources) {
  std::map<int, double> heat;
  if (mesh == nullptr || !mesh->elementSet) return heat;
  const std::vector<fem::VolumeElement>& elements = mesh->elementSet->volumeElements;
  const std::map<int, double>& densities = conditions.bdf_import_input.element_qvol;
  if (!densities.empty())
    for (const fem::VolumeElement& element : elements) {
      const auto q = densities.find(element.id);
      if (q != densities.end()) heat[element.id] += q->second * element.volume;
    }
  if (sources != nullptr)
    for (const auto& source : sources->sources) {
      if (!source || source->sourceType != fem::PotentialSource::VOLUME_SOURCE || source->materialProperty == nullptr)
        continue;
      for (const fem::VolumeElement& element : elements)
        if (element.materialProperty == source->materialProperty)
          heat[element.id] += element.volume * source->value;
    }
  return heat;
}

bool writeThermalFEMVolumeHeatCsv(const char* path, const ThermalFEMVolumeHeatReport& report) {
  if (path == nullptr) return false;
  FILE* f = io::openWritten(path);
  if (f == nullptr) return false;
  std::fputs(
      "group_type,group_id,group_name,num_elements,total_volume,bdf_qvol_heat,json_volume_heat,"
      "total_qvol_heat,total_rhs_heat,average_qvol\n",
      f);
  // Names go out unquoted, which keeps the columns intact because makeRow is given names without
  // commas.
  for (const ThermalFEMVolumeHeatEntry& e : report.entries)
    std::fprintf(f, "%s,%d,%s,%d,%.15e,%.15e,%.15e,%.15e,%.15e,%.15e\n", e.group_type.c_str(), e.group_id,
                 e.group_name.c_str(), e.num_elements, e.total_volume, e.bdf_qvol_heat, e.json_volume_heat,
                 e.total_qvol_heat, e.total_rhs_heat, e.average_qvol);
  return io::closeWritten(f, path);
}

}  // namespace thermal_network
