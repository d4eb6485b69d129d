#!/usr/bin/env python3
"""scripts/search_layering.py [ROOT]: how the search's folders use each other, beyond what the include check sees.

Not part of the test command (it needs universal-ctags, `ctags`): a report for whoever moves routines between the
search's folders (docs/ARCHITECTURE.md, "The search's folders"). It reads the sources below search/. A unit is a
header with its .cpp (a header of declarations only goes with the .cpp that defines them); unit A uses unit B when
a file of A includes a header of B and names one of its symbols, or names a function that B's .cpp defines. It prints:

  1. the includes between the search's folders, counted by pairs of folders;
  2. each folder's units and lines, and the cycles between its units;
  3. every use of a routine that a folder above the user defines, reached through a declaration in a header that
     sits lower (the include check cannot see those); exit status 1 when there is one. It goes by names, so two
     overloads of one name in different folders read as one routine: check a line before moving anything.
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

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
                if path.count("/") >= 2:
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
            paired[unit_of(path)] = min(owners, key=lambda owner: (-owners[owner], owner))  # ties by name: stable output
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
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from check_layers import SEARCH_RANK
    files = read_sources(root)
    declared, defined, namespaced, kinds = read_tags(root, files)
    paired = pair_headers(files, declared, defined, namespaced, kinds)
    uses = build_graph(files, declared, defined, namespaced, paired)
    canonical = lambda p: paired.get(unit_of(p), unit_of(p))
    units = {canonical(p) for p in files}
    folder = lambda u: u.rsplit("/", 1)[0]
    lines = collections.Counter()
    for path, text in files.items():
        lines[folder(canonical(path))] += text.count("\n")

    print("1. includes between the search's folders (files of the first including the second)")
    pairs = collections.Counter()
    for path, text in files.items():
        for line in text.splitlines():
            match = INCLUDE.match(line)
            if match and match.group(1).startswith("search/") and match.group(1).count("/") >= 2:
                a, b = os.path.dirname(path), os.path.dirname(match.group(1))
                if a != b and b != "searchthreads":
                    pairs[(a, b)] += 1
    for (a, b), n in sorted(pairs.items(), key=lambda x: (SEARCH_RANK.get(x[0][0], 99), -x[1])):
        print(f"   {a} -> {b}: {n}")

    print("\n2. the folders bottom to top: units, lines, and the cycles between units inside each")
    plain = {u: set(d) for u, d in uses.items()}
    cycles = collections.defaultdict(list)
    for component in strongly_connected(units, plain):
        if len(component) > 1:
            cycles[folder(component[0])].append(len(component))
    for name in sorted({folder(u) for u in units}, key=lambda f: SEARCH_RANK.get(f, 99)):
        count = sum(1 for u in units if folder(u) == name)
        print(f"   {name}: {count} units, {lines[name]} lines, cycles {sorted(cycles[name], reverse=True)}")

    print("\n3. uses of a routine defined in a folder above the user (through a declaration that sits lower):")
    hidden = 0
    for u, d in sorted(uses.items()):
        for v, symbols in sorted(d.items()):
            if SEARCH_RANK.get(folder(v), -1) > SEARCH_RANK.get(folder(u), 99):
                hidden += 1
                print(f"   {u} -> {v}: {', '.join(sorted(symbols)[:6])}")
    print(f"   {hidden} found")
    return 1 if hidden else 0


if __name__ == "__main__":
    sys.exit(main())
