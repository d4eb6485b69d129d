#!/usr/bin/env python3
"""scripts/check_layers.py [ROOT]: fails, naming file and line, on any #include that goes up a layer.

The folders are layers, bottom to top (README, "Layers"). A file may include from its own layer or below.
A quoted include names a path from the project root ("core/Chessboard.h"); a bare name ("Foo.h") is a file of
the including file's own folder. bench/, tests/ and fuzz/ stand on top and may include anything.
"""
import os
import re
import sys

# Bottom to top; folders on one line share a layer.
LAYERS = [
    ["platform", "resources"],
    ["core"],
    ["problems", "registers/temporary"],
    ["search", "search/nodes", "search/multithreading", "search/movepreparation", "search/predicates",
     "search/probes", "search/heuristicchoice", "search/heuristictests", "search/replyfilters",
     "search/forcedmate", "registers/global", "tablebase"],
    ["search/threads"],
    ["solving"],
    ["app"],
    ["bench", "tests", "fuzz"],
]
# Folders whose sub-folders must each be named above (a new sub-folder of the search gets its layer by hand).
LISTED_SUBFOLDERS = ["search"]
LAYER_OF = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
SOURCE = re.compile(r"\.(h|hpp|cpp|inc|rc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(path):
    """The layer folder of a path relative to the root: the longest known folder that is a prefix."""
    best = None
    for folder in LAYER_OF:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def unlisted_folders(root):
    """Sub-folders of LISTED_SUBFOLDERS that LAYERS does not name."""
    found = []
    for top in LISTED_SUBFOLDERS:
        for dirpath, dirs, _ in os.walk(os.path.join(root, top)):
            for name in sorted(dirs):
                folder = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                if folder not in LAYER_OF:
                    found.append(f"{folder}/: a folder in no layer (name it in LAYERS)")
    return found


def check(root):
    problems = []
    checked = 0
    for top in sorted(f for folders in LAYERS for f in folders if "/" not in f):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not SOURCE.search(name):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                here = folder_of(path)
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = match.group(1)
                        if "/" not in target:
                            continue  # a file of the same folder
                        there = folder_of(target)
                        if there is None:
                            problems.append(f"{path}:{number}: includes {target}, which is in no layer")
                        elif LAYER_OF[there] > LAYER_OF[here]:
                            problems.append(f"{path}:{number}: {here} includes {target} from the higher layer {there}")
                checked += 1
    return problems, checked


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems, checked = check(os.path.abspath(root))
    problems = unlisted_folders(os.path.abspath(root)) + problems
    for problem in problems:
        print(problem)
    if problems:
        print(f"layer check: {len(problems)} problem(s) (includes going up a layer, folders in no layer) in {checked} files")
        return 1
    print(f"layer check: {checked} files, every include stays in its layer or below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
