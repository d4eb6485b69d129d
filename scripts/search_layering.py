#!/usr/bin/env python3
"""scripts/search_layering.py [--list] [ROOT]: the include and call structure of the search's folders.

Not part of the test command: a planning aid for putting the search's folders in an order in which every include
runs downward. It reads the sources below search/ (search/threads/ aside, it is a layer of its own) and prints:

  1. the includes between the search's folders today, counted by pairs of folders, both directions;
  2. the cycles between files: a unit is a header with its .cpp; unit A uses unit B when a file of A includes a
     header of B and names one of its symbols, or names a function that B's .cpp defines (ctags finds them);
  3. a proposed order: every unit starts in the lowest folder its role allows (FLOORS) and is lifted to the highest
     folder of what it uses, so that nothing is used from above ("a routine lives in the lowest folder that holds
     what it calls"); the calls of RECURSION (the search itself, run again from below) are left out of that, and
     the report lists the callers that would need them installed from above, and every unit lifted above the
     floor of its role.

Needs universal-ctags (`ctags`). --list prints every unit with its proposed folder.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

# The proposed folders, bottom to top.
LEVELS = ["searchstate", "boardfacts", "probes", "movepreparation", "replyfilters", "heuristictests",
          "nodes", "forcedmate", "heuristicchoice", "driver"]
# Lowest folder of a unit by its role (path below search/, a regular expression); a unit named by none starts in
# probes when it makes moves on a board, else in boardfacts.
FLOORS = [
    (r"nodes/(SolveStatePolling|SearchResult|HeuristicsScope|ProgressCallback|KeyMoveRing|ThreadNodeTally"
     r"|PositionRepetition|RegisterProbe|IslandCacheEntry|FoundKeyMoves)", "searchstate"),
    (r"multithreading/MovesLog", "searchstate"),
    (r"movepreparation/(WhiteMovePreparation|WhiteMoveStaticScoring.*|CandidateMoveEvaluator|NodeAnalysis"
     r"|EvaluatorHeuristicAdjustments)", "movepreparation"),
    (r"replyfilters/(DefenderReplyFilter|ReplyFilter.*Rules)", "replyfilters"),
    (r"heuristictests/(SpecialHeuristicTest|SpecialHeuristicSections|.*Section|.*Sections)", "heuristictests"),
    (r"nodes/(FindMate|DefenderNode|FindMateWrappers)", "nodes"),
    (r"multithreading/Scheduler", "nodes"),
    (r"forcedmate/FindForcedMate(Step|Roots|Dispatch|RootBody|StepInstances|Launcher)", "forcedmate"),
    (r"heuristicchoice/(HeuristicChoice|Choice(Adjustments|Edge.*|FindForcedMateSetting|Material|Preliminaries|Steps)"
     r"|RelaxationLadder|RelaxationLog|EdgeRelaxation|FurtherChoice)", "heuristicchoice"),
    (r"nodes/(SolveProblem|SolveLookups)", "driver"),
    (r"heuristicchoice/SolvePosition", "driver"),
]
# Where the algorithm recurses: entry points of the search that routines far below it run again. Their callers
# below them would reach them through a table the upper folder installs. The list capacities are constants that
# would move down beside the search result.
RECURSION = {"FindMate", "FindMateNoRegister", "SearchDefenderReplies", "SearchDefenderRepliesWithEdgeRetry",
             "PrepareWhiteMoveList", "CheckSpecialHeuristics", "FilterAndOrderDefenderReplies",
             "FilterAndOrderReducedReplies", "FindForcedMateThreadLevel", "WhiteMoveListCapacity", "ReplyListCapacity"}
HEADER_KINDS = {"prototype", "function", "struct", "class", "typedef", "macro", "variable", "enum", "alias", "union",
                "enumerator", "namespace"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
TOKEN = re.compile(r"[A-Za-z_]\w*")


def unit_of(path):
    return os.path.splitext(path)[0]


def read_sources(root):
    files = {}
    for dirpath, _, names in os.walk(os.path.join(root, "search")):
        for name in names:
            if re.search(r"\.(h|cpp|inc)$", name):
                path = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                if not path.startswith("search/threads/") and path.count("/") >= 2:
                    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
                        files[path] = text.read()
    return files


def read_tags(root, files):
    """Names a header declares at namespace scope; the .cpp files that define each non-local function."""
    declared, defined = collections.defaultdict(set), collections.defaultdict(set)
    namespaced = set()  # (header, name) declared inside a named namespace: the header's own, whatever defines the name
    kinds = collections.defaultdict(set)  # header -> the kinds of what it declares
    with tempfile.NamedTemporaryFile(suffix=".tags") as out:
        subprocess.run(["ctags", "--languages=C++", "--langmap=C++:+.inc", "--c++-kinds=+p-l", "--fields=+nKeS",
                        "--extras=-q", "-f", out.name] + sorted(files), cwd=root, check=True)
        lines = open(out.name, encoding="utf-8", errors="replace").read().splitlines()
    for line in lines:
        if line.startswith("!"):
            continue
        fields = line.split("\t")
        if len(fields) < 4:
            continue
        name, path, kind, extra = fields[0], fields[1], fields[3], fields[4:]
        scoped = [x for x in extra if x.startswith(("class:", "struct:", "enum:", "union:"))
                  or (x.startswith("namespace:") and "__anon" in x)]
        if path.endswith(".h") and kind in HEADER_KINDS and not scoped:
            declared[path].add(name)
            kinds[path].add(kind)
            if any(x.startswith("namespace:") for x in extra):
                namespaced.add((path, name))
        if path.endswith(".cpp") and kind == "function" and "file:" not in extra and not scoped:
            defined[name].add(path)
    return declared, defined, namespaced, kinds


def pair_headers(files, declared, defined, namespaced, kinds):
    """A header without a .cpp of its own name goes with the .cpp that defines most of what it declares."""
    paired = {}
    for path in files:
        if not path.endswith(".h") or unit_of(path) + ".cpp" in files or kinds.get(path, set()) - {"prototype"}:
            continue  # a header of its own .cpp, or one that holds types or inline code besides declarations
        owners = collections.Counter(unit_of(d) for name in declared.get(path, ()) if (path, name) not in namespaced
                                     for d in defined.get(name, ()) if d in files)
        if owners:
            paired[unit_of(path)] = owners.most_common(1)[0][0]
    return paired


def build_graph(files, declared, defined, namespaced, paired):
    """unit -> unit -> the symbols it uses there."""
    unit_of_file = lambda p: paired.get(unit_of(p), unit_of(p))
    uses = collections.defaultdict(lambda: collections.defaultdict(set))
    for path, text in files.items():
        here = unit_of_file(path)
        tokens = set(TOKEN.findall(re.sub(r"#\s*include.*", "", text)))
        for line in text.splitlines():
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if "/" not in target:
                target = os.path.dirname(path) + "/" + target
            if target not in files:
                continue
            for symbol in declared.get(target, set()) & tokens:
                owners = [] if (target, symbol) in namespaced else [unit_of(d) for d in defined.get(symbol, ()) if d in files]
                for owner in owners + [unit_of_file(target)]:
                    if owner != here:
                        uses[here][owner].add(symbol)
    return uses


def strongly_connected(nodes, edges):
    index, low, stack, on_stack, result, counter = {}, {}, [], set(), [], [0]
    sys.setrecursionlimit(max(10000, 10 * len(nodes)))

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in edges.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            result.append(component)

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return result  # sinks first


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    files = read_sources(root)
    declared, defined, namespaced, kinds = read_tags(root, files)
    paired = pair_headers(files, declared, defined, namespaced, kinds)
    uses = build_graph(files, declared, defined, namespaced, paired)
    units = {paired.get(unit_of(p), unit_of(p)) for p in files}
    short = lambda u: u[len("search/"):]

    print("1. includes between the search's folders (files of the first including the second)")
    pairs = collections.Counter()
    for path, text in files.items():
        for line in text.splitlines():
            match = INCLUDE.match(line)
            if match and match.group(1).startswith("search/"):
                a, b = path.split("/")[1], match.group(1).split("/")[1]
                if a != b and b != "threads":
                    pairs[(a, b)] += 1
    for (a, b), n in sorted(pairs.items(), key=lambda x: -x[1]):
        print(f"   {a} -> {b}: {n}   (back: {pairs.get((b, a), 0)})")

    plain = {u: set(d) for u, d in uses.items()}
    cycles = [c for c in strongly_connected(units, plain) if len(c) > 1]
    print(f"\n2. cycles between units: {len(cycles)}, sizes {sorted((len(c) for c in cycles), reverse=True)}")

    level = {name: i for i, name in enumerate(LEVELS)}

    def floor(u):
        for pattern, name in FLOORS:
            if re.fullmatch(pattern, short(u)):
                return level[name]
        text = "".join(files.get(u + ext, "") for ext in (".cpp", ".h", ".inc"))
        if re.search(r"MakeWhiteMove|MakeBlackMove", text):
            return level["probes"]
        return level["boardfacts"] if "TChessboard" in text else level["searchstate"]

    floors = {u: floor(u) for u in units}
    reduced = {u: {v for v, symbols in d.items() if symbols - RECURSION} for u, d in uses.items()}
    placed = {}
    components = strongly_connected(units, reduced)
    for component in components:
        top = max(floors[u] for u in component)
        for u in component:
            for v in reduced.get(u, ()):
                if v not in component:
                    top = max(top, placed[v])
        for u in component:
            placed[u] = top

    print("\n3. proposed folders (units):",
          ", ".join(f"{name} {sum(1 for u in units if placed[u] == i)}" for i, name in enumerate(LEVELS)))
    mixed = [c for c in components if len(c) > 1]
    print(f"   cycles left inside a folder: {sorted((len(c) for c in mixed), reverse=True)}")
    print("   calls that go up (installed from above):")
    upward = collections.defaultdict(set)
    for u, d in uses.items():
        for v, symbols in d.items():
            for symbol in symbols & RECURSION:
                if placed[u] < placed[v]:
                    upward[symbol].add(f"{short(u)} ({LEVELS[placed[u]]}) -> {short(v)} ({LEVELS[placed[v]]})")
    for symbol in sorted(upward):
        print(f"     {symbol}")
        for line in sorted(upward[symbol]):
            print(f"        {line}")
    print("   units lifted above the floor of their role:")
    for u in sorted(units):
        if placed[u] > floors[u] and floors[u] >= level["probes"]:
            print(f"     {short(u)}: {LEVELS[floors[u]]} -> {LEVELS[placed[u]]}")
    if "--list" in sys.argv:
        for path in sorted(files, key=lambda p: (placed[paired.get(unit_of(p), unit_of(p))], p)):
            print(f"   {LEVELS[placed[paired.get(unit_of(path), unit_of(path))]]:16s} {path[len('search/'):]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
