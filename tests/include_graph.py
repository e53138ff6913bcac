#!/usr/bin/env python3
"""Check the engine's include graph: layers point down, and no cycle.

usage: include_graph.py ROOT       check the engine sources below ROOT
       include_graph.py --self-test

Every source in ROOT/<layer>/ or in a folder below it belongs to that layer.
Each of its includes of an engine header, quoted ("search/tt.h", "tt.h",
"../search/tt.h") or in angle brackets (<search/tt.h>), must name a header
of the same layer or of one the layer may use (LAYERS below); a layer folder
that is not listed, or an include of a folder of ROOT that is no layer, is an
error too. Angle-bracket includes of anything else (<cstdio>, <sys/mman.h>,
<gtest/gtest.h>) are the system's and not looked at. A CMake build folder
(one that holds a CMakeCache.txt), whatever its name and wherever it is, is
not looked at either. The files' include graph must have no cycle, nor the
graph of the modules (a header and its source) of one folder. Each error is
one line on standard error; the exit status is 1 when there is any.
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
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.M)
SOURCE = (".h", ".cpp")
BUILD_MARK = "CMakeCache.txt"  # what every folder CMake configured holds


def is_build_folder(path):
    return os.path.isfile(os.path.join(path, BUILD_MARK))


def sources(root):
    """(layer, path relative to root) of every engine source; unknown folders."""
    found, unknown = [], []
    for entry in sorted(os.listdir(root)):
        full = os.path.join(root, entry)
        if not os.path.isdir(full) or entry in OUTSIDE or entry.startswith("build") or is_build_folder(full):
            continue
        files = []
        for folder, subfolders, names in os.walk(full):
            subfolders[:] = sorted(d for d in subfolders if not is_build_folder(os.path.join(folder, d)))
            rel = os.path.relpath(folder, root).replace(os.sep, "/")
            files += [rel + "/" + f for f in sorted(names) if f.endswith(SOURCE)]
        if not files:
            continue
        if entry not in LAYERS:
            unknown.append(entry)
            continue
        found += [(entry, path) for path in files]
    return found, unknown


def resolve(root, path, quoted, target):
    """The included file, relative to root, or None for a system header.

    A quoted include is looked for beside the including file first, then
    from root (the engine's one include folder); an angle-bracket include
    from root only, and it is an engine header when its first folder is one
    of root's."""
    if quoted:
        beside = os.path.normpath(os.path.join(os.path.dirname(path), target)).replace(os.sep, "/")
        if os.path.exists(os.path.join(root, beside)) or "/" not in target:
            return beside
    target = os.path.normpath(target).replace(os.sep, "/")
    if quoted:
        return target
    top = target.split("/")[0]
    if "/" in target and (top in LAYERS or os.path.isdir(os.path.join(root, top))):
        return target
    return None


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
        for quoted_target, angle_target in INCLUDE.findall(text):
            quoted = bool(quoted_target)
            written = quoted_target or angle_target
            target = resolve(root, path, quoted, written)
            if target is None:
                continue
            target_layer = target.split("/")[0]
            if target_layer != layer and target_layer not in LAYERS.get(layer, set()):
                kind = "an upward include" if target_layer in LAYERS else "an include from outside the layers"
                shown = f'"{written}"' if quoted else f"<{written}>"
                errors.append(f"{path}: {kind} of {target} ({shown})")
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
    errors += module_cycles(graph)
    return errors


def module_cycles(graph):
    """Cycles between the modules of one folder.

    A module is a header and its source (eval/pawns.h and eval/pawns.cpp
    are eval/pawns): the files' graph can be free of cycles while a header
    of one module includes another's whose source includes the first."""
    module = lambda path: os.path.splitext(path)[0]
    edges = {}
    for path, targets in graph.items():
        here = edges.setdefault(module(path), set())
        for target in targets:
            if os.path.dirname(target) == os.path.dirname(path) and module(target) != module(path):
                here.add(module(target))
    errors, state, stack = [], {}, []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                cycle = stack[stack.index(nxt):] + [nxt]
                errors.append("include cycle between the modules of a folder: " + " -> ".join(cycle))
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = 2

    for node in sorted(edges):
        if node not in state:
            visit(node)
    return errors


def self_test():
    """The checker on small trees: clean ones, and one fault of each kind.

    Each case names the text that one of the errors must hold (None: no
    error at all)."""
    cases = [
        ("clean", {"core/a.h": '#include "util/u.h"', "util/u.h": "", "search/s.cpp": '#include "core/a.h"'}, None),
        ("upward", {"core/a.h": '#include "search/s.h"', "search/s.h": ""}, "upward include of search/s.h"),
        ("notation up to search", {"notation/n.cpp": '#include "search/s.h"', "search/s.h": ""},
         "upward include of search/s.h"),
        ("book up to search", {"book/b.cpp": '#include "search/s.h"', "search/s.h": ""},
         "upward include of search/s.h"),
        ("search sideways to book and notation",
         {"search/s.cpp": '#include "book/b.h"\n#include "notation/n.h"', "book/b.h": "", "notation/n.h": ""}, None),
        ("book sideways to eval", {"book/b.cpp": '#include "eval/e.h"', "eval/e.h": ""}, "upward include of eval/e.h"),
        ("angle brackets", {"core/a.h": "#include <search/s.h>", "search/s.h": ""}, "upward include of search/s.h"),
        ("angle brackets, spaced", {"core/a.h": "  #  include  <frontends/f.h>", "frontends/f.h": ""},
         "upward include of frontends/f.h"),
        ("system headers", {"core/a.h": "#include <cstdio>\n#include <sys/mman.h>\n#include <gtest/gtest.h>"}, None),
        ("parent folder", {"core/a.h": '#include "../search/s.h"', "search/s.h": ""}, "upward include of search/s.h"),
        ("subfolder up", {"core/deep/x.h": '#include "search/s.h"', "search/s.h": ""},
         "core/deep/x.h: an upward include of search/s.h"),
        ("subfolder up, angle brackets", {"notation/deep/x.cpp": "#include <book/b.h>", "book/b.h": ""},
         "upward include of book/b.h"),
        ("subfolder within its layer", {"core/deep/x.h": '#include "core/a.h"', "core/a.h": '#include "y.h"',
                                        "core/y.h": ""}, None),
        ("unknown folder in a subfolder", {"gui/deep/g.cpp": '#include "core/a.h"', "core/a.h": ""},
         "gui/: a folder of engine sources that is no layer"),
        ("outside folder", {"core/a.h": '#include "tools/t.h"', "tools/t.h": ""},
         "include from outside the layers of tools/t.h"),
        ("cycle", {"core/a.h": '#include "core/b.h"', "core/b.h": '#include "core/a.h"'}, "include cycle"),
        ("cycle by bare names", {"core/a.h": '#include "b.h"', "core/b.h": '#include "a.h"'}, "include cycle"),
        ("cycle through angle brackets", {"core/a.h": "#include <core/b.h>", "core/b.h": '#include "core/a.h"'},
         "include cycle"),
        ("cycle through a subfolder", {"core/a.h": '#include "core/deep/b.h"', "core/deep/b.h": '#include "../a.h"'},
         "include cycle"),
        ("module cycle", {"eval/a.h": '#include "eval/b.h"', "eval/b.h": "", "eval/b.cpp": '#include "eval/b.h"\n'
                          '#include "eval/a.h"'}, "include cycle between the modules of a folder: eval/a -> eval/b"),
        ("module cycle, bare names", {"book/a.h": '#include "b.h"', "book/b.h": "", "book/b.cpp": '#include "a.h"'},
         "modules of a folder: book/a -> book/b -> book/a"),
        ("a header and its source", {"eval/a.h": "", "eval/a.cpp": '#include "eval/a.h"'}, None),
        ("modules of two folders", {"core/a.h": "", "core/a.cpp": '#include "eval/b.h"', "eval/b.h": '#include "core/a.h"'},
         "upward include"),
        ("modules in a row", {"eval/a.cpp": '#include "eval/b.h"', "eval/b.h": "", "eval/b.cpp": '#include "eval/c.h"',
                              "eval/c.h": ""}, None),
        ("unknown folder", {"gui/g.cpp": '#include "core/a.h"', "core/a.h": ""}, "no layer"),
        ("tools are outside", {"tools/t.cpp": '#include "frontends/f.h"', "frontends/f.h": ""}, None),
        # Build folders of any name: CMake's own sources of its checks
        # (CMakeFiles/.../CMakeCXXCompilerId.cpp) and generated headers.
        ("a build folder named b", {"b/CMakeCache.txt": "", "b/CMakeFiles/3.25/id.cpp": '#include "search/s.h"',
                                    "search/s.h": "", "core/a.h": ""}, None),
        ("an IDE's build folder", {"cmake-build-release/CMakeCache.txt": "", "cmake-build-release/gen/v.h": "",
                                   "core/a.h": '#include "util/u.h"', "util/u.h": ""}, None),
        ("a build folder inside a layer", {"core/out/CMakeCache.txt": "", "core/out/x.cpp": '#include "search/s.h"',
                                           "core/a.h": "", "search/s.h": ""}, None),
        ("a folder like a build folder, without its cache", {"b/CMakeFiles/id.cpp": '#include "core/a.h"',
                                                             "core/a.h": ""}, "b/: a folder of engine sources"),
    ]
    failed = 0
    for name, tree, want in cases:
        with tempfile.TemporaryDirectory() as root:
            for path, text in tree.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write(text + "\n")
            got = check(root)
        ok = not got if want is None else any(want in e for e in got)
        if not ok:
            print(f"self-test {name}: expected {repr(want) if want else 'no error'}, got {got}", file=sys.stderr)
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
