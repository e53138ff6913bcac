#!/usr/bin/env python3
"""Check the engine's include graph: layers point down, and no cycle.

usage: include_graph.py ROOT       check the engine sources below ROOT
       include_graph.py --self-test

Every #include "folder/file.h" in ROOT/<layer>/ must name a header of the same
layer or of one the layer may use (LAYERS below); a layer folder that is not
listed, or an include of a folder that is no layer, is an error too. The
files' include graph must have no cycle. Each error is one line on standard
error; the exit status is 1 when there is any.
"""
import os
import re
import sys
import tempfile

# Each layer and the layers it may include. The table itself is a strict
# order: util < core < eval, notation < book < search < frontends.
LAYERS = {
    "util": set(),
    "core": {"util"},
    "eval": {"core", "util"},
    "notation": {"core", "util"},
    "book": {"notation", "core", "util"},
    "search": {"eval", "book", "notation", "core", "util"},
    "frontends": {"search", "book", "notation", "eval", "core", "util"},
}
# Folders of programs and tests built on top of the engine: not checked.
OUTSIDE = {"tools", "tests", "fuzz", "scripts", "data", ".ci", ".git"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE = (".h", ".cpp")


def sources(root):
    """(layer, path relative to root) of every engine source; unknown folders."""
    found, unknown = [], []
    for entry in sorted(os.listdir(root)):
        full = os.path.join(root, entry)
        if not os.path.isdir(full) or entry in OUTSIDE or entry.startswith("build"):
            continue
        files = [f for f in sorted(os.listdir(full)) if f.endswith(SOURCE)]
        if not files:
            continue
        if entry not in LAYERS:
            unknown.append(entry)
            continue
        found += [(entry, entry + "/" + f) for f in files]
    return found, unknown


def check(root):
    errors = []
    files, unknown = sources(root)
    for folder in unknown:
        errors.append(f"{folder}/: a folder of engine sources that is no layer (add it to LAYERS)")
    graph = {}
    for layer, path in files:
        with open(os.path.join(root, path), encoding="latin-1") as f:
            text = f.read()
        graph[path] = []
        for target in INCLUDE.findall(text):
            target_layer = target.split("/")[0] if "/" in target else layer
            if target_layer != layer and target_layer not in LAYERS.get(layer, set()):
                kind = "an upward include" if target_layer in LAYERS else "an include from outside the layers"
                errors.append(f"{path}: {kind} of {target}")
            if "/" in target:
                graph[path].append(target)
    # Cycles, by depth-first search over the files.
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == 1:
                cycle = stack[stack.index(nxt):] + [nxt]
                errors.append("include cycle: " + " -> ".join(cycle))
            elif nxt in graph and nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node)
    return errors


def self_test():
    """The checker on small trees: a clean one, and one fault of each kind."""
    cases = [
        ("clean", {"core/a.h": '#include "util/u.h"', "util/u.h": "", "search/s.cpp": '#include "core/a.h"'}, 0),
        ("upward", {"core/a.h": '#include "search/s.h"', "search/s.h": ""}, 1),
        ("notation up to search", {"notation/n.cpp": '#include "search/s.h"', "search/s.h": ""}, 1),
        ("cycle", {"core/a.h": '#include "core/b.h"', "core/b.h": '#include "core/a.h"'}, 1),
        ("unknown folder", {"gui/g.cpp": '#include "core/a.h"', "core/a.h": ""}, 1),
        ("tools are outside", {"tools/t.cpp": '#include "frontends/f.h"', "frontends/f.h": ""}, 0),
    ]
    failed = 0
    for name, tree, want in cases:
        with tempfile.TemporaryDirectory() as root:
            for path, text in tree.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write(text + "\n")
            got = check(root)
        if (len(got) > 0) != (want > 0):
            print(f"self-test {name}: expected {'errors' if want else 'none'}, got {got}", file=sys.stderr)
            failed = 1
    return failed


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    errors = check(sys.argv[1])
    for e in errors:
        print(e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
