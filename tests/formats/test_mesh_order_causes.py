"""Mesh files refused for the cause they show, through `main`: an ORMEL
second-order record (a 20-node hexahedron; an 8-node quadrilateral of a
plane model) that lists its corners first and its mid-side nodes after
them names that order, while the same element in ORMEL's order runs
(surface records of a solid are judged against the faces of its volume
elements, which name a face's order themselves); a FEMAP header whose
version is not above 0 names the version."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "post"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "assembly"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from ormel_text import hexahedron20, write_ormel  # noqa: E402
from test_mesh_record_layouts import FEMAP, document, file_route, refusal_prefix, run  # noqa: E402
import structural_models as sm  # noqa: E402
import test_free_and_held_models as plane  # noqa: E402
import test_modal_runs_from_input as modal  # noqa: E402

# A 2 x 1 x 1 box of one 20-node hexahedron on a half-step lattice, its ends
# x = 0 (surface 11) and x = 2 (surface 12) as 8-node quadrilaterals.
SIZE = (2.0, 1.0, 1.0)


def node(i, j, k):
    return 1 + i + 3 * (j + 3 * k)


NODES = [(node(i, j, k), SIZE[0] * i / 2, SIZE[1] * j / 2, SIZE[2] * k / 2)
         for k in range(3) for j in range(3) for i in range(3)]
HEX = hexahedron20(node, 0, 0, 0)
# The end faces in ORMEL order (corner, mid-side node, ...) seen from outside.
END_0 = [node(0, a, b) for a, b in ((0, 0), (0, 1), (0, 2), (1, 2), (2, 2), (2, 1), (2, 0), (1, 0))]
END_2 = [node(2, a, b) for a, b in ((0, 0), (1, 0), (2, 0), (2, 1), (2, 2), (1, 2), (0, 2), (0, 1))]


def corners_first(ids, ring_corners):
    """The same ids with the corners (every position in ring_corners) first."""
    return [ids[p] for p in ring_corners] + [n for p, n in enumerate(ids) if p not in ring_corners]


HEX_CORNERS = [0, 2, 4, 6, 12, 14, 16, 18]
USED = set(HEX) | set(END_0) | set(END_2)


def write(directory, hexa, end0, end2):
    directory.mkdir()
    nodes = [n for n in NODES if n[0] in USED]
    write_ormel(directory / "box.orm", nodes, [(320, 1, hexa), (208, 11, end0), (208, 12, end2)])


def refused_for_order(element, code, corners):
    return (f", line {{line}}, CONC block: element {element} (code {code}) lists its {corners} corners first and its "
            "mid-side nodes after them; an ORMEL record lists a second-order element's nodes in turn, corner, "
            "mid-side node, corner, ..., around each face as the code's node order gives, so read as written the "
            "element folds over itself")


def test_the_box_in_ormel_order_runs(tmp_path):
    write(tmp_path / "files", HEX, END_0, END_2)
    done = run(tmp_path / "run", document(file_route("ORMEL", "box.orm")),
               {"box.orm": (tmp_path / "files" / "box.orm").read_text()})
    assert done.returncode == 0, done.stderr


def test_a_second_order_record_listed_corners_first_is_refused_naming_that_order(tmp_path):
    element, code, corners = 1, 320, 8
    write(tmp_path / "files", corners_first(HEX, HEX_CORNERS), END_0, END_2)
    text = (tmp_path / "files" / "box.orm").read_text()
    done = run(tmp_path / "run", document(file_route("ORMEL", "box.orm")), {"box.orm": text})
    assert done.returncode == 255
    last = done.stderr.splitlines()[-1]
    assert last.startswith('ERROR: the ORMEL mesh file "box.orm", line ')
    line = int(last.split(", line ")[1].split(",")[0])
    assert text.splitlines()[line - 1].split()[:2] == [str(element), str(code)]
    assert last.endswith(refused_for_order(element, code, corners).format(line=line))


def test_a_plane_record_listed_corners_first_is_refused_naming_that_order(tmp_path):
    g = plane.strip_mesh(tmp_path, 0.1, 0.01, 2)
    elements = [(208, 1, ids) for i in range(2) for ids in modal.cell_elements(g.node, 2 * i, 0, 2, False)]
    given = elements[0][2]
    elements[0] = (208, 1, given[0::2] + given[1::2])
    sm.write_ormel(tmp_path / "strip.orm", g.nodes, elements)
    done = sm.run_main(tmp_path, plane.static_document({}), expect_success=False)
    assert done.returncode == 255
    last = done.stderr.splitlines()[-1]
    assert last.startswith('ERROR: the ORMEL mesh file "')
    assert last.endswith(refused_for_order(1, 208, 4).format(line=last.split(", line ")[1].split(",")[0]))


def test_a_femap_version_not_above_0_is_refused_naming_the_version(tmp_path):
    assert FEMAP.count("\n4.41,\n") == 1
    done = run(tmp_path / "run", document(file_route("FEMAP", "bar.neu")),
               {"bar.neu": FEMAP.replace("\n4.41,\n", "\n-1,\n")})
    assert done.returncode == 255
    assert done.stderr.splitlines()[-1] == refusal_prefix("FEMAP") + (
        ', line 4, block 100: the version "-1" is not above 0; a FEMAP version is a positive number such as 4.41 '
        "or 8.3")
