#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/elements/Object.h"
#include "core/elements/Potential.h"

namespace fem {

// A mesh node: external id, coordinates, its degrees of freedom (owned) and a
// word of node-type flags set by mesh preparation and the potential sources.
class Node : public Object {
 public:
  enum NODE_TYPE_FLAG : std::uint16_t {
    onBoundary = 0x1,
    onHeatFluxZeroPlane = 0x2,
    onPotentialGivenPlane = 0x4,
    onHeatFluxGivenPlane = 0x8,
    heatFluxGiven = 0x10,
    chargeGiven = 0x20,
    potentialGiven = 0x40,
    qGiven = 0x80,
    onSurfaceElement = 0x100,
  };

  Node() = default;
  explicit Node(int nodeId) : Object(nodeId) {}
  explicit Node(const double* xyz) : x(xyz[0]), y(xyz[1]), z(xyz[2]) {}
  Node(double nx, double ny, double nz) : x(nx), y(ny), z(nz) {}
  Node(int nodeId, const double* xyz) : Object(nodeId), x(xyz[0]), y(xyz[1]), z(xyz[2]) {}
  Node(int nodeId, double nx, double ny, double nz) : Object(nodeId), x(nx), y(ny), z(nz) {}

  // Nodes are moved whole (with their potential), never copied.
  Node(Node&&) noexcept = default;
  Node& operator=(Node&&) noexcept = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Sets id and coordinates and clears the flags; potential and master stay.
  void initialize(int nodeId, double nx, double ny, double nz);
  void initializeNodeType() { nodeType = 0; }

  bool hasFlag(std::uint16_t mask) const { return (nodeType & mask) != 0; }
  void setFlag(std::uint16_t mask) { nodeType = static_cast<std::uint16_t>(nodeType | mask); }

  // "Node ID = %d: %.2f, %.2f, %.2f\n", cut to 99 characters.
  std::string toString() const;

  std::uint16_t nodeType = 0;
  std::unique_ptr<Potential> potential;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  Node* master = nullptr;  // not owned
};

}  // namespace fem
