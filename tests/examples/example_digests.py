"""SHA-256 of every file the shipped examples and the default run write.

The logs "check" and "output" are digested without their clock lines (the
start time and the elapsed-time lines) and with memory addresses masked,
which differ from run to run; every other file is digested byte for byte.

    /usr/bin/python3 tests/examples/example_digests.py build/main [TABLE]

runs every example in a scratch copy and writes the table
(tests/examples/example_file_digests.csv unless TABLE is given) that
test_example_files_unchanged.py compares each run's files with.
"""
import csv
import hashlib
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parents[1]
TABLE = HERE / "example_file_digests.csv"
sys.path.insert(0, str(SOURCE / "tests"))
from example_copy import copy_example, own_files  # noqa: E402

EXAMPLES = ["electrostatic_coax", "structural_lame_ring", "structural_plane_disk", "modal_ring",
            "modal_ring_sector", "contact_block", "thermal_network_port", "thermal_gap_interface",
            "vibration_sound", "gmsh_route"]
LOGS = {"check", "output"}
# Lines of a log that carry the clock, not the run's results.
CLOCK_LINE = re.compile(rb"^(elapsed time was: |start program at | elapsed time for )")
ADDRESS = re.compile(rb"0x[0-9a-f]+")


def digest(path):
    data = path.read_bytes()
    if path.name in LOGS:
        data = b"".join(ADDRESS.sub(b"0x", line) for line in data.splitlines(keepends=True)
                        if not CLOCK_LINE.match(line))
    return hashlib.sha256(data).hexdigest()


def written_files(folder):
    """The files a run left in folder: all but the example's own and the run lock."""
    own = own_files(folder) or set()
    return sorted(p for p in folder.iterdir()
                  if p.is_file() and p.name not in own and not p.name.startswith(".velostra"))


def run_all(main, root):
    """{example: folder} of every example run as examples/README.md says, from
    a copy in root; raises when a run fails."""
    (root / "examples").mkdir()
    shutil.copy(SOURCE / "examples" / "ormel_mesh.py", root / "examples")
    for name in EXAMPLES:
        copy_example(root / "examples" / name, SOURCE / "examples" / name)
    copy_example(root / "ThermalExample", SOURCE / "ThermalExample")
    subprocess.run([sys.executable, "make_mesh.py"], cwd=root / "examples" / "gmsh_route", check=True,
                   capture_output=True, timeout=120)
    folders = {}
    for name in EXAMPLES:
        subprocess.run([main, "input.json", "examples/" + name], cwd=root, check=True, capture_output=True,
                       timeout=300)
        folders[name] = root / "examples" / name
    subprocess.run([main], cwd=root, check=True, capture_output=True, timeout=300)
    folders["thermal_ring"] = root / "ThermalExample" / "ring"
    # The mesh the gmsh example made is an input, not a result.
    return folders


def digests(main, root):
    """[(example, file, sha256)] of every file every example writes."""
    table = []
    for name, folder in run_all(main, root).items():
        inputs = {"block.msh"} if name == "gmsh_route" else set()
        for path in written_files(folder):
            if path.name not in inputs:
                table.append((name, path.name, digest(path)))
    return table


def read_table(path=TABLE):
    with open(path, newline="") as f:
        return [(r["example"], r["file"], r["sha256"]) for r in csv.DictReader(f)]


def write_table(table, path=TABLE):
    with open(path, "w", newline="") as f:
        out = csv.writer(f, lineterminator="\n")
        out.writerow(["example", "file", "sha256"])
        out.writerows(table)


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as scratch:
        write_table(digests(str(Path(sys.argv[1]).resolve()), Path(scratch)),
                    Path(sys.argv[2]) if len(sys.argv) > 2 else TABLE)
