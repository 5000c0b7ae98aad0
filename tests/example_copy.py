"""Copies of the default example for tests: only the example's own files (the
ones its .gitignore keeps), never what an earlier run left beside them."""
import shutil
from pathlib import Path

EXAMPLE = Path(__file__).resolve().parents[1] / "ThermalExample"


def own_files(directory):
    """The names of the files an example folder ships (its .gitignore keeps
    them); None for a folder without that list."""
    ignore = Path(directory) / ".gitignore"
    if not ignore.exists():
        return None
    kept = {line[1:].strip() for line in ignore.read_text().splitlines() if line.startswith("!")}
    return kept | {".gitignore"}


def _ignore_run_output(directory, names):
    own = own_files(directory)
    if own is None:
        return []
    return [n for n in names if n not in own and (Path(directory) / n).is_file()]


def copy_example(destination, source=EXAMPLE):
    """Copies source (the ThermalExample tree or one example in it) to destination."""
    shutil.copytree(source, destination, ignore=_ignore_run_output)
