#pragma once
// Whether a second-order element's nodes stand where their order says: each
// mid-side node near the middle of the edge its place names. A file that
// lists the corners first and the mid-side nodes after them, where the
// format wants them in turn, reads as an element folded over itself; these
// tests let the reader name that cause.

namespace fem {
class ElementType;
}

namespace io {

// The positions are in the type's internal node order (type.no_nodes of
// them); `dimension` is the count of the type's local coordinates (3 for
// volume types, 2 for surface types). True when every mid-side node lies
// within a quarter of its edge's length of the edge's middle, and for a
// type without second-order nodes.
bool midSideNodesOnTheirEdges(const fem::ElementType& type, int dimension, const double (*positions)[3]);

// True when the first `corners` of `count` positions are corners and every
// later one lies within a quarter of an edge's length of the middle of two
// distinct corners: a list given corners first.
bool listedCornersFirst(int corners, int count, const double (*positions)[3]);

}  // namespace io
