#pragma once
#include <map>
#include <vector>

namespace fem {

class Element;
class ElementType;
class Mesh;
class Node;
class NodeSet;

// Turns the first-order elements of a loaded mesh into second-order ones by
// adding one node at the middle of every distinct edge. Fixed structural
// displacements shared by both ends of an edge carry over to its new node.
class SecondOrderMeshConverter {
 public:
  // One edge of a first-order type: its corner positions and the position
  // of its mid node in the second-order type (all 0-based).
  struct EdgeSpec {
    int first;
    int second;
    int mid;
  };

  // Ids of an edge's end nodes, smaller first.
  struct EdgeKey {
    EdgeKey(int a, int b) : first(a < b ? a : b), second(a < b ? b : a) {}
    bool operator<(const EdgeKey& other) const {
      return first != other.first ? first < other.first : second < other.second;
    }
    int first;
    int second;
  };

  // Edge -> index of its new node in the new node array (-1 until numbered).
  using EdgeMap = std::map<EdgeKey, int>;

  struct ConversionSummary {
    int volume_elements = 0;
    int surface_elements = 0;
    int added_nodes = 0;
    int inherited_structural_bcs = 0;
  };

  // Converts in place and logs the summary to the check log. A mesh without
  // node or element set, or without first-order edges, is left unchanged
  // (all-zero summary, nothing logged).
  static ConversionSummary convert(Mesh* mesh);

  // Edge lists of the first-order volume types and of QUAD_N4E4 and
  // TRIANGLE_N3E3; empty for any other type.
  static std::vector<EdgeSpec> volumeEdgeSpecs(const ElementType* type);
  static std::vector<EdgeSpec> surfaceEdgeSpecs(const ElementType* type);

  // Enters each edge of the element into the map (value -1) unless present.
  static void registerElementEdges(const Element* element, const std::vector<EdgeSpec>& specs,
                                   EdgeMap& edgeMap);

  // Gives the element the new type's node array: each old node pointer moves
  // to the node at the same index of newNodes, each spec's mid position gets
  // its edge's new node.
  static void convertElementNodes(Element* element, ElementType* newType,
                                  const std::vector<EdgeSpec>& specs, const EdgeMap& edgeMap,
                                  const NodeSet& oldNodes, Node* newNodes);
};

}  // namespace fem
