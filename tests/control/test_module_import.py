import subprocess
import os


def test_module_imports_from_build_tree():
    import Velostra
    assert Velostra.__doc__


def test_main_starts():
    proc = subprocess.run([os.environ["VELOSTRA_MAIN"], "--help"], capture_output=True, text=True)
    assert proc.returncode in (0, 255)
