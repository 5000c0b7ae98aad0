#pragma once
// The rows of the gap couplings' assembly report. A stamped face pair gives
// one row per node pair, and those rows differ only in the node pair's own
// fields; a large gap has hundreds of thousands of them. GapCouplingRows
// keeps each face pair's shared fields once (its head) and per row only the
// node pair's fields, so the report takes a sixth of the memory the full
// rows would, and its readers work on each face pair's fields once.
#include <cstddef>
#include <string>
#include <vector>

namespace thermal_analysis {

struct GapThermalCouplingAssemblyRow {
  std::string coupling_name, pairing_name, coupling_category, coupling_mode;
  int pair_id = 0;
  int accepted_pair = 0;
  int assembled_pair = 0;
  std::string skip_reason;
  int source_face_index = 0, target_face_index = 0;
  // A stamped row is one source node i of the face pair's source face and
  // one target node j that the projections of its points reach (on any
  // target face its radius meets).
  int source_node_id = -1, target_node_id = -1;
  int node_pair_index = -1;    // the row's place among its face pair's rows
  double node_distance = 0.0;  // between the two nodes
  // The source face's area; on a stamped row the part of it the coupling
  // integrates (the places whose radius meets a target face).
  double effective_pair_area = 0.0;
  double h_equiv = 0.0;
  double area_resistance = 0.0, layer_thermal_conductivity = 0.0, layer_thickness = 0.0;
  double pair_conductance = 0.0;
  // h integral over that part of N_i(x) N_j(p(x)) dA: the face pair
  // passes the sum of node_pair_conductance (T_i - T_j) over its rows, which
  // add up to pair_conductance.
  double node_pair_conductance = 0.0;
};

class GapCouplingRows {
 public:
  // The fields of a row that are its node pair's own; a row without a node
  // pair has the defaults.
  struct NodePair {
    double node_distance = 0.0, node_pair_conductance = 0.0;
    int source_node_id = -1, target_node_id = -1, node_pair_index = -1;
  };
  // One row: the head it shares and its node pair's fields.
  struct Row {
    const GapThermalCouplingAssemblyRow* head;
    const NodePair* pair;
  };

  // A face pair's fields; its node pair fields are not read. The rows
  // added after it share them.
  void addHead(const GapThermalCouplingAssemblyRow& head) { heads_.push_back(head); }
  // A row of the last head.
  void addRow(const NodePair& pair) { entries_.push_back({pair, static_cast<int>(heads_.size()) - 1}); }
  void reserve(std::size_t rows, std::size_t heads = 0) {
    entries_.reserve(rows);
    heads_.reserve(heads);
  }
  void clear();

  std::size_t size() const { return entries_.size(); }
  std::size_t heads() const { return heads_.size(); }
  bool empty() const { return entries_.empty(); }
  Row operator[](std::size_t i) const {
    const Entry& e = entries_[i];
    return {&heads_[static_cast<std::size_t>(e.head)], &e.pair};
  }
  // Whether rows i and j share their head (and so every field but the node
  // pair's).
  bool sameHead(std::size_t i, std::size_t j) const { return entries_[i].head == entries_[j].head; }
  // Row i whole.
  GapThermalCouplingAssemblyRow row(std::size_t i) const;

  // The rows of a list, heads shared by neighbours that differ only in
  // their node pair, and back.
  static GapCouplingRows of(const std::vector<GapThermalCouplingAssemblyRow>& rows);
  std::vector<GapThermalCouplingAssemblyRow> rows() const;

 private:
  struct Entry {
    NodePair pair;
    int head;
  };
  std::vector<GapThermalCouplingAssemblyRow> heads_;
  std::vector<Entry> entries_;
};

}  // namespace thermal_analysis
