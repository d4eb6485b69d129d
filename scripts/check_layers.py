#!/usr/bin/env python3
"""scripts/check_layers.py [ROOT] | --self-test: fails, naming file and line, on any #include that goes up a layer,
or from a folder of the search, the solving layer or the window program to a folder above it in its order.

The folders are layers, bottom to top (README, "Layers"). A file may include from its own layer or below.
A quoted include names a path from the project root ("core/Chessboard.h"); a bare name ("Foo.h") is a file of
the including file's own folder. bench/, tests/ and fuzz/ stand on top and may include anything.
Inside the search, solving/ and app/ the folders are ordered too (FOLDER_ORDERS, docs/ARCHITECTURE.md): a folder
includes only from itself and the folders before it, and a sub-folder the order does not name fails the check.
--self-test checks the check itself on a small tree it makes with a planted upward include of each kind.
"""
import os
import re
import sys
import tempfile

# Bottom to top; folders on one line share a layer.
LAYERS = [
    ["platform", "resources"],
    ["core"],
    ["temporaryregister"],
    ["problems"],
    ["globalregister"],
    ["tablebase"],
    ["search", "search/searchstate", "search/boardfacts", "search/shortsearches", "search/boardtests", "search/probes",
     "search/boardmeasures", "search/quickmates", "search/kingwalks", "search/pawnraces", "search/forcedmaterequest",
     "search/quickermate", "search/figuretraps", "search/seasnake", "search/trialsearches", "search/movepreparation",
     "search/replyfilters", "search/heuristictests", "search/nodes", "search/forcedmate", "search/heuristicchoice",
     "search/driver"],
    ["searchthreads"],
    ["solving"],
    ["app"],
    ["bench", "tests", "fuzz"],
]
# Folders whose sub-folders must each be named above (a new sub-folder of the search gets its layer by hand).
LISTED_SUBFOLDERS = ["search"]
LAYER_OF = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
# The search's folders, bottom to top; search/ itself (the installer of the core's hook table) stands above them all.
SEARCH_ORDER = ["search/searchstate", "search/boardfacts", "search/shortsearches", "search/boardtests", "search/probes",
                "search/boardmeasures", "search/quickmates", "search/kingwalks", "search/pawnraces",
                "search/forcedmaterequest", "search/quickermate", "search/figuretraps", "search/seasnake",
                "search/trialsearches", "search/movepreparation",
                "search/replyfilters", "search/heuristictests", "search/nodes", "search/forcedmate",
                "search/heuristicchoice", "search/driver", "search"]
SEARCH_RANK = {folder: rank for rank, folder in enumerate(SEARCH_ORDER)}
# Each ordered layer: its top folder and its folders bottom to top. Every sub-folder of the top folder must be named
# in its order.
# The solving layer's folders, bottom to top; solving/ itself (nothing but its CMakeLists) stands above them all.
SOLVING_ORDER = ["solving/state", "solving/progress", "solving/results", "solving/run", "solving/analysis",
                 "solving/tools", "solving/control", "solving/dialogs", "solving"]
# The window program's folders, bottom to top (no file stays directly in app/).
APP_ORDER = ["app/program", "app/model", "app/state", "app/paint", "app/board", "app/variants", "app/clipboard",
             "app/files", "app/commands", "app/shell"]
FOLDER_ORDERS = {"search": SEARCH_ORDER, "solving": SOLVING_ORDER, "app": APP_ORDER}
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


def ordered_folder(path):
    """(top folder, rank) of a path inside an ordered layer: the longest folder of its order that is a prefix."""
    best = None
    for top, order in FOLDER_ORDERS.items():
        for rank, folder in enumerate(order):
            if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best[2])):
                best = (top, rank, folder)
    return best


def unlisted_folders(root):
    """Sub-folders of the ordered layers (and of LISTED_SUBFOLDERS) that neither their order nor LAYERS names."""
    found = []
    for top in sorted(set(LISTED_SUBFOLDERS) | set(FOLDER_ORDERS)):
        for dirpath, dirs, _ in os.walk(os.path.join(root, top)):
            for name in sorted(dirs):
                folder = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                if folder not in LAYER_OF and folder not in FOLDER_ORDERS.get(top, ()):
                    found.append(f"{folder}/: a folder in no layer or order (name it in LAYERS or FOLDER_ORDERS)")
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
                        elif LAYER_OF[there] == LAYER_OF[here]:
                            mine, theirs = ordered_folder(path), ordered_folder(target)
                            if mine and theirs and mine[0] == theirs[0] and theirs[1] > mine[1]:
                                problems.append(f"{path}:{number}: {mine[2]} includes {target} from {theirs[2]}, a"
                                                f" folder above it in {mine[0]}/")
                checked += 1
    return problems, checked


def self_test():
    """The check on trees it makes: a clean one passes, each planted upward include fails with its file and line."""
    low_search, high_search = SEARCH_ORDER[0], [folder for folder in SEARCH_ORDER if folder != "search"][-1]
    clean = {"core/Board.h": "", f"{low_search}/Fact.h": '#include "core/Board.h"\n',
             f"{low_search}/Fact.cpp": '#include "Fact.h"\n',
             f"{high_search}/Node.cpp": f'#include "{low_search}/Fact.h"\n',
             "search/SearchInstall.cpp": f'#include "{high_search}/Node.h"\n', f"{high_search}/Node.h": ""}
    planted = [(f"{low_search}/Fact.h", f'#include "{high_search}/Node.h"\n', "a folder above it in search/"),
               ("core/Board.h", f'#include "{low_search}/Fact.h"\n', "from the higher layer"),
               (f"{high_search}/Node.cpp", '#include "unknownfolder/X.h"\n', "in no layer")]
    # In every ordered layer: its top sub-folder uses its lowest one, and a planted include runs the other way.
    for top, order in FOLDER_ORDERS.items():
        for folder in order:
            clean[folder + "/Keep.h"] = ""
        folders = [folder for folder in order if folder != top]
        if len(folders) < 2:
            continue
        low, high = folders[0], folders[-1]
        clean[f"{high}/Upper.cpp"] = f'#include "{low}/Lower.h"\n'
        clean[f"{low}/Lower.h"] = ""
        planted.append((f"{low}/Lower.h", f'#include "{high}/Upper.h"\n', f"a folder above it in {top}/"))
    # Between each two neighbouring layers of top-level folders: the upper one uses the lower one, and a planted
    # include runs the other way.
    tops = [[folder for folder in layer if "/" not in folder][0] for layer in LAYERS]
    for low, high in zip(tops, tops[1:]):
        clean.setdefault(f"{high}/Above.cpp", "")
        clean[f"{high}/Above.cpp"] += f'#include "{low}/Below.h"\n'
        clean.setdefault(f"{low}/Below.h", "")
        planted.append((f"{low}/Below.h", f'#include "{high}/Above.h"\n', "from the higher layer"))
    unlisted = ("search/unlistedfolder/Keep.h", "", "a folder in no layer or order")
    failures = []
    for plant in [None] + planted + [unlisted]:
        with tempfile.TemporaryDirectory() as root:
            files = dict(clean)
            if plant:
                files[plant[0]] = files.get(plant[0], "") + plant[1]
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                    out.write(text)
            problems, _ = check(root)
            problems = unlisted_folders(root) + problems
            if plant is None and problems:
                failures.append(f"clean tree: {problems}")
            elif plant and not any(p.startswith(plant[0] + ":" if plant is not unlisted else
                                                os.path.dirname(plant[0]) + "/:") and plant[2] in p for p in problems):
                failures.append(f"planted {plant[0]} not reported: {problems}")
    for failure in failures:
        print(f"layer check self-test: {failure}")
    print(f"layer check self-test: {'failed' if failures else 'ok'} ({len(planted)} planted includes, 1 unlisted folder)")
    return 1 if failures else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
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
