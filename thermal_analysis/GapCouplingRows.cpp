/*
 * Converts between full assembly rows and the compact form that stores a face pair's shared fields
 * once. Packing walks the list in order and opens a new head whenever a shared field changes;
 * unpacking copies a row's head and lays the node pair's fields over it. Row order survives both
 * ways.
 */
#include "thermal_analysis/GapCouplingRows.h"

#include <cstring>

namespace thermal_analysis {

namespace {

// Compares bytes, not values: 0.0 and -0.0 count as different, while a NaN matches an identical
// NaN, so sharing a head never alters a stored real.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Equal in every field but the node pair's (reals to the bit).
bool sharedFields(const GapThermalCouplingAssemblyRow& a, const GapThermalCouplingAssemblyRow& b) {
  return a.pair_id == b.pair_id && a.accepted_pair == b.accepted_pair && a.assembled_pair == b.assembled_pair &&
         a.source_face_index == b.source_face_index && a.target_face_index == b.target_face_index &&
         sameBits(a.effective_pair_area, b.effective_pair_area) && sameBits(a.h_equiv, b.h_equiv) &&
         sameBits(a.area_resistance, b.area_resistance) &&
         sameBits(a.layer_thermal_conductivity, b.layer_thermal_conductivity) &&
         sameBits(a.layer_thickness, b.layer_thickness) && sameBits(a.pair_conductance, b.pair_conductance) &&
         a.coupling_name == b.coupling_name && a.pairing_name == b.pairing_name &&
         a.coupling_category == b.coupling_category && a.coupling_mode == b.coupling_mode &&
         a.skip_reason == b.skip_reason;
}

}  // namespace

void GapCouplingRows::clear() {
  heads_.clear();
  entries_.clear();
}

GapThermalCouplingAssemblyRow GapCouplingRows::row(std::size_t i) const {
  const Row r = (*this)[i];
  // A head made by of() still carries the node pair fields of its first row, so all five are
  // overwritten below.
  GapThermalCouplingAssemblyRow whole = *r.head;
  whole.source_node_id = r.pair->source_node_id;
  whole.target_node_id = r.pair->target_node_id;
  whole.node_pair_index = r.pair->node_pair_index;
  whole.node_distance = r.pair->node_distance;
  whole.node_pair_conductance = r.pair->node_pair_conductance;
  return whole;
}

GapCouplingRows GapCouplingRows::of(const std::vector<GapThermalCouplingAssemblyRow>& rows) {
  GapCouplingRows out;
  out.reserve(rows.size());
  for (const GapThermalCouplingAssemblyRow& r : rows) {
    // Only the last head is compared, so face pairs in the order A, A, B, A give three heads. The
    // empty test must come first, since back() needs an element.
    if (out.heads_.empty() || !sharedFields(out.heads_.back(), r)) out.addHead(r);
    out.addRow({r.node_distance, r.node_pair_conductance, r.source_node_id, r.target_node_id, r.node_pair_index});
  }
  return out;
}

std::vector<GapThermalCouplingAssemblyRow> GapCouplingRows::rows() const {
  std::vector<GapThermalCouplingAssemblyRow> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.push_back(row(i));
  return out;
}

}  // namespace thermal_analysis
