#!/usr/bin/python3
"""Checks that a namespace named after an engine folder is defined in that folder only.

Usage: namespace_folders.py [ROOT]   (ROOT defaults to the repository holding this file)

So a reader finds a name's folder from its namespace: `config::Conditions` is
in core/config, `thermal_analysis::...` in thermal_analysis/. Another folder
may open such a namespace only to declare its classes ahead (`class X;`).
A definition is seen however it is written: in the namespace's block (its
brace on the line of `namespace` or the next, or the whole block on one line)
or under a qualified name (`class config::X { ... };`, `void post::f() {}`).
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

# A declaration ahead, allowed in another folder's namespace.
AHEAD = re.compile(r"^(template\s*<[^;{}]*>\s*)?(class|struct|union|enum\s+class|enum\s+struct|enum)\s+\w+"
                   r"(\s*:\s*[\w:]+)?$")
NAMESPACE = re.compile(r"^(?:inline\s+)?namespace(?:\s+([\w:]+))?$")
CLASS_KEY = re.compile(r"^(?:template\s*<.*?>\s*)?(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+"
                       r"(?:\[\[.*?\]\]\s*)?((?:::)?[\w:]+)")
# The name a declaration declares: the qualified id before its parameters,
# initialiser or end.
DECLARED = re.compile(r"((?:::)?(?:\w+\s*::\s*)*(?:operator\s*[^\s(]+|~?\w+))\s*(?:\(|=|\{|\[|$)")


def code_of(text):
    """The text with comments, string and character literals and preprocessor
    lines blanked, line ends kept so that offsets keep their line."""
    out = []
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*',
                         re.S | re.M)
    last = 0
    for match in pattern.finditer(text):
        out.append(text[last:match.start()])
        blank = re.sub(r"[^\n]", " ", match.group(0))
        out.append('""' + blank[2:] if match.group(0).startswith('"') else blank)
        last = match.end()
    out.append(text[last:])
    return "".join(out)


def root_namespace(path):
    return path[0] if path else None


def defined_name(statement):
    """The (qualified) name a declaration at namespace scope declares, or None."""
    if re.match(r"^(using|typedef|static_assert|friend|extern\s+template|template\s+(class|struct)\b)", statement):
        return None
    key = CLASS_KEY.match(statement)
    if key:
        return key.group(1)
    head = re.split(r"[=({\[]", statement, maxsplit=1)[0] + ("(" if "(" in statement else "")
    match = DECLARED.search(head.rstrip() if "(" not in statement else statement[:statement.index("(") + 1])
    return match.group(1) if match else None


def misplaced(root):
    found = []
    for path in engine_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            code = code_of(source.read())

        def foreign(namespace):
            folder = FOLDER_OF.get(namespace)
            return folder if folder is not None and not path.startswith(folder + "/") else None

        def report(line, namespace):
            message = (f"{path}:{line}: defines names in namespace {namespace}, "
                       f"which belongs to {FOLDER_OF[namespace]}/")
            if message not in found:
                found.append(message)

        # Open blocks: ("namespace", its full path, the line it opened on) or ("other",).
        blocks = []
        statement, start = "", None
        line = 1
        for char in code:
            if char == "\n":
                line += 1
            if char not in "{};":
                if start is None and not char.isspace():
                    start = line
                statement += char
                continue
            text = " ".join(statement.split())
            scope = [b for b in blocks if b[0] == "namespace"]
            at_namespace_scope = len(scope) == len(blocks)
            current = scope[-1][1] if scope else []
            if char == "{":
                opening = NAMESPACE.match(text)
                if at_namespace_scope and (opening or text in ('extern ""', 'extern "" ')):
                    names = opening.group(1).split("::") if opening and opening.group(1) else []
                    blocks.append(("namespace", current + names, start or line))
                    statement, start = "", None
                    continue
            if at_namespace_scope and text:
                if foreign(root_namespace(current)) is not None:
                    if not (char == ";" and AHEAD.match(text)):
                        opened = next(b for b in scope if b[1])
                        report(opened[2], current[0])
                else:
                    name = defined_name(text)
                    full = name.lstrip(":").replace(" ", "").split("::") if name else []
                    if len(full) > 1 and foreign(full[0]) is not None:
                        report(start or line, full[0])
            if char == "{":
                blocks.append(("other",))
            elif char == "}" and blocks:
                blocks.pop()
            statement, start = "", None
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
