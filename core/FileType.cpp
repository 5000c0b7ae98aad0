/*
 * Maps format names to file_type values. Several names can share a value, as "nastran",
 * "nastran_bdf" and "bdf" do, so a value need not lead back to one name. Keys match exactly,
 * including case.
 */
#include "core/FileType.h"

namespace io {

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

}  // namespace io
