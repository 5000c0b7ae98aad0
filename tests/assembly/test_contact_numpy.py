"""The contact search on random master triangles, planar quadrilaterals and
plane line segments against a brute-force numpy reference: for every slave
point the closest point over all master faces (exact projection, and no
densely sampled face point closer), the oriented face normal, the normal
gap, the tributary areas and the penalty state (no spring beside an edge). The report is read with
Python's csv module (the pair name holds a comma and a double quote) and
the debug geometry with VTK's own legacy reader."""
import csv
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from vtk_grid import array, points, read_polydata  # noqa: E402

KINDS = ("triangles", "quadrilaterals", "lines")
PAIR_NAME = 'pair, "random"'
TOLERANCE, STIFFNESS = 0.05, 1e6
HEADER = ("pair_index,pair_name,slave_node_id,master_face_id,active,normal_gap,penetration,distance,slave_area,"
          "penalty_stiffness,normal_force,contact_pressure,sx,sy,sz,cx,cy,cz,nx,ny,nz,fx,fy,fz").split(",")


@pytest.fixture(scope="module")
def written(tmp_path_factory):
    out = tmp_path_factory.mktemp("contact")
    env = dict(os.environ, VELOSTRA_CONTACT_EXPORT_DIR=str(out))
    subprocess.run([os.environ["VELOSTRA_TESTS_BIN"], "--gtest_filter=ContactSearchExport.*"],
                   env=env, check=True, capture_output=True)
    return out


def read_faces(path):
    faces = []
    for line in path.read_text().split("\n"):
        if not line:
            continue
        v = line.split()
        ids = [int(x) for x in v[2::4]]
        pts = np.array([[float(x) for x in v[3 + 4 * i:6 + 4 * i]] for i in range(len(ids))])
        faces.append({"id": int(v[0]), "group": int(v[1]), "ids": ids, "points": pts})
    return faces


def segment_point(p, a, b):
    d = b - a
    t = np.clip(np.dot(p - a, d) / np.dot(d, d), 0.0, 1.0)
    return a + t * d


def triangle_point(p, a, b, c):
    """Projection onto the plane when it falls inside, else the nearest edge point."""
    e1, e2 = b - a, c - a
    gram = np.array([[e1 @ e1, e1 @ e2], [e1 @ e2, e2 @ e2]])
    s, t = np.linalg.solve(gram, [e1 @ (p - a), e2 @ (p - a)])
    if s >= 0 and t >= 0 and s + t <= 1:
        return a + s * e1 + t * e2
    candidates = [segment_point(p, a, b), segment_point(p, b, c), segment_point(p, c, a)]
    return min(candidates, key=lambda q: np.sum((q - p) ** 2))


def face_point(p, pts):
    if len(pts) == 2:
        return segment_point(p, pts[0], pts[1])
    tris = [(pts[0], pts[i], pts[i + 1]) for i in range(1, len(pts) - 1)]
    return min((triangle_point(p, *t) for t in tris), key=lambda q: np.sum((q - p) ** 2))


def samples(pts, n=60):
    """Dense points covering the face (segment or fan triangles)."""
    if len(pts) == 2:
        t = np.linspace(0, 1, 20 * n)[:, None]
        return pts[0] + t * (pts[1] - pts[0])
    s, t = np.meshgrid(np.linspace(0, 1, n), np.linspace(0, 1, n))
    keep = s + t <= 1
    s, t = s[keep][:, None], t[keep][:, None]
    return np.vstack([pts[0] + s * (pts[i] - pts[0]) + t * (pts[i + 1] - pts[0]) for i in range(1, len(pts) - 1)])


def face_normal(pts):
    if len(pts) == 2:
        d = pts[1] - pts[0]
        return np.array([-d[1], d[0], 0.0]) / np.hypot(d[0], d[1])
    w = sum(np.cross(pts[i] - pts[0], pts[i + 1] - pts[0]) for i in range(1, len(pts) - 1))
    return w / np.linalg.norm(w)


def read_states(path):
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    assert rows[0] == HEADER
    for row in rows[1:]:
        assert len(row) == len(HEADER)
    return [dict(zip(HEADER, row)) for row in rows[1:]]


@pytest.mark.parametrize("kind", KINDS)
def test_search_matches_the_brute_force_reference(written, kind):
    faces = read_faces(written / (kind + "_faces.txt"))
    masters = [f for f in faces if f["group"] == 2]
    slaves = [f for f in faces if f["group"] == 1]
    position = {i: p for f in faces for i, p in zip(f["ids"], f["points"])}
    slave_ids = sorted({i for f in slaves for i in f["ids"]})
    centroid = np.mean([position[i] for i in slave_ids], axis=0)
    states = read_states(written / (kind + "_state.csv"))
    assert [int(s["slave_node_id"]) for s in states] == slave_ids

    area = {}
    for f in slaves:
        length = np.linalg.norm(f["points"][1] - f["points"][0])
        for i in f["ids"]:
            area[i] = area.get(i, 0.0) + length / 2
    total = sum(float(s["slave_area"]) for s in states)
    assert total == pytest.approx(sum(np.linalg.norm(f["points"][1] - f["points"][0]) for f in slaves), rel=1e-12)

    for s in states:
        assert s["pair_name"] == PAIR_NAME and s["pair_index"] == "1"
        node = int(s["slave_node_id"])
        p = position[node]
        got = np.array([float(s[k]) for k in ("cx", "cy", "cz")])
        np.testing.assert_allclose([float(s[k]) for k in ("sx", "sy", "sz")], p, atol=1e-15)
        best = min(masters, key=lambda f: np.sum((face_point(p, f["points"]) - p) ** 2))
        expected = face_point(p, best["points"])
        assert int(s["master_face_id"]) == best["id"]
        np.testing.assert_allclose(got, expected, atol=1e-12)
        distance = float(s["distance"])
        assert distance == pytest.approx(np.linalg.norm(expected - p), abs=1e-12)
        # No point of any master face is closer.
        for f in masters:
            assert np.min(np.linalg.norm(samples(f["points"]) - p, axis=1)) >= distance - 1e-12
        n = face_normal(best["points"])
        if np.dot(centroid - np.mean(best["points"], axis=0), n) < 0:
            n = -n
        np.testing.assert_allclose([float(s[k]) for k in ("nx", "ny", "nz")], n, atol=1e-12)
        gap = float(s["normal_gap"])
        assert gap == pytest.approx(np.dot(n, p - expected), abs=1e-12)
        assert float(s["slave_area"]) == pytest.approx(area[node], rel=1e-12)
        # A node beside a face's edge, however near along the normal, is not
        # over the master (points within rounding of the tolerance are skipped).
        sideways = np.linalg.norm((p - expected) - gap * n)
        if abs(sideways - TOLERANCE) < 1e-9:
            continue
        active = gap < TOLERANCE and sideways <= TOLERANCE
        assert s["active"] == ("1" if active else "0")
        penetration = max(-gap, 0.0)
        assert float(s["penetration"]) == pytest.approx(penetration, abs=1e-12)
        force = STIFFNESS * penetration * n if active else np.zeros(3)
        np.testing.assert_allclose([float(s[k]) for k in ("fx", "fy", "fz")], force, atol=1e-6)
        assert float(s["normal_force"]) == pytest.approx(np.linalg.norm(force), abs=1e-6)
        assert float(s["contact_pressure"]) == pytest.approx(np.linalg.norm(force) / area[node], rel=1e-9, abs=1e-6)


@pytest.mark.parametrize("kind", KINDS)
def test_debug_geometry_opens_in_vtk_with_its_fields(written, kind):
    states = read_states(written / (kind + "_state.csv"))
    data = read_polydata(written / (kind + "_debug.vtk"))
    n = len(states)
    assert data.GetNumberOfPoints() == 2 * n and data.GetNumberOfLines() == n
    xyz = points(data)
    cells = data.GetCellData()

    def column(*keys):
        return np.array([[float(s[k]) for k in keys] for s in states])

    np.testing.assert_allclose(xyz[0::2], column("sx", "sy", "sz"), rtol=1e-14)
    np.testing.assert_allclose(xyz[1::2], column("cx", "cy", "cz"), rtol=1e-14)
    for name, key in (("pair_index", "pair_index"), ("active", "active"), ("normal_gap", "normal_gap"),
                      ("distance", "distance"), ("penetration", "penetration"),
                      ("contact_pressure", "contact_pressure"), ("penalty_stiffness", "penalty_stiffness"),
                      ("master_face_id", "master_face_id")):
        np.testing.assert_allclose(array(cells, name), column(key)[:, 0], rtol=1e-14)
    np.testing.assert_allclose(array(cells, "master_normal"), column("nx", "ny", "nz"), rtol=1e-14)
    np.testing.assert_allclose(array(cells, "contact_force"), column("fx", "fy", "fz"), rtol=1e-14)
