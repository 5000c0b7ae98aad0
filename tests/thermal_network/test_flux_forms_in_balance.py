"""A heat flux given as THFLUX and the same flux given as TPOTSUF with
POT_OR_CHARGE other than 1 (the flux form of the surface source) are one
condition: run through `main` on the ring example, both give the same
temperatures, both appear in the global heat balance, which closes by
conservation, and both draw the warning on a held surface."""
import csv
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from example_copy import copy_example  # noqa: E402

MAIN = os.environ["VELOSTRA_MAIN"]
SOURCE = Path(os.environ["VELOSTRA_SOURCE_DIR"])
RING = SOURCE / "ThermalExample" / "ring"
INPUT = "input_sample_3D_ring.json"
HELD, FILM = 11, 12  # the ring's bore (TPOTSUF at 40) and outer face (TCONV)
FLUX = 1000.0        # W/m2 into the body

# name -> the source object of the flux
FORMS = {
    "THFLUX": lambda smat, time: {"THFLUX": {"SERIES_ID": 7, "SMAT_ID": smat, "TIME_ID": time}},
    "TPOTSUF POT_OR_CHARGE 0": lambda smat, time: {
        "TPOTSUF": {"SERIES_ID": 7, "SMAT_ID": smat, "POT_OR_CHARGE": 0, "TIME_ID": time}},
    "TPOTSUF POT_OR_CHARGE 2": lambda smat, time: {
        "TPOTSUF": {"SERIES_ID": 7, "SMAT_ID": smat, "POT_OR_CHARGE": 2, "TIME_ID": time}},
}


def run(folder, form, smat):
    copy_example(folder, RING)
    doc = json.loads((RING / INPUT).read_text())
    time = max(t["TIME_ID"] for t in doc["18_Time_Function"]) + 1
    doc["18_Time_Function"].append({"TIME_ID": time, "C0": FLUX})
    doc["17_Field_Source"].append(FORMS[form](smat, time))
    (folder / INPUT).write_text(json.dumps(doc, indent=1))
    result = subprocess.run([MAIN, INPUT, str(folder)], cwd=folder, capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    lines = [l for l in (folder / "solution.mm").read_text().splitlines() if l and not l.startswith("%")]
    with open(folder / "thermal_global_heat_balance.csv", newline="") as f:
        [balance] = list(csv.DictReader(f))
    return [float(l.split()[-1]) for l in lines[1:]], {k: v for k, v in balance.items()}, result.stderr


@pytest.fixture(scope="module")
def runs(tmp_path_factory):
    return {(form, smat): run(tmp_path_factory.mktemp("flux") / "ring", form, smat) for form in FORMS for smat in (HELD, FILM)}


@pytest.mark.parametrize("smat", (HELD, FILM))
@pytest.mark.parametrize("form", FORMS)
def test_every_flux_form_closes_the_balance(runs, form, smat):
    temperatures, balance, _ = runs[(form, smat)]
    heat_in = float(balance["fem_rhs_heat"])
    outflows = [float(balance[c]) for c in ("dirichlet_outflow_heat", "robin_outflow_heat",
                                            "specified_flux_outflow_heat", "femh_outflow_heat")]
    # The flux enters the balance's rows: heat in equals heat out.
    assert float(balance["specified_flux_outflow_heat"]) < 0.0
    assert sum(outflows) == pytest.approx(heat_in, abs=1e-8 * (heat_in + sum(abs(q) for q in outflows)))
    assert abs(float(balance["global_balance_relative_error"])) < 1e-8
    # The same condition, whichever form gave it.
    reference, reference_balance, _ = runs[("THFLUX", smat)]
    assert temperatures == pytest.approx(reference, rel=1e-12, abs=1e-12)
    assert float(balance["specified_flux_outflow_heat"]) == pytest.approx(
        float(reference_balance["specified_flux_outflow_heat"]), rel=1e-12)


@pytest.mark.parametrize("form", FORMS)
def test_every_flux_form_on_a_held_surface_is_warned(runs, form):
    place = "17_Field_Source[3]/" + form.split()[0]
    assert runs[(form, HELD)][2] == (
        "WARNING: surface SMAT_ID 11 has its temperature held by 17_Field_Source[0]/TPOTSUF and is given a heat "
        f"flux by {place} (1000 W/m2): the held surface takes the flux, which changes no temperature\n")
    assert runs[(form, FILM)][2] == ""
