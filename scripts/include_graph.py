#!/usr/bin/env python3
"""Prints which folder includes which, and fails on an edge the layers forbid.

A folder is a top folder of the repository, or one level further down in
platform/, apps/ and tests/; the fax driver's parts (platform/cas/<part>,
and platform/cas/lines/<kind>) are folders of their own. Each folder names below the layers it builds on;
a folder may include what those build on, all the way down, and nothing else:
not a folder above it, not a sibling. A folder this script does not know, or
a cycle, fails too.

  scripts/include_graph.py          the graph, then what is wrong, if anything
  scripts/include_graph.py --quiet  only what is wrong
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# What each folder builds on directly, lowest layer first.
LAYERS = {
    "platform/text": [],
    "platform/pc": ["platform/text"],
    "platform/host": [],
    "platform/dos": ["platform/pc"],
    "platform/bios": ["platform/pc"],
    "platform/screen": ["platform/pc"],
    "platform/ems": ["platform/pc"],
    "platform/rtl": ["platform/dos"],
    # The fax driver's parts, lowest first: the records and codes its callers
    # share, its settings, the pages, scans, the engines (and the line
    # interface they run calls on), T.30, the kinds of line and the one
    # choice between them, the inbox, and the driver proper on top.
    "platform/cas/records": ["platform/pc"],
    "platform/cas/settings": ["platform/cas/records"],
    "platform/cas/pages": ["platform/cas/records", "platform/text"],
    "platform/cas/scan": ["platform/cas/pages", "platform/cas/settings"],
    "platform/cas/engine": ["platform/cas/scan"],
    "platform/cas/t30": ["platform/cas/engine"],
    "platform/cas/lines/simulated": ["platform/cas/t30"],
    "platform/cas/lines/modem": ["platform/cas/t30"],
    "platform/cas/lines/hylafax": ["platform/cas/engine", "platform/host"],
    "platform/cas/lines": ["platform/cas/lines/simulated", "platform/cas/lines/modem", "platform/cas/lines/hylafax"],
    "platform/cas/inbox": ["platform/cas/pages", "platform/host"],
    "platform/cas/driver": ["platform/cas/engine", "platform/cas/inbox", "platform/dos", "platform/host"],
    # Mail beside the driver: the outbox, received faxes mailed, answers.
    "platform/cas/mail": ["platform/cas/driver", "platform/host"],
    "platform/env": ["platform/dos", "platform/bios", "platform/screen"],
    # The system's own subsystems: the common library, the CAS calls, the
    # file picker that the editor and the shell share, the editor, the
    # shell; the monitor beside the picker, editor and shell, not on them.
    "common": ["platform/rtl", "platform/env", "platform/ems"],
    "queue": ["common", "platform/cas/records"],
    "picker": ["queue"],
    "editor": ["picker"],
    "frontend": ["editor"],
    "monitor": ["queue"],
    # The host and its tools.
    "apps/convert": ["common", "platform/cas/pages", "platform/cas/settings", "platform/host"],
    # Cover sheets, the phone book and the user's settings, on the converter.
    "apps/office": ["apps/convert", "platform/cas/mail"],
    "apps/modem_pair": ["platform/cas/lines/modem"],
    # The CUPS backend runs `rixo send` and goes by its exit codes.
    "apps/cups": ["apps/rixo"],
    "apps/rixo": ["frontend", "monitor", "apps/convert", "apps/office", "platform/cas/driver", "platform/cas/lines",
                  "platform/cas/mail"],
    # Tests, fuzz targets and benchmarks sit on top of everything.
    "tests/support": ["apps/rixo"],
    "tests/scenarios": ["tests/support"],
    "tests/platform": ["tests/support", "apps/modem_pair"],
    "tests/common": ["tests/support"],
    "tests/queue": ["tests/support"],
    "tests/picker": ["tests/frontend"],
    "tests/editor": ["tests/support"],
    "tests/frontend": ["tests/support"],
    "tests/monitor": ["tests/scenarios"],
    "tests/apps": ["tests/scenarios", "apps/cups", "apps/modem_pair"],
    "fuzz": ["tests/support"],
    "bench": ["tests/monitor", "apps/modem_pair"],
}
SOURCES = (".h", ".cpp")
SKIPPED = ("build", ".git", "cmake")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    parts = pathlib.PurePosixPath(path).parts
    if len(parts) > 4 and parts[:3] == ("platform", "cas", "lines"):
        return "/".join(parts[:4])
    if len(parts) > 3 and parts[:2] == ("platform", "cas"):
        return "/".join(parts[:3])
    if len(parts) > 2 and parts[0] in ("platform", "apps", "tests"):
        return "/".join(parts[:2])
    return parts[0] if len(parts) > 1 else None


def edges_of_tree():
    """{(from, to): number of includes} over the repository's sources."""
    edges = {}
    for path in ROOT.rglob("*"):
        relative = path.relative_to(ROOT)
        if path.suffix not in SOURCES or relative.parts[0].startswith(SKIPPED):
            continue
        source = folder_of(relative.as_posix())
        for included in INCLUDE.findall(path.read_text(errors="replace")):
            target = folder_of(included) if "/" in included else None
            if source and target and target != source:
                edges[(source, target)] = edges.get((source, target), 0) + 1
    return edges


def below(folder, seen=None):
    """Every folder that folder builds on, directly or through others."""
    seen = set() if seen is None else seen
    for lower in LAYERS.get(folder, []):
        if lower not in seen:
            seen.add(lower)
            below(lower, seen)
    return seen


def cycle_in(edges):
    """One cycle of the graph as a list of folders, or None."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, []).append(b)
    state = {}

    def visit(node, path):
        state[node] = "open"
        for nxt in graph.get(node, []):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, path + [nxt])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


def main():
    quiet = "--quiet" in sys.argv[1:]
    edges = edges_of_tree()
    problems = []
    for folder in sorted({f for edge in edges for f in edge}):
        if folder not in LAYERS:
            problems.append(f"{folder}: a folder without a place in the layers of {pathlib.Path(__file__).name}")
    for (a, b), count in sorted(edges.items()):
        if not quiet:
            print(f"{a} -> {b} ({count})")
        if a in LAYERS and b in LAYERS and b not in below(a):
            problems.append(f"{a} -> {b}: {a} does not build on {b}")
    declared = [(a, b) for a, lowers in LAYERS.items() for b in lowers]
    for graph, name in ((edges, "includes"), (declared, "layers")):
        cycle = cycle_in(graph)
        if cycle:
            problems.append(f"a cycle in the {name}: " + " -> ".join(cycle))
    for problem in problems:
        print("include graph: " + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
