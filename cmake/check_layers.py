#!/usr/bin/env python3
"""The layer check of qxfeat, on what is linked.

Each object file of the library defines and uses global symbols (nm); a use
of a symbol that an object of another folder defines is a call from the one
folder into the other.  doc/architecture.md gives the ladder of folders,
lowest first, in a block fenced as ```layers, and the calls a lower folder
makes into a higher one on purpose, one line each:

    ladder: frame tabledb ...
    from -> to: pattern pattern ...   # why

(patterns are shell-style, matched against the symbol's name as the
compiler wrote it and as c++filt shows it).  Any other call up the ladder
fails the check, named by object and symbol; so does an exception that no
longer matches any call, so the page never lists what is gone.  Includes
are checked too: no source of a folder includes a header of a folder above
it (a call up goes through a seam the lower folder owns, or is declared
where the exception needs it).

Run as: check_layers.py OBJECT_LIST_FILE ARCHITECTURE_MD SOURCE_DIR [NM]
"""
import fnmatch
import glob
import os
import re
import subprocess
import sys


def read_layers(doc):
    text = open(doc, encoding="utf-8").read()
    m = re.search(r"^```layers\n(.*?)^```", text, re.M | re.S)
    if not m:
        sys.exit(f"{doc}: no ```layers block")
    ladder, allowed = None, []
    for raw in m.group(1).splitlines():
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("ladder:"):
            ladder = line.split(":", 1)[1].split()
            continue
        mm = re.match(r"^(\w+)\s*->\s*(\w+)\s*:\s*(.+)$", line)
        if not mm:
            sys.exit(f"{doc}: cannot read layers line: {raw}")
        allowed.append([mm.group(1), mm.group(2), mm.group(3).split(), 0])
    if not ladder:
        sys.exit(f"{doc}: no ladder line")
    return ladder, allowed


def folder_of(path):
    m = re.search(r"/qxfeat_obj\.dir/(?:\./)?([^/]+)/", path)
    return m.group(1) if m else None


def include_failures(source_dir, rank):
    failures = []
    for folder in rank:
        for src in sorted(glob.glob(os.path.join(source_dir, folder, "*.[ch]pp"))):
            with open(src, encoding="utf-8") as f:
                for n, line in enumerate(f, 1):
                    m = re.match(r'\s*#\s*include\s*"([a-z_]+)/', line)
                    if m and m.group(1) in rank and rank[m.group(1)] > rank[folder]:
                        rel = os.path.relpath(src, source_dir)
                        failures.append(f"{rel}:{n} ({folder}) includes {line.strip()[8:].strip()}")
    return failures


def main():
    objects_file, doc, source_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    nm = sys.argv[4] if len(sys.argv) > 4 else "nm"
    ladder, allowed = read_layers(doc)
    rank = {f: i for i, f in enumerate(ladder)}
    objects = [l.strip() for l in open(objects_file) if l.strip()]
    defined, used = {}, {}
    by_folder = {}
    for obj in objects:
        folder = folder_of(obj)
        if folder is None:
            continue
        if folder not in rank:
            sys.exit(f"folder {folder} ({obj}) is not on the ladder of {doc}")
        by_folder[obj] = folder
    # One nm for all objects: each object's symbols follow a line "<path>:".
    out = subprocess.run([nm, "--no-demangle", "--print-file-name"] + list(by_folder),
                         capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        path, _, rest = line.partition(": ")
        if not rest:
            path, _, rest = line.rpartition(":")
        obj = path.strip()
        if obj not in by_folder:
            continue
        parts = rest.split()
        if len(parts) == 2 and parts[0] in ("U", "w", "v"):
            used.setdefault(obj, set()).add(parts[1])
        elif len(parts) == 3 and parts[1] in "TDBRGS":
            defined.setdefault(parts[2], set()).add(by_folder[obj])
    symbols = sorted({s for ss in used.values() for s in ss})
    demangled = dict(zip(symbols, subprocess.run(
        ["c++filt"], input="\n".join(symbols), capture_output=True, text=True,
        check=True).stdout.splitlines())) if symbols else {}
    failures = include_failures(source_dir, rank)
    for obj in sorted(used):
        low = folder_of(obj)
        for sym in sorted(used[obj]):
            for high in sorted(defined.get(sym, ())):
                if rank[high] <= rank[low]:
                    continue
                names = (sym, demangled.get(sym, sym))
                hit = None
                for rule in allowed:
                    if rule[0] == low and rule[1] == high and any(
                            fnmatch.fnmatchcase(n, p) for p in rule[2] for n in names):
                        hit = rule
                        break
                if hit:
                    hit[3] += 1
                else:
                    short = obj.split("/qxfeat_obj.dir/", 1)[1].removeprefix("./")
                    failures.append(f"{short} ({low}) calls {names[1]} of {high}")
    for rule in allowed:
        if rule[3] == 0:
            failures.append(f"exception {rule[0]} -> {rule[1]} matches no call: remove it")
    if failures:
        print("calls and includes up the ladder that doc/architecture.md does not list:")
        for f in failures:
            print("  " + f)
        return 1
    print(f"{len(ladder)} folders, every call up the ladder listed "
          f"({sum(r[3] for r in allowed)} calls in {len(allowed)} exceptions)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
