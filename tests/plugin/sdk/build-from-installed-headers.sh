#!/usr/bin/env bash
# A plug-in builds from the installed plug-in headers alone: the headers of the build's install rule go to
# a prefix of their own, a C and a C++ plug-in and a C script module are built against that folder only
# with hidden visibility, and the libraries export exactly the entry points the host looks up. The short
# record names come only on request.
#   build-from-installed-headers.sh <build folder> <C compiler> <C++ compiler>
set -euo pipefail
build=$1
cc=$2
cxx=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" --component sdk > /dev/null
include="$work/prefix/include/mobrix2"
for header in PluginSdk.h InputPluginSdk.h OutputPluginSdk.h FilterPluginSdk.h ScriptModuleSdk.h; do
  [ -f "$include/$header" ] || { echo "not installed: $header" >&2; exit 1; }
done

cat > "$work/plugin.c" <<'SOURCE'
#include "FilterPluginSdk.h"
#include "InputPluginSdk.h"
#include "OutputPluginSdk.h"
#include "PluginSdk.h"

static COMMON_PLUGIN_TABLE table = {u"Authors' plug-in", u"built from the installed headers"};
static MOBRIX_BITMAPINFOHEADER header;
static void add(EDIT_SECTION* edit) { edit->create_object(u"図形", 0, 0, 10); }
void helper_not_exported(void) { header.biSize = sizeof header; }
uint32_t RequiredVersion(void) { return MOBRIX_HOST_VERSION; }
COMMON_PLUGIN_TABLE* GetCommonPluginTable(void) { return &table; }
void RegisterPlugin(HOST_APP_TABLE* host) { host->register_edit_menu(u"Authors: add", add); }
SOURCE
"$cc" -std=c11 -Wall -Wextra -Werror -fPIC -shared -fvisibility=hidden -I"$include" "$work/plugin.c" \
  -o "$work/authors.mbx2"

cat > "$work/plugin.cpp" <<'SOURCE'
#include "FilterPluginSdk.h"
#include "InputPluginSdk.h"
#include "OutputPluginSdk.h"
#include "PluginSdk.h"

static INPUT_PLUGIN_TABLE table{};
INPUT_PLUGIN_TABLE* GetInputPluginTable() { return &table; }
bool InitializePlugin(uint32_t version) { return version >= 2003800u; }
SOURCE
"$cxx" -std=c++20 -Wall -Wextra -Werror -fPIC -shared -fvisibility=hidden -I"$include" "$work/plugin.cpp" \
  -o "$work/authors.mbi2"

# A script module: its function table, the callbacks it reads its arguments with and pushes its results
# through, and one of the initialisation exports.
cat > "$work/module.c" <<'SOURCE'
#include "ScriptModuleSdk.h"

static void add(SCRIPT_MODULE_PARAM* param) {
    param->push_result_double(param->get_param_double(0) + param->get_param_double(1));
}
static void fail(SCRIPT_MODULE_PARAM* param) { param->set_error("refused"); }
static SCRIPT_MODULE_FUNCTION functions[] = {{u"add", add}, {u"fail", fail}, {NULL, NULL}};
static SCRIPT_MODULE_TABLE table = {u"Authors' module", functions};
SCRIPT_MODULE_TABLE* GetScriptModuleTable(void) { return &table; }
uint32_t RequiredVersion(void) { return MOBRIX_HOST_VERSION; }
SOURCE
"$cc" -std=c11 -Wall -Wextra -Werror -fPIC -shared -fvisibility=hidden -I"$include" "$work/module.c" \
  -o "$work/authors.mod2"

exports() { nm -D --defined-only "$1" | awk '$2 == "T" { print $3 }' | sort | tr '\n' ' '; }
c_exports=$(exports "$work/authors.mbx2")
cxx_exports=$(exports "$work/authors.mbi2")
module_exports=$(exports "$work/authors.mod2")
[ "$c_exports" = "GetCommonPluginTable RegisterPlugin RequiredVersion " ] \
  || { echo "C plug-in exports: $c_exports" >&2; exit 1; }
[ "$cxx_exports" = "GetInputPluginTable InitializePlugin " ] \
  || { echo "C++ plug-in exports: $cxx_exports" >&2; exit 1; }
[ "$module_exports" = "GetScriptModuleTable RequiredVersion " ] \
  || { echo "script module exports: $module_exports" >&2; exit 1; }

# The short names clash with other headers' records: only on request.
printf '#include "InputPluginSdk.h"\nBITMAPINFOHEADER h;\nWAVEFORMATEX w;\n' > "$work/short.c"
"$cc" -std=c11 -Werror -c -DMOBRIX_SDK_SHORT_NAMES -I"$include" "$work/short.c" -o "$work/short.o"
if "$cc" -std=c11 -c -I"$include" "$work/short.c" -o "$work/short.o" 2> /dev/null; then
  echo "the short names came without the request" >&2
  exit 1
fi
echo "build-from-installed-headers: ok"
