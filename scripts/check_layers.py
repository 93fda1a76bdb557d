#!/usr/bin/env python3
"""Fails on an include that runs upward through the layers of the source tree.

From the bottom: the string classes (foundation/pascal_string.h), platform
(the Qt-free part), foundation, terrain, params, files, views, shell, view3d,
and on top the Qt part (platform/qt/, every *_qt.cpp and *_qt.h, shell/main.cpp),
which may include anything. A file may include headers of its own layer and
of the layers below it only.

Usage: check_layers.py SOURCE_DIR    (exit status 1 when an include runs upward)
       check_layers.py --self-test
"""

import os
import re
import sys
import tempfile

LAYERS = ["strings", "platform", "foundation", "terrain", "params", "files", "views", "shell",
          "view3d", "Qt part"]
FOLDERS = LAYERS[1:-1]
RANK = {name: i for i, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The layer of a source path relative to the source folder, None outside the layers."""
    parts = path.split("/")
    if parts[0] not in FOLDERS:
        return None
    name = parts[-1]
    if path.startswith("platform/qt/") or re.search(r"_qt\.(cpp|h)$", name) or path == "shell/main.cpp":
        return "Qt part"
    if path in ("foundation/pascal_string.h", "foundation/pascal_string.cpp"):
        return "strings"
    return parts[0]


def upward_includes(root):
    """(file, line, its layer, included header, the header's layer) of each upward include."""
    found = []
    for folder in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                own = layer_of(path)
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, text in enumerate(f, 1):
                        m = INCLUDE.match(text)
                        if not m:
                            continue
                        target = layer_of(m.group(1))
                        if target is not None and RANK[target] > RANK[own]:
                            found.append((path, number, own, m.group(1), target))
    return found


def report(found):
    for path, number, own, header, target in found:
        print(f"{path}:{number}: {own} includes {header} of {target}, a layer above it")


def self_test():
    files = {
        "platform/alerts.h": '#include "foundation/pascal_string.h"\n',
        "terrain/model.cpp": '#include "terrain/model.h"\n#include "foundation/x.h"\n\n'
                             '#include "views/view.h"\n',
        "files/reader.cpp": '#include "shell/calculator_qt.h"\n',
        "shell/window_qt.cpp": '#include "view3d/engine3d.h"\n#include "platform/qt/port.h"\n',
        "views/plan.cpp": '#include <vector>\n#include "tests/support/x.h"\n',
    }
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        found = upward_includes(root)
    expected = [("files/reader.cpp", 1, "files", "shell/calculator_qt.h", "Qt part"),
                ("terrain/model.cpp", 4, "terrain", "views/view.h", "views")]
    if sorted(found) != expected:
        print("self-test: found", found, "expected", expected)
        return 1
    print("self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    found = upward_includes(argv[1])
    report(found)
    if found:
        print(f"{len(found)} include(s) run upward through the layers (from the bottom: "
              f"{' / '.join(LAYERS)}); a lower folder declares the service it needs and the "
              "upper one fills it in at start-up")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
