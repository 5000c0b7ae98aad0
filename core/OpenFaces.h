#pragma once
// Volume faces not yet cancelled during the boundary search, kept by the
// cycle of their corners: a face cancels the newest open face whose corners
// run the other way round, and opens otherwise. Flat arrays and one hash
// lookup per face, for faces whose 1-4 corners are distinct nodes of the
// node array; other faces (a corner repeated, missing or from elsewhere) are
// left to FacetSet, which they alone can match.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fem {

class Node;
class VolumeElement;

class OpenFaces {
 public:
  OpenFaces(const Node* base, int nodeCount, std::size_t expectedFaces);

  // Whether the face with these corners (outward order) is kept here.
  bool accepts(Node* const* corners, int count) const;
  // Cancels the newest open face with the same corners in the opposite
  // cyclic order, or opens this one as the element's local face.
  void cancelOrOpen(Node* const* corners, int count, VolumeElement* element, int face);

  bool empty() const { return openCount == 0; }
  // visit(element, face) for every open face.
  template <class Visit>
  void forEachOpen(Visit visit) const {
    for (const Slot& slot : slots)
      for (int at = slot.top; at >= 0; at = opened[static_cast<std::size_t>(at)].below)
        visit(opened[static_cast<std::size_t>(at)].element, opened[static_cast<std::size_t>(at)].face);
  }

 private:
  // Corner positions in the node array, rotated so the smallest comes first
  // (the direction kept); -1 pads a face with fewer than four corners.
  struct Key {
    int corner[4];
  };
  struct Slot {
    Key key{{-1, -1, -1, -1}};  // corner[0] == -1: empty slot
    int top = -1;               // newest open face of the key, or -1
  };
  struct Opened {
    VolumeElement* element;
    int face;
    int below;  // the open face of the same key opened before it, or -1
  };

  static Key canonical(const int* cycle, int count);
  std::size_t slotOf(const Key& key) const;
  // The key's slot: found, or (when insert) claimed.
  Slot* find(const Key& key, bool insert);
  void grow();

  const Node* base;
  int nodeCount;
  std::vector<Slot> slots;  // open addressing, power-of-two size
  std::size_t used = 0;
  std::vector<Opened> opened;
  std::size_t openCount = 0;
};

}  // namespace fem
