#!/usr/bin/env python3
"""Checks the #include lines of the source tree against its layers.

Each folder of src/ is a layer; a file may include the headers of its own
folder, and of a lower layer only that layer's umbrella header (the one
named after its folder). Upward includes, includes between layers of the
same rank and includes of another folder's inner headers are reported with
the file and line, and the check fails. An include in angle brackets that
names a file under src/ is checked as a quoted one; an include through a
macro is checked as what the macro is defined to in the file, and reported
when the file does not define it. Outside the platform layer only the
standard C++ headers (and the compiler's vector intrinsics) may be
included in angle brackets: system and library headers belong to the
platform alone.

The libraries the build makes of the layers (the gambix_layer lines of the
CMakeLists.txt beside src/) must agree: one per layer, of the same rank,
linking PUBLIC the layers its headers include, PRIVATE the further ones
its sources include, and no layer it does not include at all.

Below the commands nothing tells the user anything: the console and the
reason lines of standard error are the command layers' to use, and a call
of them in a lower layer (outside the files that define them) is reported.
Lower layers hand back what happened instead.

Usage: check_layers.py [SRC_DIR]   (default: the src/ beside this script)
"""
import os
import re
import sys

# Lowest first. Layers of one rank may not include each other.
RANKS = {
    "platform": 0,
    "base": 1,
    "support": 2,
    "pgn": 3,
    "chess": 4,
    "index": 4,
    "commands/help": 5,
    "commands/databases": 5,
    "commands/files": 6,
    "commands/filter": 6,
    "commands/indexing": 6,
    "commands/eco": 6,
    "commands/replay": 6,
    "commands/validate": 6,
    "app": 7,
}

# The headers of the C++20 standard library, <csignal> left out: signals
# are a service of the operating system like any other.
STANDARD_HEADERS = frozenset("""
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat
    charconv chrono cinttypes climits clocale cmath codecvt compare complex concepts
    condition_variable coroutine csetjmp cstdarg cstddef cstdint cstdio cstdlib cstring
    ctime cuchar cwchar cwctype deque exception execution filesystem format forward_list
    fstream functional future initializer_list iomanip ios iosfwd iostream istream
    iterator latch limits list locale map memory memory_resource mutex new numbers
    numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore
    set shared_mutex source_location span sstream stack stdexcept stop_token streambuf
    string string_view syncstream system_error thread tuple type_traits typeindex
    typeinfo unordered_map unordered_set utility valarray variant vector version
""".split())

# The calls that print or tell a failure; the commands' alone to make.
TELLING = re.compile(r"\b(printMessage|printFailure|reportFailure|captureSystemErrorsInto|"
                     r"Console::instance)\s*\(")
TELLERS = ("support/console.h", "support/console.cpp", "support/system_error.h",
           "support/system_error.cpp")
COMMAND_RANK = 5

# The compiler's own vector intrinsics, which ask nothing of the system.
COMPILER_HEADERS = frozenset({"emmintrin.h"})

INCLUDE = re.compile(r'^\s*#\s*include\b\s*(?:([<"])([^>"]+)[>"]|([A-Za-z_]\w*))')
LAYER_LIBRARY = re.compile(r"^gambix_layer\(([^)]*)\)", re.M)
DEFINE = re.compile(r'^\s*#\s*define\s+([A-Za-z_]\w*)\s+([<"])([^>"]+)[>"]')


def umbrella(layer):
    return f"{layer}/{os.path.basename(layer)}.h"


def library(layer):
    return "gambix_" + layer.replace("/", "_")


def check(src):
    """Problems of the includes, and the lower layers each layer's headers
    and sources include, with where: {layer: {".h": {(lower, "file:line: "),
    ...}, ".cpp": {...}}}."""
    problems = []
    uses = {layer: {".h": set(), ".cpp": set()} for layer in RANKS}
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            layer = os.path.dirname(rel)
            if layer not in RANKS:
                problems.append(f"{rel}: folder {layer or '.'} is no known layer")
                continue
            defined = {}
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    if (RANKS[layer] < COMMAND_RANK and rel not in TELLERS
                            and TELLING.search(line.split("//")[0])):
                        problems.append(f"{rel}:{number}: prints below the commands; "
                                        "hand back what happened instead")
                    d = DEFINE.match(line)
                    if d:
                        defined[d.group(1)] = (d.group(2), d.group(3))
                        continue
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    where = f"{rel}:{number}: "
                    kind, target, macro = m.groups()
                    if macro:
                        if macro not in defined:
                            problems.append(where + f"include through macro {macro}, "
                                            "which this file does not define")
                            continue
                        kind, target = defined[macro]
                    problem = check_include(src, layer, kind, target)
                    if problem:
                        problems.append(where + problem)
                    elif kind == '"' or os.path.isfile(os.path.join(src, target)):
                        target_layer = os.path.dirname(target)
                        if target_layer != layer:
                            uses[layer][os.path.splitext(name)[1]].add((target_layer, where))
    return problems, uses


def read_libraries(cmakelists):
    """The layer libraries the build declares, {layer: (rank, public, private)},
    and the layers declared more than once."""
    with open(cmakelists, encoding="utf-8") as f:
        text = f.read()
    libraries = {}
    twice = []
    for m in LAYER_LIBRARY.finditer(text):
        layer, rank, *links = m.group(1).split()
        if layer in libraries:
            twice.append(layer)
        kinds = {"PUBLIC": set(), "PRIVATE": set()}
        kind = None
        for word in links:
            if word in kinds:
                kind = word
            elif kind:
                kinds[kind].add(word)
        libraries[layer] = (int(rank), kinds["PUBLIC"], kinds["PRIVATE"])
    return libraries, twice


def check_libraries(cmakelists, uses):
    """Where the libraries of the build disagree with the layers and their includes."""
    where = "CMakeLists.txt: "
    if not os.path.isfile(cmakelists):
        return [where + "not found beside src/"]
    problems = []
    libraries, twice = read_libraries(cmakelists)
    for layer in twice:
        problems.append(where + f"more than one library for layer {layer}")
    for layer in RANKS.keys() - libraries.keys():
        problems.append(where + f"no library for layer {layer}")
    for layer in sorted(libraries):
        rank, public, private = libraries[layer]
        if layer not in RANKS:
            problems.append(where + f"{library(layer)} is the library of no known layer")
            continue
        if rank != RANKS[layer]:
            problems.append(where + f"{library(layer)} has rank {rank}, the layer {RANKS[layer]}")
        for target_layer, at in sorted(uses[layer][".h"]):
            if library(target_layer) not in public:
                problems.append(at + f"a header includes {target_layer}: "
                                f"{library(layer)} must link {library(target_layer)} PUBLIC")
        for target_layer, at in sorted(uses[layer][".cpp"]):
            if library(target_layer) not in public | private:
                problems.append(at + f"{library(layer)} does not link {library(target_layer)}")
        if layer == "platform":
            continue  # the third-party libraries are its own
        in_headers = {library(t) for t, _ in uses[layer][".h"]}
        in_sources = {library(t) for t, _ in uses[layer][".cpp"]}
        for linked in sorted(public - in_headers):
            problems.append(where + f"{library(layer)} links {linked} PUBLIC, "
                            "but none of its headers includes it")
        for linked in sorted(private - in_headers - in_sources):
            problems.append(where + f"{library(layer)} links {linked}, "
                            "but includes none of its headers")
    return problems


def check_include(src, layer, kind, target):
    """What is wrong with one include of a file of layer, or None."""
    if kind == "<" and not os.path.isfile(os.path.join(src, target)):
        if layer == "platform" or target in STANDARD_HEADERS or target in COMPILER_HEADERS:
            return None
        return f"<{target}> outside platform: system and library headers belong to platform"
    target_layer = os.path.dirname(target)
    if target_layer == layer:
        return None
    if target_layer not in RANKS:
        return f'"{target}" is in no known layer'
    if RANKS[target_layer] >= RANKS[layer]:
        return f'"{target}" is not below {layer}'
    if target != umbrella(target_layer):
        return (f'"{target}" is an inner header of {target_layer}; '
                f'include "{umbrella(target_layer)}"')
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    problems, uses = check(src)
    problems += check_libraries(os.path.join(src, "..", "CMakeLists.txt"), uses)
    for p in problems:
        print(p)
    if problems:
        print(f"layer check: {len(problems)} problem(s)")
        return 1
    print("layer check: every include points down or within its folder, "
          "and every layer's library links what its includes use")
    return 0


if __name__ == "__main__":
    sys.exit(main())
