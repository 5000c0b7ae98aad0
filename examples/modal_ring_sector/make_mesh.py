#!/usr/bin/python3
"""Writes sector.orm, the mesh of the cyclic-sector modal example: a quarter
(0 <= theta <= 90 deg) of the thin ring of ../modal_ring (mean radius
100 mm, radial thickness 2 mm, plane z = 0) as 36 8-node quadrilaterals
(ORMEL code 208, property 1), mid-side nodes on the exact arcs. The cut
edges at 0 and 90 deg are found by the cyclic-sector detection of the run.

Usage: /usr/bin/python3 make_mesh.py   (deterministic: rewrites sector.orm)"""
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from ormel_mesh import quadratic_annulus, write_ormel  # noqa: E402

R, H = 0.1, 0.002
NT = 36  # elements over 90 deg: the same element length as the full ring's 144


def main():
    g, elements = quadratic_annulus(R - H / 2, R + H / 2, 1, NT, math.pi / 2)
    write_ormel(HERE / "sector.orm", g.nodes, elements)


if __name__ == "__main__":
    main()
