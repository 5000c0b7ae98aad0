#pragma once
#include <memory>
#include <vector>

#include "core/elements/Object.h"

namespace fem {

// A material coefficient: a constant, or a table of which only the first
// value is used.
struct LinearProperty {
  LinearProperty() = default;
  explicit LinearProperty(double constant) : value(constant) {}

  double coefficient() const { return kind == 1 && !table.empty() ? table.front() : value; }

  int kind = 0;  // 0 constant, 1 tabulated
  double value = 0.0;
  std::vector<double> table;
};

// The coefficients of one volume or surface property. The two property
// arrays of a run live in the run configuration record; elements point into
// them, so an array must not be resized once elements are bound.
class MaterialProperty : public Object {
 public:
  MaterialProperty() : hCoefficient(std::make_unique<LinearProperty>(0.0)) {}
  MaterialProperty(int propertyId, double value)
      : Object(propertyId), hCoefficient(std::make_unique<LinearProperty>(value)) {}
  MaterialProperty(int propertyId, std::unique_ptr<LinearProperty> coefficient)
      : Object(propertyId), hCoefficient(std::move(coefficient)) {}

  MaterialProperty(MaterialProperty&&) noexcept = default;
  MaterialProperty& operator=(MaterialProperty&&) noexcept = default;
  MaterialProperty(const MaterialProperty&) = delete;
  MaterialProperty& operator=(const MaterialProperty&) = delete;

  // out[i] = in[i] * h for the three gradient components (h: hCoefficient).
  void setHmatCoeffAnisotropy(const double* in, double* out) const;
  // The same with cCoefficient, which must exist.
  void setCmatCoeffAnisotropy(const double* in, double* out) const;
  // Isotropic elasticity matrix with engineering shear strains.
  void getD(double D[6][6]) const;

  int surfaceProperty = 0;
  int propertyKind = 0;
  std::unique_ptr<LinearProperty> hCoefficient;
  std::unique_ptr<LinearProperty> cCoefficient;
  double density = 0.0;
  double youngsModulus = 0.0;
  double poissonRatio = 0.0;
  // An ElasticProperty entry gave the elastic constants (read from the input;
  // a structural run needs them for every element it stiffens).
  bool elasticGiven = false;

  // Lengths of the volume and surface property arrays of the run.
  static int no_volumeProperties;
  static int no_surfaceProperties;
};

}  // namespace fem
