#!/usr/bin/python3
"""Writes ring.orm, the mesh of the free-ring modal example: a thin steel
ring in the plane z = 0, mean radius 100 mm, radial thickness 2 mm, as one
layer of 144 8-node quadrilaterals (ORMEL code 208, property 1: corner,
mid-side node, corner, ..., counter-clockwise), mid-side nodes on the exact
arcs. The plane thickness (10 mm) comes from the input.

Usage: /usr/bin/python3 make_mesh.py   (deterministic: rewrites ring.orm)"""
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from ormel_mesh import quadratic_annulus, write_ormel  # noqa: E402

R, H = 0.1, 0.002  # mean radius, radial thickness
NT = 144


def main():
    g, elements = quadratic_annulus(R - H / 2, R + H / 2, 1, NT, 2 * math.pi)
    write_ormel(HERE / "ring.orm", g.nodes, elements)


if __name__ == "__main__":
    main()
