#pragma once
// Root of the finite-element model: every node, element, variable, material,
// facet, element type and source carries an integer id and compares by it.
namespace fem {

class Object {
 public:
  Object() = default;
  explicit Object(int objectId) : id(objectId) {}
  virtual ~Object() = default;

  virtual bool operator==(const Object& other) const { return id == other.id; }
  virtual bool operator!=(const Object& other) const { return !(*this == other); }

  int getId() const { return id; }
  void setId(int objectId) { id = objectId; }

  int id = 0;
};

}  // namespace fem
