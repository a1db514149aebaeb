#!/usr/bin/env python3
"""Fails on an include that reaches from a lower layer into a higher one.

Usage: check-layers.py [ROOT]     checks the tree (default: the repository holding this script)
       check-layers.py --self-check  shows that a wrong include in a throwaway tree is caught

Each violation is printed as FILE:LINE: message; the exit status is 1 when there is one.
"""
import os
import re
import sys
import tempfile

# Rank of each top folder; a file may include only files of its own rank or lower. Folders that
# are not listed (tests, bench, tools, data) may include anything and are not checked.
# The engine's services form one rank: they may use one another (the physics tells the network
# game of a crash, the sound reads nothing above the render engine), but never the game world,
# which hands them callbacks or small interfaces at start-up where they must reach up.
RANKS = {
    "platform": 0,
    "core": 1,
    "render": 2,
    **{name: 3 for name in ("physics", "sound", "input", "netgame", "libs")},
    **{name: 4 for name in ("race", "ai", "sfx", "frontend", "script")},
    "game": 5,
}
LAYER_NAMES = {0: "platform", 1: "core", 2: "render", 3: "services", 4: "game world", 5: "game"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def rank_of(relative_path):
    return RANKS.get(relative_path.split("/", 1)[0])


def resolve(root, including_dir, name):
    """The repository path of an included file, or None when it is not ours (system, kits)."""
    # Includes are relative to the repository root, then to platform/ (both are on the include
    # path), then to the including file's own folder.
    for base in (root, os.path.join(root, "platform"), including_dir):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return os.path.relpath(candidate, root).replace(os.sep, "/")
    return None


def violations(root):
    found = []
    for top in sorted(RANKS):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, file_name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                own = rank_of(relative)
                with open(path, encoding="latin-1") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = resolve(root, folder, match.group(1))
                        if target is None:
                            continue
                        other = rank_of(target)
                        if other is not None and other > own:
                            found.append(f"{relative}:{number}: the {LAYER_NAMES[own]} layer includes "
                                         f"\"{match.group(1)}\" of the {LAYER_NAMES[other]} layer")
    return found


def self_check():
    with tempfile.TemporaryDirectory() as root:
        def write(relative, text):
            os.makedirs(os.path.dirname(os.path.join(root, relative)), exist_ok=True)
            with open(os.path.join(root, relative), "w") as out:
                out.write(text)
        write("platform/gfx/Frame.h", "#pragma once\n")
        write("core/Timer.h", '#pragma once\n#include "gfx/Frame.h"\n')
        write("render/Engine.h", '#pragma once\n#include "core/Timer.h"\n')
        write("netgame/Network.h", '#pragma once\n#include "render/Engine.h"\n')
        write("physics/Pod.h", '#pragma once\n#include "netgame/Network.h"\n')
        write("race/Track.h", '#pragma once\n#include "physics/Pod.h"\n')
        write("game/Frame.h", '#pragma once\n#include "race/Track.h"\n')
        write("tests/game/FrameTest.cpp", '#include "game/Frame.h"\n')
        if violations(root):
            print("self-check: a correct tree was refused", file=sys.stderr)
            return 1
        write("render/Engine.cpp", '#include "render/Engine.h"\n\n#include "race/Track.h"\n')
        write("core/Timer.cpp", '#include "Timer.h"\n#include "game/Frame.h"\n')
        # A service reaching up into the game world, by the root path and by a path from its folder.
        write("sound/Manager.cpp", '#include "physics/Pod.h"\n#include "race/Track.h"\n')
        write("physics/Pod.cpp", '#include "Pod.h"\n#include "../race/Track.h"\n')
        found = violations(root)
        expected = ["core/Timer.cpp:2:", "physics/Pod.cpp:2:", "render/Engine.cpp:3:", "sound/Manager.cpp:2:"]
        if len(found) != len(expected) or not all(f.startswith(e) for f, e in zip(found, expected)):
            print("self-check: expected the four wrong includes, got:", *found, sep="\n  ", file=sys.stderr)
            return 1
        if "the services layer includes \"race/Track.h\" of the game world layer" not in found[3]:
            print("self-check: a service including the game world was not named so:", found[3], file=sys.stderr)
            return 1
    print("layer check self-check: a correct tree passes, wrong includes (a service including the game world "
          "among them) are caught with file and line")
    return 0


def main(arguments):
    if arguments == ["--self-check"]:
        return self_check()
    root = arguments[0] if arguments else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = violations(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) reach into a higher layer "
              "(platform < core < render < services < game world < game)", file=sys.stderr)
        return 1
    print("layer check: no include reaches into a higher layer")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
