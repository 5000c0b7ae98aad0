#!/usr/bin/python3
"""Independent numpy/scipy solution of the ring example, for checking a run.

Reads ring.orm and input_sample_3D_ring.json beside this script and solves the
same discrete problem the engine builds: trilinear hexahedra integrated with
3x3x3 Gauss points, the film term h * integral(N_i N_j) on the outer
quadrilaterals (3x3 points) with h * T_inf * integral(N_i) on the right-hand
side, the volume heat shared by the consistent nodal loads q * integral(N_i dV)
of each element, and the bore nodes held at the given temperature.  It also prints the
closed-form solution of the continuous (axisymmetric, z-independent) problem.

Usage:  /usr/bin/python3 reference_solution.py
"""
import json
import os
from types import SimpleNamespace

import numpy as np
import scipy.sparse
import scipy.sparse.linalg

HERE = os.path.dirname(os.path.abspath(__file__))


def read_ormel(path):
    """Nodes {id: xyz} and elements [(id, code, property, ids)] of an ORMEL mesh."""
    counts = {204: 4, 308: 8}
    nodes, elements = {}, []
    with open(path) as f:
        lines = f.read().splitlines()
    section, pending = None, None
    for line in lines:
        if line.startswith("GRID"):
            section = "nodes"
            continue
        if line.startswith("CONC"):
            section = "elements"
            continue
        fields = line.split()
        if fields == ["-1"]:
            section = None
            continue
        if section == "nodes":
            nodes[int(fields[0])] = np.array([float(v) for v in fields[1:4]])
        elif section == "elements":
            if pending is None:
                eid, code, prop = (int(v) for v in fields[:3])
                pending = (eid, code, prop, [int(v) for v in fields[3:]])
            else:
                pending[3].extend(int(v) for v in fields)
            if len(pending[3]) == counts[pending[1]]:
                elements.append(pending)
                pending = None
    return nodes, elements


def gauss_1d():
    p = np.sqrt(0.6)
    return np.array([-p, 0.0, p]), np.array([5.0, 8.0, 5.0]) / 9.0


HEX_CORNERS = np.array([[-1, -1, -1], [1, -1, -1], [1, 1, -1], [-1, 1, -1],
                        [-1, -1, 1], [1, -1, 1], [1, 1, 1], [-1, 1, 1]], dtype=float)
QUAD_CORNERS = np.array([[-1, -1], [1, -1], [1, 1], [-1, 1]], dtype=float)


def hex_matrix(xyz, conductivity):
    p, w = gauss_1d()
    K = np.zeros((8, 8))
    load = np.zeros(8)
    volume = 0.0
    for a in range(3):
        for b in range(3):
            for c in range(3):
                xi = np.array([p[a], p[b], p[c]])
                dN = np.empty((8, 3))
                for n, (x0, y0, z0) in enumerate(HEX_CORNERS):
                    dN[n] = 0.125 * np.array([x0 * (1 + y0 * xi[1]) * (1 + z0 * xi[2]),
                                              y0 * (1 + x0 * xi[0]) * (1 + z0 * xi[2]),
                                              z0 * (1 + x0 * xi[0]) * (1 + y0 * xi[1])])
                J = dN.T @ xyz
                dV = abs(np.linalg.det(J)) * w[a] * w[b] * w[c]
                G = np.linalg.solve(J, dN.T)
                K += conductivity * (G.T @ G) * dV
                N = 0.125 * np.prod(1 + HEX_CORNERS * xi, axis=1)
                load += N * dV
                volume += dV
    return K, volume, load


def quad_matrices(xyz):
    p, w = gauss_1d()
    M = np.zeros((4, 4))
    f = np.zeros(4)
    for a in range(3):
        for b in range(3):
            s, t = p[a], p[b]
            N = 0.25 * (1 + QUAD_CORNERS[:, 0] * s) * (1 + QUAD_CORNERS[:, 1] * t)
            dNs = 0.25 * QUAD_CORNERS[:, 0] * (1 + QUAD_CORNERS[:, 1] * t)
            dNt = 0.25 * QUAD_CORNERS[:, 1] * (1 + QUAD_CORNERS[:, 0] * s)
            dA = np.linalg.norm(np.cross(dNs @ xyz, dNt @ xyz)) * w[a] * w[b]
            M += np.outer(N, N) * dA
            f += N * dA
    return M, f


def closed_form(a, b, height, k, q, t_bore, h, t_inf):
    """T(r) = -q r^2 / (4k) + A ln r + B with T(a) = t_bore, -k T'(b) = h (T(b) - t_inf)."""
    M = np.array([[np.log(a), 1.0], [-k / b - h * np.log(b), -h]])
    rhs = np.array([t_bore + q * a * a / (4 * k), -h * q * b * b / (4 * k) - h * t_inf - q * b / 2])
    A, B = np.linalg.solve(M, rhs)
    T = lambda r: -q * r * r / (4 * k) + A * np.log(r) + B
    total = q * np.pi * (b * b - a * a) * height
    film = 2 * np.pi * b * height * h * (T(b) - t_inf)
    return T, total, film


def discrete_solution(directory=HERE):
    """The discrete problem of the example in directory and its nodal temperatures."""
    with open(os.path.join(directory, "input_sample_3D_ring.json")) as f:
        doc = json.load(f)
    k = doc["16_Material_Properties"]["16_1_3D_Element_Properties"][0]["ThermalProperty"]["CONDUCTIVITY"]
    functions = {e["TIME_ID"]: e["C0"] for e in doc["18_Time_Function"]}
    sources = {}
    for entry in doc["17_Field_Source"]:
        sources.update(entry)
    bore_smat, t_bore = sources["TPOTSUF"]["SMAT_ID"], functions[sources["TPOTSUF"]["TIME_ID"]]
    film_smat, h, t_inf = sources["TCONV"]["SMAT_ID"], sources["TCONV"]["H"], sources["TCONV"]["T_INF"]
    heat_mat, q = sources["TPOTVOL"]["VMAT_ID"], functions[sources["TPOTVOL"]["TIME_ID"]]

    nodes, elements = read_ormel(os.path.join(directory, doc["10_1_Input_Files"]["MESH_FILE"]))
    ids = sorted(nodes)
    index = {nid: i for i, nid in enumerate(ids)}
    xyz = np.array([nodes[nid] for nid in ids])
    n = len(ids)
    rows, cols, vals = [], [], []
    rhs = np.zeros(n)
    film_faces, fixed = [], set()
    total_volume = 0.0
    for eid, code, prop, enodes in elements:
        idx = [index[v] for v in enodes]
        if code == 308:
            K, volume, load = hex_matrix(xyz[idx], k)
            total_volume += volume
            if prop == heat_mat:
                rhs[idx] += q * load
        elif prop == film_smat:
            K, f = quad_matrices(xyz[idx])
            K = h * K
            rhs[idx] += h * t_inf * f
            film_faces.append((idx, f))
        else:
            if prop == bore_smat:
                fixed.update(idx)
            continue
        for i in range(len(idx)):
            for j in range(len(idx)):
                rows.append(idx[i]); cols.append(idx[j]); vals.append(K[i, j])
    A = scipy.sparse.csr_matrix((vals, (rows, cols)), shape=(n, n))
    fixed = np.array(sorted(fixed))
    free = np.setdiff1d(np.arange(n), fixed)
    T = np.zeros(n)
    T[fixed] = t_bore
    T[free] = scipy.sparse.linalg.spsolve(A[free][:, free].tocsc(), rhs[free] - A[free][:, fixed] @ T[fixed])
    return SimpleNamespace(k=k, q=q, t_bore=t_bore, h=h, t_inf=t_inf, ids=ids, xyz=xyz, T=T,
                           fixed=fixed, total_volume=total_volume, film_faces=film_faces)


def main():
    s = discrete_solution()
    k, q, t_bore, h, t_inf = s.k, s.q, s.t_bore, s.h, s.t_inf
    xyz, T, fixed, total_volume, film_faces = s.xyz, s.T, s.fixed, s.total_volume, s.film_faces
    n = len(s.ids)

    heat = q * total_volume
    film = sum(h * f @ (T[idx] - t_inf) for idx, f in film_faces)
    r = np.hypot(xyz[:, 0], xyz[:, 1])
    outer = np.isclose(r, r.max())
    print("discrete problem (%d nodes, %d fixed):" % (n, len(fixed)))
    print("  mesh volume            = %.9e m^3" % total_volume)
    print("  volume heat            = %.9e W" % heat)
    print("  heat leaving by film   = %.9e W" % film)
    print("  heat leaving by bore   = %.9e W" % (heat - film))
    print("  bore temperature       = %.9e" % t_bore)
    print("  outer surface T (mean) = %.9e  (min %.9e, max %.9e)"
          % (T[outer].mean(), T[outer].min(), T[outer].max()))
    print("  maximum temperature    = %.9e at r = %.4f m" % (T.max(), r[T.argmax()]))

    a, b = r.min(), r.max()
    height = xyz[:, 2].max() - xyz[:, 2].min()
    Tr, total, film_c = closed_form(a, b, height, k, q, t_bore, h, t_inf)
    rs = np.linspace(a, b, 3001)
    print("closed form (exact annulus):")
    print("  volume heat            = %.9e W" % total)
    print("  heat leaving by film   = %.9e W" % film_c)
    print("  heat leaving by bore   = %.9e W" % (total - film_c))
    print("  outer surface T        = %.9e" % Tr(b))
    print("  maximum temperature    = %.9e at r = %.4f m" % (Tr(rs).max(), rs[Tr(rs).argmax()]))


if __name__ == "__main__":
    main()
