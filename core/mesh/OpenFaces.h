#pragma once
// Volume faces not yet cancelled during the boundary search, kept by the
// cycle of their corners: a face cancels the newest open face whose corners
// run the other way round, and opens otherwise. Flat arrays and one short
// list per smallest corner, no allocation per face, for faces whose 1-4 corners are distinct nodes of the
// node array; other faces (a corner repeated, missing or from elsewhere) are
// left to FacetSet, which they alone can match.
#include <cstddef>
#include <vector>

namespace fem {

class Node;
class VolumeElement;

class OpenFaces {
 public:
  OpenFaces(const Node* base, int nodeCount);

  // Whether the face with these corners (outward order) is kept here.
  bool accepts(Node* const* corners, int count) const;
  // Cancels the newest open face with the same corners in the opposite
  // cyclic order, or opens this one as the element's local face.
  void cancelOrOpen(Node* const* corners, int count, VolumeElement* element, int face);
  // Both at once, the corners placed in the node array once: cancels or
  // opens the face and returns true when it is kept here, else false.
  bool offer(Node* const* corners, int count, VolumeElement* element, int face);
  // The same for corners given by their positions in the node array, as a
  // caller that has placed an element's nodes once passes them: false, and
  // nothing changed, unless there are 1-4 distinct positions in the array.
  bool offerPlaced(const int* places, int count, VolumeElement* element, int face);

  bool empty() const { return openCount == 0; }
  // visit(element, face) for every open face.
  template <class Visit>
  void forEachOpen(Visit visit) const {
    for (int first : head)
      for (int at = first; at >= 0; at = pool[static_cast<std::size_t>(at)].next)
        visit(pool[static_cast<std::size_t>(at)].element, pool[static_cast<std::size_t>(at)].face);
  }

 private:
  // An open face: its corners' positions in the node array, rotated so the
  // smallest comes first (the direction kept; -1 pads fewer than four).
  struct Opened {
    int corner[4];
    VolumeElement* element;
    int face;
    int next;  // the next older open face of the same smallest corner, or -1
  };

  // cancelOrOpen for corners given by their positions in the node array.
  void cancelOrOpenPlaced(const int* cycle, int count, VolumeElement* element, int face);

  const Node* base;
  int nodeCount;
  // Newest first, the open faces of each smallest corner: every face that
  // can cancel a given one sits in the same list. Cancelled entries are
  // reused, so the pool stays as small as the open front of the walk.
  std::vector<int> head;
  std::vector<Opened> pool;
  int freeEntry = -1;
  std::size_t openCount = 0;
};

}  // namespace fem
