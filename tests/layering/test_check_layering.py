#!/usr/bin/env python3
"""The layering check on a small tree: what it lets through and what it reports, with file and line."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layering  # noqa: E402

TABLE = """\
# comment
platform/os:
platform/ui: platform/os
low: platform/os
window/model: low
high: low window/model platform/ui
"""


class LayeringCheck(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.root = self.directory.name
        self.write("tests/layering/allowed-edges.txt", TABLE)

    def tearDown(self):
        self.directory.cleanup()

    def write(self, relative, text):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)

    def run_check(self):
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            status = check_layering.main(["--root", self.root])
        return status, [line for line in output.getvalue().splitlines() if not line.startswith("layering:")]

    def test_allowed_edges_pass(self):
        self.write("low/A.h", '#include <vector>\n#include "platform/os/Lock.h"\n#include "B.h"\n')
        self.write("window/model/Menu.h", '#include "low/A.h"\n')
        self.write("high/C.cpp", '#include "low/A.h"\n#include "window/model/Menu.h"\n#include "platform/ui/W.h"\n')
        self.write("platform/ui/W.cpp", '#include <QWidget>\n#include "platform/os/Lock.h"\n')
        self.write("platform/ui/CMakeLists.txt", "find_package(Qt6 REQUIRED)\ntarget_link_libraries(ui PRIVATE Qt6::Widgets)\n")
        self.write("high/CMakeLists.txt", "target_link_libraries(high PUBLIC low platform_ui)\n")
        # Test folders may reach any layer; build folders are not read.
        self.write("tests/high/T.cpp", '#include "high/C.h"\n#include "platform/ui/W.h"\n')
        self.write("tests/platform/ui/U.cpp", "#include <QApplication>\n")
        self.write("build/CMakeCache.txt", "")
        self.write("build/high/Gen.cpp", '#include "window/Anything.h"\n')
        self.assertEqual(self.run_check(), (0, []))

    def test_each_offence_is_reported_with_its_file_and_line(self):
        self.write("low/A.h", '#pragma once\n#include "high/C.h"\n')
        self.write("low/B.cpp", '#include "window/model/Menu.h"\n')
        self.write("window/model/Menu.h", '#include "window/Frame.h"\n')
        self.write("window/Frame.h", "")
        self.write("high/C.cpp", "\n\n#include <QWidget>\n#  include <epoxy/gl.h>\n")
        self.write("tests/high/T.cpp", "#include <cairo.h>\n")
        self.write("unlisted/D.cpp", '#include "low/A.h"\n')
        self.write("high/CMakeLists.txt",
                   "find_package(Qt6 REQUIRED)\ntarget_link_libraries(high\n  PUBLIC low\n  PRIVATE Qt6::Widgets)\n")
        self.write("tests/CMakeLists.txt", "pkg_check_modules(CAIRO REQUIRED cairo)\n")
        status, lines = self.run_check()
        self.assertEqual(status, 1)
        self.assertEqual(sorted(lines), sorted([
            'low/A.h:2: #include "high/C.h": low -> high is not an allowed edge',
            'low/B.cpp:1: #include "window/model/Menu.h": low -> window/model is not an allowed edge',
            'window/model/Menu.h:1: #include "window/Frame.h": window/model -> window is not an allowed edge',
            "high/C.cpp:3: #include <QWidget>: a backing library's header outside platform/",
            "high/C.cpp:4: #include <epoxy/gl.h>: a backing library's header outside platform/",
            "tests/high/T.cpp:1: #include <cairo.h>: a backing library's header outside platform/",
            'unlisted/D.cpp:1: #include "low/A.h": unlisted -> low is not an allowed edge',
            "high/CMakeLists.txt:1: find_package(Qt6): backing libraries are found in platform/ only",
            "high/CMakeLists.txt:2: target_link_libraries Qt6::Widgets: backing libraries are linked by platform/ only",
            "tests/CMakeLists.txt:1: pkg_check_modules: backing libraries are found in platform/ only",
        ]))

    def test_link_lines_keep_to_the_rows_and_cover_the_includes(self):
        self.write("platform/os/CMakeLists.txt", "mobrix_library(platform_os)\n")
        self.write("platform/ui/CMakeLists.txt", "mobrix_library(platform_ui)\n"
                   "target_link_libraries(platform_ui PUBLIC platform_os PRIVATE Qt6::Widgets)\n")
        # Links written out through a loop are read as written out; a PUBLIC link carries on.
        self.write("low/CMakeLists.txt", "mobrix_library(low)\nforeach(_lib platform_os)\n  if(TARGET ${_lib})\n"
                   "    target_link_libraries(low PUBLIC ${_lib})\n  endif()\nendforeach()\n")
        self.write("window/model/CMakeLists.txt", "mobrix_library(menu_model)\ntarget_link_libraries(menu_model low)\n")
        self.write("low/A.h", '#include "platform/os/Lock.h"\n')
        self.write("window/model/Menu.h", '#include "low/A.h"\n')
        self.assertEqual(self.run_check(), (0, []))

        # high includes low, which only a PRIVATE link of what high links reaches (not enough), and
        # window/model, which nothing it links reaches; and it links unlisted, which its row does not allow.
        self.write("high/CMakeLists.txt", "mobrix_library(high)\n"
                   "target_link_libraries(high PRIVATE platform_ui\n  unlisted)\n")
        self.write("unlisted/CMakeLists.txt", "add_library(unlisted STATIC)\ntarget_link_libraries(unlisted PRIVATE low)\n")
        self.write("high/C.cpp", '#include "low/A.h"\n#include "window/model/Menu.h"\n#include "window/model/Menu.h"\n')
        self.write("tests/high/T.cpp", '#include "unlisted/U.h"\n')
        status, lines = self.run_check()
        self.assertEqual(status, 1)
        self.assertEqual(sorted(lines), sorted([
            "high/CMakeLists.txt:2: target_link_libraries high unlisted: high -> unlisted is not an allowed edge",
            # A folder without a row links nothing, as it includes nothing.
            "unlisted/CMakeLists.txt:2: target_link_libraries unlisted low: unlisted -> low is not an allowed edge",
            'high/C.cpp:1: #include "low/A.h": high includes low but high does not link low',
            'high/C.cpp:2: #include "window/model/Menu.h": high includes window/model but high does not link '
            "menu_model",
        ]))

    def test_a_malformed_table_is_an_error_of_its_own(self):
        self.write("tests/layering/allowed-edges.txt", "low platform/os\n")
        status, _ = self.run_check()
        self.assertEqual(status, 2)


if __name__ == "__main__":
    unittest.main()
