#!/usr/bin/env python3
"""Checks the layering of the source tree against the table of allowed edges.

    check_layering.py [--root DIR] [--table FILE]

Reads every #include of the sources and fails on
  - an include from one folder into another that the table does not allow,
  - a backing library's header included outside platform/,
  - a backing library found or linked by a CMake file outside platform/,
  - a folder's target linking a target of a folder that its row does not allow,
  - a folder including a folder whose target its own target does not link (directly or through the
    PUBLIC links of what it links), so that the include works only where a program links both.
Each offence is printed as "file:line: what"; the exit status is 1 when there is one, 2 on a bad table.
Include edges of tests/ and benchmarks/ are not checked; their backing-library includes and links are
(tests/platform, which tests the layer itself, may include them).
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inl")
# Folders whose include edges are not checked.
LOOSE_FOLDERS = ("tests", "benchmarks")
# Folders that hold no sources of the program.
SKIPPED_FOLDERS = ("data", "scripts")

# Headers of the libraries behind platform/ (by their first path part, or the whole name).
BACKING_HEADERS = re.compile(
    r"^(?:"
    r"Q[A-Za-z0-9]*(?:/|$)|Qt[A-Za-z0-9]*/"  # Qt
    r"|GL/|GLES\d*/|EGL/|KHR/|epoxy/"  # OpenGL, EGL, libepoxy
    r"|glslang/|SPIRV/|spirv_cross/|spirv_cross_c\.h|spirv-tools/|spirv/"  # shader compiler and translator
    r"|cairo(?:/|[-.])|librsvg/|rsvg"  # Cairo, librsvg
    r"|ft2build\.h|freetype/|hb\.h|hb-|harfbuzz/|fontconfig/"  # FreeType, HarfBuzz, fontconfig
    r"|png\.h|pngconf\.h|turbojpeg\.h|jpeglib\.h|gif_lib\.h|libdeflate\.h"  # image codecs
    r"|zip\.h|zipconf\.h"  # libzip
    r"|libav[a-z]*/|libsw[a-z]*/"  # FFmpeg
    r"|portaudio\.h"  # PortAudio
    r"|lua\.h|lualib\.h|lauxlib\.h|luajit\.h|lua\.hpp|luajit-2\.\d/|lua5\.\d/"  # Lua
    r"|unicode/"  # ICU
    r")"
)

# CMake: packages and link items of the backing libraries.
BACKING_PACKAGES = re.compile(
    r"^(?:Qt\d*|glslang|SPIRV-Tools.*|spirv_cross.*|GIF|PNG|JPEG|Freetype|Fontconfig|OpenGL|EGL|ICU|LibZip|libzip"
    r"|Lua\d*|LuaJIT|FFMPEG|PortAudio|Cairo)$",
    re.IGNORECASE,
)
BACKING_LINK_ITEMS = re.compile(
    r"^(?:Qt\d*::.*|PkgConfig::.*|glslang::.*|SPIRV.*|spirv-cross.*|GIF::.*|PNG::.*|JPEG::.*|Freetype::.*"
    r"|Fontconfig::.*|OpenGL::.*|ICU::.*|"
    r"-?l?(?:epoxy|EGL|GL|cairo|rsvg-2|png16?|turbojpeg|deflate|gif|zip|avcodec|avformat|avutil|swscale|swresample"
    r"|portaudio|lua5\.1|luajit-5\.1|freetype|harfbuzz|fontconfig|icuuc|icui18n))$"
)

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CMAKE_COMMAND = re.compile(
    r"\b(find_package|pkg_check_modules|pkg_search_module|target_link_libraries|link_libraries)\s*\(", re.IGNORECASE)
# The commands that make a target of the tree.
TARGET_COMMAND = re.compile(r"\b(mobrix_library|add_library|add_executable)\s*\(\s*([A-Za-z0-9_.+-]+)", re.IGNORECASE)
FOREACH = re.compile(r"\bforeach\s*\(\s*(\w+)\s+([^)]*)\)(.*?)\bendforeach\s*\(\s*\)", re.IGNORECASE | re.DOTALL)
LINK_SCOPES = ("PUBLIC", "PRIVATE", "INTERFACE")


def read_table(path):
    table = {}
    with open(path, encoding="utf-8") as file:
        for number, raw in enumerate(file, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            if ":" not in line:
                raise ValueError(f"{path}:{number}: expected '<folder>: <folders>'")
            folder, targets = line.split(":", 1)
            folder = folder.strip()
            if folder in table:
                raise ValueError(f"{path}:{number}: {folder} has two rows")
            table[folder] = set(targets.split())
    return table


def node_of(relative_dir, table):
    """The folder of the layering that a path (relative to the root, '/'-separated) belongs to."""
    parts = relative_dir.split("/")
    for length in range(len(parts), 1, -1):
        candidate = "/".join(parts[:length])
        if candidate in table:
            return candidate
    if parts[0] == "platform" and len(parts) > 1:
        return "platform/" + parts[1]
    return parts[0]


def is_platform(relative):
    return relative == "platform" or relative.startswith("platform/")


def is_exempt_from_backing(relative):
    return is_platform(relative) or relative == "tests/platform" or relative.startswith("tests/platform/")


def top_folders(root):
    folders = []
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        if not os.path.isdir(path) or name.startswith(".") or name.startswith("build") or name in SKIPPED_FOLDERS:
            continue
        # Any build folder, whatever its name.
        if os.path.exists(os.path.join(path, "CMakeCache.txt")):
            continue
        folders.append(name)
    return folders


def walk(root, folder):
    for directory, subdirectories, files in os.walk(os.path.join(root, folder)):
        subdirectories[:] = sorted(d for d in subdirectories if not d.startswith("."))
        for name in sorted(files):
            path = os.path.join(directory, name)
            yield os.path.relpath(path, root).replace(os.sep, "/")


def check_includes(root, table, folders, offences, edges=None):
    """Checks every include against the table; edges (when given) receives the first include of each
    folder-to-folder edge of the checked folders, (source, target) -> "file:line: #include ..."."""
    for folder in folders:
        loose = folder in LOOSE_FOLDERS
        for relative in walk(root, folder):
            if not relative.endswith(SOURCE_SUFFIXES):
                continue
            relative_dir = os.path.dirname(relative)
            source = node_of(relative_dir, table)
            with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as file:
                for number, line in enumerate(file, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    bracket, header = match.groups()
                    if BACKING_HEADERS.match(header) and not is_exempt_from_backing(relative_dir):
                        offences.append(f"{relative}:{number}: #include {bracket}{header}"
                                        f"{'>' if bracket == '<' else chr(34)}: a backing library's header "
                                        f"outside platform/")
                        continue
                    if bracket != '"' or loose or "/" not in header:
                        continue
                    first = header.split("/", 1)[0]
                    if first not in folders:
                        continue
                    target = node_of(os.path.dirname(header), table)
                    if edges is not None and target != source:
                        edges.setdefault((source, target), f'{relative}:{number}: #include "{header}"')
                    if target == source or target in table.get(source, set()):
                        continue
                    offences.append(f'{relative}:{number}: #include "{header}": {source} -> {target} '
                                    f"is not an allowed edge")


def cmake_calls(text):
    """(command, arguments, line) of the CMake commands that name packages or link items."""
    for match in CMAKE_COMMAND.finditer(text):
        depth, at = 1, match.end()
        while at < len(text) and depth:
            if text[at] == "(":
                depth += 1
            elif text[at] == ")":
                depth -= 1
            at += 1
        body = text[match.end():at - 1]
        body = "\n".join(line.split("#", 1)[0] for line in body.split("\n"))
        yield match.group(1).lower(), body.split(), text.count("\n", 0, match.start()) + 1


def check_cmake(root, folders, offences):
    files = ["CMakeLists.txt"] if os.path.exists(os.path.join(root, "CMakeLists.txt")) else []
    for folder in folders:
        if folder == "platform":
            continue
        files += [r for r in walk(root, folder) if r.endswith("CMakeLists.txt") or r.endswith(".cmake")]
    for relative in files:
        if is_exempt_from_backing(os.path.dirname(relative)):
            continue
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as file:
            text = file.read()
        for command, arguments, line in cmake_calls(text):
            if command in ("pkg_check_modules", "pkg_search_module"):
                offences.append(f"{relative}:{line}: {command}: backing libraries are found in platform/ only")
            elif command == "find_package":
                if arguments and BACKING_PACKAGES.match(arguments[0]):
                    offences.append(f"{relative}:{line}: find_package({arguments[0]}): backing libraries are "
                                    f"found in platform/ only")
            else:
                for item in arguments:
                    if BACKING_LINK_ITEMS.match(item):
                        offences.append(f"{relative}:{line}: {command} {item}: backing libraries are linked "
                                        f"by platform/ only")


def expand_foreach(text):
    """The text with each foreach(VAR items...) body repeated once per item and ${VAR} replaced, on the
    line of the loop's body, so that links over a list of targets are read as written out."""
    def body(match):
        name, items, inner = match.group(1), match.group(2).split(), match.group(3)
        lines = inner.count("\n")
        flat = " ".join(inner.replace("${" + name + "}", item) for item in items).replace("\n", " ")
        return flat + "\n" * lines
    return FOREACH.sub(body, text)


def cmake_files(root, folders):
    files = []
    for folder in folders:
        if folder in LOOSE_FOLDERS:
            continue
        files += [r for r in walk(root, folder) if r.endswith("CMakeLists.txt") or r.endswith(".cmake")]
    return files


def read_targets(root, table, folders):
    """The targets of the tree: name -> folder of the layering, and the link lines
    (file, line, target, [(scope, item)])."""
    owners, links = {}, []
    for relative in cmake_files(root, folders):
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as file:
            text = expand_foreach(file.read())
        text = "\n".join(line.split("#", 1)[0] for line in text.split("\n"))
        node = node_of(os.path.dirname(relative), table)
        for match in TARGET_COMMAND.finditer(text):
            if "$" not in match.group(2):
                owners.setdefault(match.group(2), node)
        for command, arguments, line in cmake_calls(text):
            if command != "target_link_libraries" or not arguments or "$" in arguments[0]:
                continue
            scope, items = "PUBLIC", []
            for item in arguments[1:]:
                if item.upper() in LINK_SCOPES:
                    scope = item.upper()
                else:
                    items.append((scope, item))
            links.append((relative, line, arguments[0], items))
    return owners, links


def check_links(root, table, folders, edges, offences):
    """Each folder's link lines against its row, and its includes against what its targets link."""
    owners, links = read_targets(root, table, folders)
    direct, public = {}, {}
    for relative, line, target, items in links:
        source = owners.get(target)
        if source is None:
            continue
        for scope, item in items:
            linked = owners.get(item)
            if linked is None:
                continue
            direct.setdefault(target, set()).add(item)
            if scope != "PRIVATE":
                public.setdefault(target, set()).add(item)
            if linked != source and linked not in table.get(source, set()):
                offences.append(f"{relative}:{line}: target_link_libraries {target} {item}: {source} -> {linked} "
                                f"is not an allowed edge")
    targets_of = {}
    for name, node in owners.items():
        targets_of.setdefault(node, set()).add(name)
    for (source, included), where in sorted(edges.items()):
        if source not in targets_of or included not in targets_of:
            continue
        reached, pending = set(), [item for name in targets_of[source] for item in direct.get(name, ())]
        while pending:
            name = pending.pop()
            if name not in reached:
                reached.add(name)
                pending += public.get(name, ())
        if not reached & targets_of[included]:
            names = " ".join(sorted(targets_of[source]))
            offences.append(f"{where}: {source} includes {included} but {names} does not link "
                            f"{' or '.join(sorted(targets_of[included]))}")


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--table", default=None)
    options = parser.parse_args(argv)
    table_path = options.table or os.path.join(options.root, "tests", "layering", "allowed-edges.txt")
    try:
        table = read_table(table_path)
    except (OSError, ValueError) as error:
        print(f"layering: {error}", file=sys.stderr)
        return 2
    folders = top_folders(options.root)
    offences = []
    edges = {}
    check_includes(options.root, table, folders, offences, edges)
    check_cmake(options.root, folders, offences)
    check_links(options.root, table, folders, edges, offences)
    for offence in offences:
        print(offence)
    if offences:
        print(f"layering: {len(offences)} offence(s); the allowed edges are in {table_path}")
        return 1
    print("layering: every include and link keeps to the allowed edges")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
