#pragma once
// Mesh and result file types and their input names. Values 14 and 16-20 have
// no name; a number given in the input stands for itself.
#include <string>
#include <unordered_map>

namespace io {

enum file_type {
  NONE = 0,
  IDEAS = 1,
  ORMEL = 2,
  NASTRAN = 3,
  WENDRA = 4,
  FEMAP = 5,
  MORVIK = 6,
  ABAQUS = 7,
  MARC = 8,
  HYPERVIEW = 9,
  JSON = 10,
  GMSH = 11,
  HDF5 = 12,
  GID = 13,
  ORMEL_CSV = 15,
  PROSTAR = 21,
  TILSEN = 22,
  MARBECK = 23,
  QOP = 24,
  ORMEL_TARVO = 25,
  ADVENTURE_TETMESH = 26,
};

// Lower-case names to types; the caller normalises a name before the lookup.
extern const std::unordered_map<std::string, file_type> kmap;

// The type's name for messages ("GMSH"); its number for a value without one.
std::string fileTypeName(file_type type);

}  // namespace io
