#!/usr/bin/python3
"""Makes block.bdf, the mesh of the gmsh example, with gmsh's Python module
(Debian package python3-gmsh): a steel bar 50 mm long (x) with a
20 x 20 mm cross-section, as first-order tetrahedra, written by gmsh as
NASTRAN bulk data and read through the "NASTRAN" mesh route of
"10_1_Input_Files".

How the input finds the parts of the mesh: gmsh writes each element with
the tag of its physical group as the card's property id
(Mesh.SaveElementTagType 2), and writes only elements of physical groups.

    Physical Volume  1  -> CTETRA property 1  -> material MAT_ID 1
    Physical Surface 11 -> CTRIA3 property 11 -> surface SMAT_ID 11 (end x = 0)
    Physical Surface 12 -> CTRIA3 property 12 -> surface SMAT_ID 12 (end x = 50 mm)

Every condition that acts on a surface (fixed values, films, fluxes,
pressures, tractions, contact pairs, network ports and gap surfaces through
"surface_groups") names such a surface property number.

gmsh options: Mesh.BdfFieldFormat 0 (free field, comma-separated; the
reader takes small and large fields and continuation lines too),
Mesh.ElementOrder 1 (the route reads second-order cards, gmsh's 10-node
tetrahedra and 6-node triangles, as their first-order corner elements).

The one edit: gmsh's deck has no "BEGIN BULK" line, and the reader takes the
GRID cards that follow that line; the script writes it in front of the
first GRID card. Nothing else is changed.

Coordinates: gmsh writes each number in an 8-character field, about five
significant digits; this geometry's corners and end faces are exact.

Usage: /usr/bin/python3 make_mesh.py   (deterministic: rewrites block.bdf)"""
from pathlib import Path

import gmsh

HERE = Path(__file__).resolve().parent
L, W = 0.05, 0.02
SIZE = 0.008


def main():
    gmsh.initialize()
    try:
        gmsh.option.setNumber("General.Terminal", 0)
        gmsh.model.add("block")
        box = gmsh.model.occ.addBox(0, 0, 0, L, W, W)
        gmsh.model.occ.synchronize()
        ends = {}
        for dim, tag in gmsh.model.getBoundary([(3, box)], oriented=False):
            x = gmsh.model.occ.getCenterOfMass(dim, tag)[0]
            if abs(x) < 1e-12:
                ends[11] = tag
            elif abs(x - L) < 1e-12:
                ends[12] = tag
        gmsh.model.addPhysicalGroup(3, [box], 1)
        for property_id, tag in sorted(ends.items()):
            gmsh.model.addPhysicalGroup(2, [tag], property_id)
        gmsh.option.setNumber("Mesh.MeshSizeMax", SIZE)
        gmsh.option.setNumber("Mesh.ElementOrder", 1)
        gmsh.model.mesh.generate(3)
        gmsh.option.setNumber("Mesh.BdfFieldFormat", 0)
        gmsh.option.setNumber("Mesh.SaveElementTagType", 2)
        gmsh.write(str(HERE / "block.bdf"))
    finally:
        gmsh.finalize()

    lines = (HERE / "block.bdf").read_text().splitlines()
    first_grid = next(n for n, line in enumerate(lines) if line.startswith("GRID"))
    lines.insert(first_grid, "BEGIN BULK")
    (HERE / "block.bdf").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
