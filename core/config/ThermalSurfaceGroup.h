#pragma once
// A named group of mesh surface faces made by the automatic surface-group
// builder, held by value in the run configuration record.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace config {

// What makes two face records the same face: its corner node ids, ascending
// (all its node ids when the corners cannot be told). Keys order as their
// text ("3-7-12", makeFaceKeyString) orders byte-wise, the order in which
// the reports list faces; since '-' sorts below every digit, comparing the
// ids' decimal texts one by one gives that order without making the text.
struct FaceKey {
  std::vector<int> ids;
};

inline bool operator==(const FaceKey& a, const FaceKey& b) { return a.ids == b.ids; }
inline bool operator!=(const FaceKey& a, const FaceKey& b) { return a.ids != b.ids; }

inline bool operator<(const FaceKey& a, const FaceKey& b) {
  const std::size_t n = std::min(a.ids.size(), b.ids.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a.ids[i] == b.ids[i]) continue;
    char ta[12], tb[12];
    const char* ea = std::to_chars(ta, ta + sizeof ta, a.ids[i]).ptr;
    const char* eb = std::to_chars(tb, tb + sizeof tb, b.ids[i]).ptr;
    return std::string_view(ta, static_cast<std::size_t>(ea - ta)) <
           std::string_view(tb, static_cast<std::size_t>(eb - tb));
  }
  return a.ids.size() < b.ids.size();
}

// One distinct face of the volume mesh, seen from its first element (the
// owner) and, for a shared face, its second (the neighbour).
struct ThermalSurfaceFace {
  FaceKey key;               // ascending corner node ids
  std::vector<int> nodeIds;  // all face nodes in the owner's outward order
  int ownerElementId = 0;
  int ownerLocalFace = -1;
  int ownerRegionId = 0;
  int ownerPropertyId = 0;
  int ownerBulkSectionId = -1;
  int neighbourElementId = -1;
  int neighbourLocalFace = -1;
  int neighbourRegionId = 0;
  int neighbourPropertyId = 0;
  int neighbourBulkSectionId = -1;
  bool isExternal = true;
  bool isInterface = false;
  double area = 0.0;
  double centroidX = 0.0, centroidY = 0.0, centroidZ = 0.0;
  double normalX = 0.0, normalY = 0.0, normalZ = 0.0;  // out of the owner
};

struct ThermalSurfaceGroup {
  std::string name;
  std::string type;
  std::vector<ThermalSurfaceFace> faces;
};

}  // namespace config
