/*
 * Translates input names to file types through a hash table, and types to message names through a
 * switch.
 */
#include "core/io/FileType.h"

namespace io {

// Keys match exactly, so "GMSH" is not found until it is lower-cased. Several names may share a
// type: "nastran", "nastran_bdf" and "bdf" all give NASTRAN.
const std::unordered_map<std::string, file_type> kmap = {
    {"none", NONE},
    {"ideas", IDEAS},
    {"ormel", ORMEL},
    {"nastran", NASTRAN},
    {"nastran_bdf", NASTRAN},
    {"bdf", NASTRAN},
    {"wendra", WENDRA},
    {"femap", FEMAP},
    {"morvik", MORVIK},
    {"abaqus", ABAQUS},
    {"marc", MARC},
    {"hyperview", HYPERVIEW},
    {"hv", HYPERVIEW},
    {"json", JSON},
    {"gmsh", GMSH},
    {"hdf5", HDF5},
    {"gid", GID},
    {"gid_post", GID},
    {"ormel_csv", ORMEL_CSV},
    {"ormelcsv", ORMEL_CSV},
    {"prostar", PROSTAR},
    {"tilsen", TILSEN},
    {"marbeck", MARBECK},
    {"qop", QOP},
    {"ormel_tarvo", ORMEL_TARVO},
    {"adventure_tetmesh", ADVENTURE_TETMESH},
};

// Each name returned here, once lower-cased, is a key of kmap for the same type ("GiD" becomes
// "gid"); keep the two in step when adding a type.
std::string fileTypeName(file_type type) {
  switch (type) {
    case NONE: return "NONE";
    case IDEAS: return "IDEAS";
    case ORMEL: return "ORMEL";
    case NASTRAN: return "NASTRAN";
    case WENDRA: return "WENDRA";
    case FEMAP: return "FEMAP";
    case MORVIK: return "MORVIK";
    case ABAQUS: return "ABAQUS";
    case MARC: return "MARC";
    case HYPERVIEW: return "HYPERVIEW";
    case JSON: return "JSON";
    case GMSH: return "GMSH";
    case HDF5: return "HDF5";
    case GID: return "GiD";
    case ORMEL_CSV: return "ORMEL_CSV";
    case PROSTAR: return "PROSTAR";
    case TILSEN: return "TILSEN";
    case MARBECK: return "MARBECK";
    case QOP: return "QOP";
    case ORMEL_TARVO: return "ORMEL_TARVO";
    case ADVENTURE_TETMESH: return "ADVENTURE_TETMESH";
  }
  // Reached by a value that is no enumerator: 14 gives "14".
  return std::to_string(static_cast<int>(type));
}

}  // namespace io
