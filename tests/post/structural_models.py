"""Structural models for the end-to-end tests: ORMEL meshes of quarter rings
(8- or 20-node hexahedra with curved mid-side nodes), quarter annuli of plane
elements (4- or 8-node quadrilaterals), boxes, and the input document of a
structural run. Node ids are 1-based; coordinates are written with 17
significant digits so the geometry reads back exactly."""
import json
import math
import os
import subprocess
import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
import ormel_text  # noqa: E402
# The structural tests read their reports through here.
from csv_table import csv_rows as read_csv  # noqa: E402,F401

MAIN = os.environ.get("VELOSTRA_MAIN", "")


def write_ormel(path, nodes, elements):
    """nodes: {id: (x, y, z)}; elements: [(code, property, [ids in ORMEL order])]."""
    ormel_text.write_ormel(path, [(nid, *nodes[nid]) for nid in sorted(nodes)], elements,
                           coordinate="%.17e")


class Grid:
    """Structured nodes on an index lattice (i, j, k) placed by a map."""

    def __init__(self, place):
        self.place = place
        self.ids = {}
        self.nodes = {}

    def node(self, i, j, k):
        key = (i, j, k)
        if key not in self.ids:
            nid = len(self.ids) + 1
            self.ids[key] = nid
            self.nodes[nid] = self.place(i, j, k)
        return self.ids[key]


def quarter_ring(ri, ro, height, nr, nt, nz, order=1, bore_property=11, sweep=math.pi / 2):
    """Quarter ring (0 <= theta <= sweep) of hexahedra, axis z, with
    quadrilaterals of bore_property on the bore; a sweep of 2 pi closes the
    ring. Lattice indices run at half steps (2 per element) so that mid-side
    nodes sit on the exact arcs. Returns (grid, elements)."""
    closed = abs(sweep - 2 * math.pi) < 1e-12

    def place(i, j, k):
        r = ri + (ro - ri) * i / (2 * nr)
        t = sweep * j / (2 * nt)
        return (r * math.cos(t), r * math.sin(t), height * k / (2 * nz))

    g = Grid(place)
    if closed:
        node = g.node
        g.node = lambda i, j, k: node(i, j % (2 * nt), k)
    elements = []
    for k in range(nz):
        for j in range(nt):
            for i in range(nr):
                a, b, c = 2 * i, 2 * j, 2 * k
                if order == 1:
                    elements.append((308, 1, ormel_text.hexahedron(g.node, a, b, c, step=2)))
                else:
                    # The vertical mid-side nodes are numbered first, as these meshes always had them.
                    vertical = [g.node(p, q, c + 1) for p, q in ((a, b), (a + 2, b), (a + 2, b + 2), (a, b + 2))]
                    elements.append((320, 1, ormel_text.quadratic_face(g.node, a, b, c) + vertical
                                     + ormel_text.quadratic_face(g.node, a, b, c + 2)))
    for k in range(nz):
        for j in range(nt):
            b, c = 2 * j, 2 * k
            if order == 1:
                ids = [g.node(0, b, c), g.node(0, b, c + 2), g.node(0, b + 2, c + 2), g.node(0, b + 2, c)]
                elements.append((204, bore_property, ids))
            else:
                ids = [g.node(0, b, c), g.node(0, b, c + 1), g.node(0, b, c + 2), g.node(0, b + 1, c + 2),
                       g.node(0, b + 2, c + 2), g.node(0, b + 2, c + 1), g.node(0, b + 2, c), g.node(0, b + 1, c)]
                elements.append((208, bore_property, ids))
    return g, elements


def quarter_annulus(ri, ro, nr, nt, order=1):
    """Quarter annulus of plane quadrilaterals (z = 0, counter-clockwise).
    Returns (grid, elements)."""
    def place(i, j, k):
        r = ri + (ro - ri) * i / (2 * nr)
        t = (math.pi / 2) * j / (2 * nt)
        return (r * math.cos(t), r * math.sin(t), 0.0)

    g = Grid(place)
    elements = []
    for j in range(nt):
        for i in range(nr):
            a, b = 2 * i, 2 * j
            if order == 1:
                corners = [(a, b), (a + 2, b), (a + 2, b + 2), (a, b + 2)]
                elements.append((204, 1, [g.node(p, q, 0) for p, q in corners]))
            else:
                elements.append((208, 1, ormel_text.quadratic_face(g.node, a, b, 0)))
    return g, elements


def bore_pressure_loads(g, ri, nt, order, p, thickness):
    """Consistent nodal loads of a pressure p on the bore edge of a quarter
    annulus: F_i = integral of N_i p n t ds along the (isoparametric) edge."""
    loads = {}
    gauss, weights = np.polynomial.legendre.leggauss(6)
    for j in range(nt):
        b = 2 * j
        edge = [g.node(0, b, 0), g.node(0, b + 2, 0)] if order == 1 else \
            [g.node(0, b, 0), g.node(0, b + 1, 0), g.node(0, b + 2, 0)]
        xy = np.array([g.nodes[n][:2] for n in edge])
        for s, w in zip(gauss, weights):
            if order == 1:
                N = np.array([(1 - s) / 2, (1 + s) / 2])
                dN = np.array([-0.5, 0.5])
            else:
                N = np.array([s * (s - 1) / 2, 1 - s * s, s * (s + 1) / 2])
                dN = np.array([s - 0.5, -2 * s, s + 0.5])
            tangent = dN @ xy
            outward_from_body = np.array([-tangent[1], tangent[0]])  # towards the axis
            # The pressure pushes the bore outwards: against the body's outward normal.
            force = -p * thickness * w * outward_from_body
            for nid, n_i in zip(edge, N):
                f = loads.setdefault(nid, np.zeros(2))
                f += n_i * force
    return loads


def symmetry_conditions(g, fix_z_levels=()):
    """ux = 0 on the y axis plane (x = 0), uy = 0 on the x axis plane (y = 0),
    uz = 0 on the listed lattice levels k."""
    bcs = []
    for (i, j, k), nid in g.ids.items():
        x, y, _ = g.nodes[nid]
        entry = {"NODE_ID": nid}
        if abs(x) < 1e-12:
            entry["FIX_UX"] = 1
        if abs(y) < 1e-12:
            entry["FIX_UY"] = 1
        if k in fix_z_levels:
            entry["FIX_UZ"] = 1
        if len(entry) > 1:
            bcs.append(entry)
    return bcs


def structural_document(mesh_file, material, boundary, extra_blocks=None, element_order=1, post_format="ORMEL"):
    doc = {
        "metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"},
        "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 1, "SOLVE_EQUATION": 1,
                                "POST_PROCESSING": 1},
        "2_Analysis_Type": {"STATIC": 1, "DOF_PER_NODE": 3, "ANALYSIS_TYPE": "structural"},
        "3_Potential_Gauge_Conditions": {"RENUMBERING": 1, "SCALING": 1},
        "5_Convergence_Conditions": {"ICCG_CONV": 1e-11, "MAX_ITERATIONS": 50000},
        "6_Gaussian_Integral_Point": {"ELEMENT_ORDER": element_order},
        "10_1_Input_Files": {"INPUT_MESH_FILE": "ORMEL", "UNIT": 0, "MESH_FILE": mesh_file},
        "10_2_Output_Files": {"POST_DATA_FILE": post_format},
        "13_Boundary_Conditions": dict({"FAR_BOUNDARY_CONDITION": 0}, **boundary),
        "16_Material_Properties": {"16_1_3D_Element_Properties": [{"MAT_ID": 1, "ElasticProperty": material}]},
    }
    doc.update(extra_blocks or {})
    return doc


STEEL = {"E": 210e9, "nu": 0.3, "rho": 7850.0}


def solve_document(mesh_file, boundary, material=STEEL):
    """The input document of a run that builds and solves the structural
    system of an ORMEL mesh without post-processing: the boundary blocks
    given, one material (MAT_ID 1)."""
    return {
        "metaData": {"type": "VelostraInput", "VelostraVersion": "1.0"},
        "1_Execution_Control": {"PRE_PROCESSING": 1, "MAKE_SYSTEM_MATRICES": 1, "SOLVE_EQUATION": 1,
                                "POST_PROCESSING": 0},
        "2_Analysis_Type": {"STATIC": 1, "ANALYSIS_TYPE": "STRUCTURAL"},
        "10_1_Input_Files": {"INPUT_MESH_FILE": "ORMEL", "MESH_FILE": mesh_file},
        "13_Boundary_Conditions": boundary,
        "16_Material_Properties": {"16_1_3D_Element_Properties": [{"MAT_ID": 1, "ElasticProperty": material}]},
    }


def run_main(directory, doc, expect_success=True):
    (directory / "input.json").write_text(json.dumps(doc, indent=1))
    result = subprocess.run([MAIN, "input.json", str(directory)], capture_output=True, text=True, timeout=300)
    if expect_success:
        assert result.returncode == 0, result.stdout + result.stderr + (directory / "check").read_text()
    return result


def read_displacements(path):
    """(grid, points, displacements) of the VTK result, read by VTK itself."""
    from vtk_grid import array, points, read_grid
    grid = read_grid(path)
    return grid, points(grid), array(grid.GetPointData(), "displacement")
