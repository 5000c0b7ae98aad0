#pragma once
// A cyclic sector's modes come in two families, copied unchanged from
// sector to sector (periodic) or negated from one to the next
// (anti-periodic); the sector stands for the machine mirrored at its cuts,
// where the first are the shapes symmetric about its middle ray and the
// second the antisymmetric ones. A force drives each family by its part of
// that family's parity: where the nodes are not mirrored one to one, a
// mode of one family reads a little of the other parity's force that no
// copy of the machine's modes would, and near its resonance that little
// would move the whole machine in orders its load does not have.
#include <array>
#include <complex>
#include <map>
#include <memory>
#include <vector>

namespace fem {
class Mesh;
}

namespace motor_nvh {

class SectorLoadMirror;

class SectorForceParity {
 public:
  // The sector the run detected, its unknowns numbered as the mode shapes'.
  explicit SectorForceParity(fem::Mesh& mesh);
  ~SectorForceParity();
  SectorForceParity(const SectorForceParity&) = delete;
  SectorForceParity& operator=(const SectorForceParity&) = delete;

  // The symmetric and the antisymmetric part of the forces per unknown
  // index (dof id - 1); they sum to the forces.
  void split(const std::map<int, std::complex<double>>& forces, std::map<int, std::complex<double>>& symmetric,
             std::map<int, std::complex<double>>& antisymmetric) const;

 private:
  struct Unknown {
    int node_id = 0;
    int component = 0;
  };
  std::unique_ptr<SectorLoadMirror> mirror_;
  std::map<int, Unknown> byIndex_;
  std::map<int, std::array<int, 3>> indicesOf_;  // node id: unknown index + 1 per component, 0 when none
};

}  // namespace motor_nvh
