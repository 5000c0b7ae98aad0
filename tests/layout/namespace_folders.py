#!/usr/bin/python3
"""Checks that a namespace named after an engine folder is defined in that folder only.

Usage: namespace_folders.py [ROOT]   (ROOT defaults to the repository holding this file)

So a reader finds a name's folder from its namespace: `config::Conditions` is
in core/config, `thermal_analysis::...` in thermal_analysis/. Another folder
may open such a namespace only to declare its classes ahead (`class X;`).
The namespaces that name kinds of things across layers (`fem`, `io`,
`matrix`, `solver`, ...) are not folder namespaces and are not checked.
"""
import os
import re
import sys

from include_order import engine_files

# namespace -> the folder that defines it
FOLDER_OF = {
    "config": "core/config",
    "thermal_network": "thermal_network",
    "thermal_analysis": "thermal_analysis",
    "post": "post",
    "controller": "control",
}

OPENING = re.compile(r"^namespace (\w+)(?:::\w+)* \{")
AHEAD = re.compile(r"^\s*(class|struct|enum class|enum)\s+\w+(\s*:\s*[\w:]+)?\s*;\s*(//.*)?$")


def block_lines(lines, start):
    """The lines inside the namespace block opened at lines[start], braces counted outside strings and comments."""
    depth, inside = 0, []
    for index in range(start, len(lines)):
        code = re.sub(r'"(?:\\.|[^"\\])*"|//.*', "", lines[index])
        depth += code.count("{") - code.count("}")
        if index > start:
            inside.append(lines[index])
        if depth <= 0:
            return inside[:-1]
    return inside


def misplaced(root):
    found = []
    for path in engine_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            lines = source.read().split("\n")
        for number, line in enumerate(lines, 1):
            match = OPENING.match(line)
            if not match or match.group(1) not in FOLDER_OF:
                continue
            folder = FOLDER_OF[match.group(1)]
            if path.startswith(folder + "/"):
                continue
            body = [l for l in block_lines(lines, number - 1) if l.strip() and not l.strip().startswith("//")]
            if all(AHEAD.match(l) for l in body):
                continue
            found.append(f"{path}:{number}: defines names in namespace {match.group(1)}, which belongs to {folder}/")
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    found = misplaced(root)
    for line in found:
        print(line)
    if found:
        print(f"namespaces outside their folder: {len(found)}")
        return 1
    print("every folder namespace is defined in its own folder")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
