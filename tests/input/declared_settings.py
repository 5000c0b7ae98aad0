"""The blocks declared in input/SettingsDeclaration.cpp with the names of
their keys, read from the source: {block path: set of key names}."""
import os
import re
from pathlib import Path

SOURCE = Path(os.environ.get("VELOSTRA_SOURCE_DIR", Path(__file__).resolve().parents[2]))


def declared_blocks(kinds=("key", "integer", "real", "section", "axis")):
    """Keys declared by the given constructors (section: an object or list
    with a section of its own in the reference)."""
    text = (SOURCE / "input" / "SettingsDeclaration.cpp").read_text(encoding="utf-8")
    body = text[text.index("std::vector<Block> makeBlocks()"):]
    blocks = {}
    pattern = r'\b(?:%s)\(\s*"([^"]+)"' % "|".join(kinds)
    for chunk in re.split(r"\bblock\(\s*", body)[1:]:
        path = re.match(r'"([^"]+)"', chunk).group(1)
        blocks[path] = set(re.findall(pattern, chunk))
    assert len(blocks) >= 18, blocks
    return blocks


def declared_by_parent():
    """The declared names by the name of the member that holds them."""
    return {path.split("/")[-1]: names for path, names in declared_blocks().items()}
