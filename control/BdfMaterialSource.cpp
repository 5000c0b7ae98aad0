/*
 * Settles the thermal conductivity of each imported property and records where it came from. With
 * the JSON source the volume table and the mesh stay as they are and only the record is filled in.
 * With the MAT4 source the conductivities are first gathered into local maps, then the global
 * volume table is rebuilt from them, and last the elements are bound to the new entries. That
 * order matters: the JSON fallback still reads the old table, and elements hold raw pointers into
 * whichever table is current.
 */
#include "control/BdfMaterialSource.h"

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/config/Conditions.h"
#include "core/io/Converter.h"
#include "core/io/Error.h"
#include "core/io/Logs.h"
#include "core/io/RunRefusal.h"
#include "core/mesh/Mesh.h"

namespace controller {

namespace {

const char kJson[] = "json";
const char kMat4[] = "bdf_mat4_isotropic";

// The analysis material of the first element (by id) with property p; p
// itself when no element has it or that element has no material entry.
int analysisMaterialOf(const config::BDF_IMPORT_INPUT& bdf, int p) {
  for (const auto& entry : bdf.element_property_ids) {
    if (entry.second != p) continue;
    const auto material = bdf.element_material_ids.find(entry.first);
    return material != bdf.element_material_ids.end() ? material->second : p;
  }
  return p;
}

const char kRequiresK[] = "bdf_import.material_source=bdf_mat4_isotropic requires MAT4.k > 0 for property ";

// The first MAT4 card of the property's PSOLID material, when it gives k > 0.
// Otherwise why not, naming what the deck lacks: no PSOLID, no MAT4 card for
// the material, or the card (and its line) whose field K is blank or not
// above 0.
std::string mat4Conductivity(const config::BDF_IMPORT_INPUT& bdf, int p, int& mid, double& k) {
  // An empty return text means success. k is written only then, while mid is set as soon as the
  // property's PSOLID is found, even if the material turns out to have no usable card.
  const auto card = bdf.property_cards.find(p);
  if (card == bdf.property_cards.end())
    return "bdf_import.material_source=bdf_mat4_isotropic requires PSOLID for property " + std::to_string(p) + ".";
  mid = card->second.material_id;
  const std::string material = std::to_string(mid);
  const auto cards = bdf.material_cards.find(mid);
  if (cards != bdf.material_cards.end())
    for (const io::BdfMaterialCard& given : cards->second) {
      // The first MAT4 card decides: if its K is blank or not positive, the function returns the
      // reason without looking at later cards of the same material.
      if (given.card_type != "MAT4") continue;
      const std::string named = kRequiresK + std::to_string(p) + " material " + material + ": MAT4 " + material +
                                " (line " + std::to_string(given.line) + ")";
      if (given.present_fields.count("k") == 0) return named + " leaves its field K blank.";
      // Written as a negated comparison so that a NaN, which compares false with everything, is
      // refused along with zero and negative values.
      if (!(given.k > 0.0)) return named + " gives its field K as " + io::Converter::toString(given.k, "%.15g") + ".";
      k = given.k;
      return "";
    }
  return "bdf_import.material_source=bdf_mat4_isotropic: the PSOLID of property " + std::to_string(p) +
         " names material " + material + ", which has no MAT4 card in the deck.";
}

// Every element of the mesh bound to an entry of the volume table.
std::vector<fem::Element*> elementsBoundToVolumeTable(fem::Mesh* mesh) {
  std::vector<fem::Element*> bound;
  if (!mesh || !mesh->elementSet || conditions.volume_properties.empty()) return bound;
  const fem::MaterialProperty* first = conditions.volume_properties.data();
  const fem::MaterialProperty* last = first + conditions.volume_properties.size();
  // std::less gives a total order even for pointers into different arrays, where the built-in <
  // does not promise one; an element may be bound to something outside this table.
  const std::less<const fem::MaterialProperty*> before;
  const auto collect = [&](fem::Element& element) {
    if (!before(element.materialProperty, first) && before(element.materialProperty, last))
      bound.push_back(&element);
  };
  for (fem::VolumeElement& element : mesh->elementSet->volumeElements) collect(element);
  for (fem::SurfaceElement& element : mesh->elementSet->surfaceElements) collect(element);
  return bound;
}

// Replaces the volume table. Elements bound to the old table are unbound
// first, so none keeps a pointer into the freed array.
void replaceVolumeTable(fem::Mesh* mesh, const std::map<int, double>& conductivities,
                        std::vector<fem::Element*>& unbound) {
  // Must run before the table is exchanged, because elements are recognised by whether their
  // pointer lies in the old array's address range.
  unbound = elementsBoundToVolumeTable(mesh);
  for (fem::Element* element : unbound) {
    element->materialProperty = nullptr;
    element->materialAssigned = false;
  }
  std::vector<fem::MaterialProperty> table;
  table.reserve(conductivities.size());
  // The map gives one entry per material id, in ascending order of id.
  for (const auto& entry : conductivities) {
    fem::MaterialProperty property(entry.first, entry.second);
    property.cCoefficient = std::make_unique<fem::LinearProperty>(0.0);
    property.propertyKind = 1;
    table.push_back(std::move(property));
  }
  // The move assignment drops the old entries, so from here on pointers into the old table are
  // dangling; the static count must follow the new size.
  conditions.volume_properties = std::move(table);
  fem::MaterialProperty::no_volumeProperties = static_cast<int>(conditions.volume_properties.size());
}

}  // namespace

std::string lowerAscii(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which a plain char above 0x7f can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool jsonThermalConductivity(int materialId, double& k) {
  for (const fem::MaterialProperty& property : conditions.volume_properties) {
    if (property.id != materialId) continue;
    // The first entry with the id settles the answer: when its hCoefficient is missing or of
    // another kind, the search stops and k keeps the caller's value.
    if (!property.hCoefficient || property.hCoefficient->kind != 0) return false;
    k = property.hCoefficient->value;
    return true;
  }
  return false;
}

void applyJsonMaterialSource(config::BDF_IMPORT_INPUT& bdf) {
  bdf.analysis_thermal_conductivity.clear();
  bdf.analysis_material_source.clear();
  bdf.import_summary.material_source = kJson;
  bdf.import_summary.num_properties_using_json_material =
      static_cast<int>(bdf.imported_property_ids.size());
  bdf.import_summary.num_properties_using_bdf_mat4 = 0;
  bdf.import_summary.num_properties_missing_bdf_mat4 = 0;
  // Each property is marked as JSON, but one whose material has no constant conductivity gets no
  // entry in analysis_thermal_conductivity, so readers must allow for the gap.
  for (const int p : bdf.imported_property_ids) {
    double k = 0.0;
    if (jsonThermalConductivity(analysisMaterialOf(bdf, p), k)) bdf.analysis_thermal_conductivity[p] = k;
    bdf.analysis_material_source[p] = kJson;
  }
}

// Failures found while the conductivities are gathered return before the volume table is touched,
// though the record's analysis maps and counts may already be partly filled.
bool applyMat4MaterialSource(fem::Mesh* mesh, config::BDF_IMPORT_INPUT& bdf, std::string& error) {
  if (!mesh || !mesh->elementSet || mesh->elementSet->volumeElements.empty()) {
    error = "BDF MAT4 material application failed: mesh has no volume elements.";
    return false;
  }
  bdf.bdf_material_fallback = lowerAscii(bdf.bdf_material_fallback);
  bool fallback = false;
  // An empty text is refused too; the fallback has no default here.
  if (bdf.bdf_material_fallback == "json") {
    fallback = true;
  } else if (bdf.bdf_material_fallback != "error") {
    error = "bdf_import.bdf_material_fallback must be 'error' or 'json'.";
    return false;
  }
  bdf.analysis_thermal_conductivity.clear();
  bdf.analysis_material_source.clear();
  io::BdfImportSummary& summary = bdf.import_summary;
  summary.material_source = kMat4;
  summary.num_properties_using_json_material = 0;
  summary.num_properties_using_bdf_mat4 = 0;
  summary.num_properties_missing_bdf_mat4 = 0;
  // Properties may share a material. If properties 1 and 2 both name material 10 with k = 50,
  // propertyMaterial becomes {1:10, 2:10} and materialConductivity {10:50}, which gives a table of
  // one entry.
  std::map<int, int> propertyMaterial;
  std::map<int, double> materialConductivity;

  for (const int p : bdf.imported_property_ids) {
    int mid = 0;
    double k = 0.0;
    const std::string missing = mat4Conductivity(bdf, p, mid, k);
    if (missing.empty()) {
      propertyMaterial[p] = mid;
      materialConductivity[mid] = k;
      bdf.analysis_thermal_conductivity[p] = k;
      bdf.analysis_material_source[p] = kMat4;
      ++summary.num_properties_using_bdf_mat4;
      continue;
    }
    // Counted before the fallback is tried, so a property that falls back to JSON adds to both the
    // missing count and the JSON count.
    ++summary.num_properties_missing_bdf_mat4;
    if (fallback) {
      const int m = analysisMaterialOf(bdf, p);
      // Reads the volume table as it was before this call, which is why the replacement has to
      // wait until the loop is done.
      if (!jsonThermalConductivity(m, k)) {
        error = "BDF MAT4 fallback=json failed: JSON material " + std::to_string(m) +
                " has no thermal conductivity.";
        return false;
      }
      propertyMaterial[p] = m;
      materialConductivity[m] = k;
      bdf.analysis_thermal_conductivity[p] = k;
      bdf.analysis_material_source[p] = kJson;
      ++summary.num_properties_using_json_material;
    } else {
      error = missing;
      return false;
    }
  }
  // Each pass of the loop either adds a conductivity or returns, so this is reached with an empty
  // map only when no property was imported.
  if (materialConductivity.empty()) {
    error = "bdf_import.material_source=bdf_mat4_isotropic found no usable MAT4.k values.";
    return false;
  }

  std::vector<fem::Element*> unbound;
  replaceVolumeTable(mesh, materialConductivity, unbound);
  for (fem::VolumeElement& element : mesh->elementSet->volumeElements) {
    const auto property = bdf.element_property_ids.find(element.id);
    if (property == bdf.element_property_ids.end()) continue;
    // An element can carry a property that is not among the imported ids. With the fallback on, it
    // is left to the loop over the unbound elements below; otherwise it is an error.
    const auto material = propertyMaterial.find(property->second);
    if (material == propertyMaterial.end()) {
      if (fallback) continue;
      error = "internal error: no analysis material for property " +
              std::to_string(property->second) + ".";
      return false;
    }
    // The number has to be set first, since setMaterialProperty looks up the entry by it.
    element.materialNumber = material->second;
    element.setMaterialProperty();
    // Keeps the record in step with the mesh. analysisMaterialOf reads this map, so it must not
    // change before the fallback materials have been chosen.
    bdf.element_material_ids[element.id] = material->second;
    const auto metadata = bdf.element_metadata.find(element.id);
    if (metadata != bdf.element_metadata.end()) metadata->second.material_id = material->second;
  }
  // Whatever was bound to the old table and was not given a new material
  // resolves its own number against the new table, or stays unbound.
  for (fem::Element* element : unbound)
    if (!element->materialAssigned) element->setMaterialProperty();
  // The elements' materials are what their faces report as region.
  mesh->nodesOrElementsChanged();
  return true;
}

void applyBdfMaterialSource(fem::Mesh* mesh, config::BDF_IMPORT_INPUT& bdf) {
  // Lower-cased here again so that the function also works on a record that did not pass through
  // the import step; an empty source counts as JSON.
  bdf.material_source = lowerAscii(bdf.material_source);
  bdf.bdf_material_fallback = lowerAscii(bdf.bdf_material_fallback);
  if (bdf.material_source.empty() || bdf.material_source == kJson) {
    applyJsonMaterialSource(bdf);
    return;
  }
  if (bdf.material_source != kMat4) {
    utility::refuse(utility::Error::MESH_ERROR,
                    "BDF thermal import failed: unsupported bdf_import.material_source='" +
                        bdf.material_source + "'");
  }
  std::string error;
  if (!applyMat4MaterialSource(mesh, bdf, error)) {
    utility::refuse(utility::Error::MESH_ERROR, "BDF material source failed: " + error);
  }
}

}  // namespace controller
