"""A warning about the input is printed once per run: a key put in the
wrong block (bdf_import/ENABLED), on the ORMEL route and on the bulk-data
route, through `main` and through the module."""
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest
import Velostra

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
WARNING = "WARNING: input member bdf_import/ENABLED is ignored: bdf_import does not take ENABLED"


def ring(directory):
    copy_example(directory, SOURCE / "ThermalExample" / "ring")
    document = json.loads((directory / "input_sample_3D_ring.json").read_text())
    document["bdf_import"] = {"ENABLED": 1}
    return document


def bulk_data(directory):
    copy_example(directory, SOURCE / "examples" / "gmsh_route")
    document = json.loads((directory / "input.json").read_text())
    del document["10_1_Input_Files"]
    document["mesh"] = {"format": "nastran_bdf", "file": "block.bdf"}
    document["bdf_import"] = {"ENABLED": 1, "qvol_enabled": 1}
    return document


@pytest.mark.parametrize("make", [ring, bulk_data])
def test_a_misplaced_key_is_warned_about_once(tmp_path, capfd, make):
    directory = tmp_path / "run"
    document = make(directory)
    (directory / "in.json").write_text(json.dumps(document))
    done = subprocess.run([MAIN, "in.json", str(directory)], cwd=directory, capture_output=True, text=True,
                          timeout=300)
    assert done.stderr.count(WARNING) == 1, done.stderr
    assert (directory / "check").read_text().count(WARNING) == 1
    capfd.readouterr()
    Velostra.run(document, str(directory))
    assert capfd.readouterr().err.count(WARNING) == 1
