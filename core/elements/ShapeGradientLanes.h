#pragma once
// det J and the global shape-function gradients of an element at every point
// of a rule, four points per step, one in each lane of a vector: each lane
// gets the operations of ShapeFunctions::Jacobian_and_gradients in the same
// order, never fused, so every value has the same bits as that function
// gives point by point, at a fraction of the instructions. The rule's local
// gradients are laid out in lanes once per type and rule.
#include <cstring>
#include <vector>

#include "core/elements/ShapeFunctions.h"

namespace fem {

class ShapeGradientLanes {
 public:
  static constexpr int LANES = 4;
  // One value of each of LANES points, as every build lays it out: code
  // built without 256-bit registers would align a Lanes to 16 bytes only,
  // while code built with them takes 32 and one load or store.
  struct alignas(LANES * sizeof(double)) Values {
    double lane[LANES];
  };
  // The same values in a register, for code that works on all lanes at once.
  typedef double Lanes __attribute__((vector_size(LANES * sizeof(double))));
  // Two of them, for code without 256-bit registers: four lanes in 128-bit
  // registers would need twice the registers there are, so a group is
  // taken there as two pairs of lanes.
  typedef double Pair __attribute__((vector_size(2 * sizeof(double))));
  // One move of all lanes (a copy of bytes would be split into halves,
  // whose stores a whole load cannot take over while they are pending).
  __attribute__((always_inline)) static void load(const Values& from, Lanes& to) {
    to = *reinterpret_cast<const Moved*>(from.lane);
  }
  __attribute__((always_inline)) static void store(const Lanes& from, Values& to) {
    *reinterpret_cast<Moved*>(to.lane) = from;
  }
  // V (Lanes or Pair) from lane `first` on.
  template <class V>
  __attribute__((always_inline)) static void load(const Values& from, int first, V& to) {
    if constexpr (sizeof(V) == sizeof(Values)) load(from, to);
    else std::memcpy(&to, from.lane + first, sizeof to);
  }
  template <class V>
  __attribute__((always_inline)) static void store(const V& from, Values& to, int first) {
    if constexpr (sizeof(V) == sizeof(Values)) store(from, to);
    else std::memcpy(to.lane + first, &from, sizeof from);
  }
  // value in every lane of V.
  template <class V>
  __attribute__((always_inline)) static void spread(double value, V& to) {
    if constexpr (sizeof(V) == sizeof(Values)) to = V{value, value, value, value};
    else to = V{value, value};
  }
  // Two groups side by side, group q in lanes 0 .. LANES - 1 and group q + 1
  // in the next LANES, for processors with 512-bit registers: the same
  // operations lane by lane, half the instructions.
  static constexpr int TWO_GROUPS = 2 * LANES;
  struct alignas(TWO_GROUPS * sizeof(double)) TwoGroups {
    double lane[TWO_GROUPS];
  };
  typedef double TwoGroupLanes __attribute__((vector_size(TWO_GROUPS * sizeof(double))));
  template <class V>
  __attribute__((always_inline)) static void load(const TwoGroups& from, int, V& to) {
    static_assert(sizeof(V) == sizeof(TwoGroups), "two groups are moved whole");
    to = *reinterpret_cast<const MovedTwo*>(from.lane);
  }
  template <class V>
  __attribute__((always_inline)) static void store(const V& from, TwoGroups& to, int) {
    static_assert(sizeof(V) == sizeof(TwoGroups), "two groups are moved whole");
    *reinterpret_cast<MovedTwo*>(to.lane) = from;
  }
  // The registers the evaluations work in: pairs of lanes (any x86-64),
  // 256-bit (four lanes) or 512-bit (two groups at once). Every width adds
  // and multiplies the same numbers in the same order, never fused.
  enum Registers { PAIRS = 1, WIDE = 2, WIDEST = 3 };
  // The widest the processor has, at most the cap a test has set. Objects
  // ask when they are made.
  static int registers();
  // For tests, to take each narrower path on a processor that has a wider
  // one: at most `widest` from now on (0 lifts the cap).
  static void capRegisters(int widest);
  // Whether the processor has the 256-bit registers Lanes work in.
  static bool wideRegisters() { return registers() >= WIDE; }
  // Whether it has the 512-bit registers TwoGroupLanes work in.
  static bool widestRegisters() { return registers() >= WIDEST; }

 private:
  typedef double Moved __attribute__((vector_size(LANES * sizeof(double)), aligned(alignof(Values)), may_alias));
  typedef double MovedTwo
      __attribute__((vector_size(TWO_GROUPS * sizeof(double)), aligned(alignof(TwoGroups)), may_alias));

 public:
  // The rule's points (xi, eta, zeta of `points` points) for elements of `type`.
  ShapeGradientLanes(const ElementType* type, const double* xi, const double* eta, const double* zeta,
                     int points);

  int groups() const { return (points_ + LANES - 1) / LANES; }
  int points() const { return points_; }
  // How many of group q's lanes hold points of the rule: the last group of
  // a rule whose count is no multiple of LANES repeats its last point in
  // the others.
  int pointsIn(int q) const { return points_ - LANES * q < LANES ? points_ - LANES * q : LANES; }

  // Points LANES q .. LANES q + LANES - 1 of the element whose node
  // coordinates are X: det J of each in det.lane[lane] and dN_i/dx_c in
  // gradient[i][c].lane[lane] (n rows).
  void evaluate(int q, const double (*X)[3], Values& det, Values (*gradient)[3]) const;
  // The same for groups q and q + 1 (q even, q + 1 < groups()) at once,
  // group q in lanes 0 .. LANES - 1 of det and of every gradient, q + 1 in
  // the next LANES.
  void evaluateTwo(int q, const double (*X)[3], TwoGroups& det, TwoGroups (*gradient)[3]) const;
  // det J of group q's points and the gradient of the node values there:
  // gradient[c].lane[lane] = sum_i values[i] dN_i/dx_c, summed node by node
  // from evaluate's gradients, without storing them.
  void valueGradients(int q, const double (*X)[3], const double* values, Values& det, Values gradient[3]) const;
  // det J alone of group q's points, as evaluate gives it.
  void determinants(int q, const double (*X)[3], Values& det) const;
  // The same for every group q at once, into det[q] (groups() of them).
  void determinants(const double (*X)[3], Values* det) const;
  // valueGradients of every group q at once, into det[q] and
  // gradient[3 q + c].
  void valueGradients(const double (*X)[3], const double* values, Values* det, Values* gradient) const;

 private:
  int nodes_ = 0;
  int points_ = 0;
  // The processor's registers, asked once per object, not at every group.
  bool wide_ = wideRegisters();
  bool widest_ = widestRegisters();
  const std::vector<Values>* table_ = nullptr;  // [(group * nodes + i) * 3 + r]
  // The same, groups 2 t and 2 t + 1 side by side: [(t * nodes + i) * 3 + r].
  const std::vector<TwoGroups>* twoTable_ = nullptr;
};

}  // namespace fem
