#!/usr/bin/python3
"""Checks that every include of the engine points down the layer order.

Usage: include_order.py [ROOT]   (ROOT defaults to the repository holding this file)

A file may include its own layer and the layers below it; an include that
points up, sideways (to another layer of its own level) or out of the engine
(into tests/, bench/, ..., to a file at the repository's root or outside the
repository) is named with its file and line, and the check fails. Every
C/C++ source or header of the engine folders is read, whatever its suffix
among the usual ones, and so is every file an engine file includes. An
include that names its file through a macro is refused: the check cannot
follow it. Tests, benchmarks and fuzz targets are not engine folders: they
may include anything and are not scanned.
"""
import os
import re
import sys

# The layer order, bottom first. One entry per level; the layers of one level
# may not include each other. A layer is a folder, or a file, of the
# repository; a file belongs to the longest layer path that holds it.
LAYERS = (
    ("core/io",),
    ("core/elements",),
    ("core/config",),
    ("core/mesh",),
    ("input", "formats"),
    ("linalg",),
    ("assembly",),
    ("thermal_network",),
    ("thermal_analysis",),
    ("post",),
    ("control",),
    ("control/python",),  # the bindings, compiled into the Python module only
    ("control/python_module.cpp",),  # the module's entry point
)

LEVEL = {layer: level for level, layers in enumerate(LAYERS) for layer in layers}
ENGINE_FOLDERS = sorted({layer.split("/")[0] for layer in LEVEL})
# Everything a C/C++ include may name or a compiler compile.
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tpp", ".tcc", ".inc", ".def",
                   ".c", ".cc", ".cpp", ".cxx", ".c++")
DIRECTIVE = re.compile(r"^\s*#\s*include(?:_next)?\b\s*(.*)$")
INCLUDE = re.compile(r'([<"])([^">]+)[">]')


def layer_of(path):
    """The layer holding a repository-relative path, or None."""
    best = None
    for layer in LEVEL:
        if (path == layer or path.startswith(layer + "/")) and (best is None or len(layer) > len(best)):
            best = layer
    return best


def resolve(root, including, quote, target):
    """The repository-relative path an include names, as the compiler finds it:
    a quoted name beside the including file first, then from the top."""
    if quote == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(including), target))
        if target.startswith(".") or os.path.exists(os.path.join(root, beside)):
            return beside
    return os.path.normpath(target)


def engine_files(root):
    for folder in ENGINE_FOLDERS:
        for directory, subdirectories, names in os.walk(os.path.join(root, folder)):
            subdirectories.sort()
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root)


def breaches(root):
    """Each include that breaks the order, as one line of text; and the count of includes seen."""
    found = []
    seen = 0
    top_folders = {entry for entry in os.listdir(root) if os.path.isdir(os.path.join(root, entry))}
    pending = list(engine_files(root))
    scanned = set(pending)
    while pending:
        path = pending.pop(0)
        layer = layer_of(path)
        if layer is None:
            found.append(f"{path}: lies in no layer of the table in tests/layout/include_order.py")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                directive = DIRECTIVE.match(line)
                if not directive:
                    continue
                match = INCLUDE.match(directive.group(1))
                if not match:
                    seen += 1
                    found.append(f"{path}:{number}: #include {directive.group(1).strip()} names its file "
                                 "through a macro, which this check cannot follow")
                    continue
                quote, target = match.groups()
                named = resolve(root, path, quote, target)
                head = named.split("/")[0]
                at_root = "/" not in named and os.path.isfile(os.path.join(root, named))
                if head not in ENGINE_FOLDERS and head not in top_folders and head != ".." and not at_root:
                    continue  # the standard library or a third-party header
                seen += 1
                closing = ">" if quote == "<" else '"'
                where = f"{path}:{number}: #include {quote}{target}{closing}"
                if head == "..":
                    found.append(f"{where} points out of the repository")
                    continue
                if at_root:
                    found.append(f"{where} points out of the engine, to {named} at the repository's root")
                    continue
                if head not in ENGINE_FOLDERS:
                    found.append(f"{where} points out of the engine, into {head}/")
                    continue
                if named not in scanned and os.path.isfile(os.path.join(root, named)):
                    scanned.add(named)  # an included file is read whatever its name
                    pending.append(named)
                other = layer_of(named)
                if other is None:
                    found.append(f"{where} names a file in no layer")
                elif other == layer or LEVEL[other] < LEVEL[layer]:
                    continue
                elif LEVEL[other] == LEVEL[layer]:
                    found.append(f"{where} points sideways: {layer} and {other} are on one level")
                else:
                    found.append(f"{where} points up: {layer} is below {other}")
    return found, seen


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    found, seen = breaches(root)
    for line in found:
        print(line)
    if found:
        print(f"breaches of the layer order: {len(found)}")
        return 1
    print(f"all {seen} of the engine's includes point down the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
