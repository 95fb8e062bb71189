// Compiles one HLSL file to the GPU layer's shader code at build time and writes it as a comma-separated
// list of 32-bit words that a C++ array initialiser can include, plus a make-style dependency file.
//
//   mobrix_shader_compiler --profile ps_5_0 [--entry main] [-I folder]... --output x.inc [--depfile x.d] x.hlsl

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gpu/ShaderCompiler.h"

namespace {

// Returns 2 for a bad command line, which keeps it apart from the 1 that main returns for read,
// compile and write failures.
int usage() {
    std::cerr << "usage: mobrix_shader_compiler --profile <profile> [--entry <name>] [-I <folder>]... "
                 "--output <file.inc> [--depfile <file.d>] <source.hlsl>\n";
    return 2;
}

std::string escapeDepPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string profile, entry = "main", output, depfile, source;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps i past the value so that the loop does not read it as an option. It fails when the
        // option is the last argument.
        auto next = [&](std::string* value) {
            if (i + 1 >= argc) return false;
            *value = argv[++i];
            return true;
        };
        std::string value;
        if (arg == "--profile") {
            if (!next(&profile)) return usage();
        } else if (arg == "--entry") {
            if (!next(&entry)) return usage();
        } else if (arg == "--output") {
            if (!next(&output)) return usage();
        } else if (arg == "--depfile") {
            if (!next(&depfile)) return usage();
        } else if (arg == "-I") {
            if (!next(&value)) return usage();
            folders.push_back(value);
        } else if (arg.rfind("-I", 0) == 0) {
            folders.push_back(arg.substr(2));
        } else if (!arg.empty() && arg[0] != '-') {
            // With several source names the last one wins.
            source = arg;
        } else {
            return usage();
        }
    }
    if (profile.empty() || output.empty() || source.empty()) return usage();

    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << source << ": cannot be read\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string hlsl = text.str();

    Platform::Gpu::CompileRequest request;
    // The request holds raw pointers into hlsl, source, entry and profile, so these strings must
    // stay alive and unmodified until compileShader returns.
    request.source = hlsl.data();
    request.length = hlsl.size();
    request.sourceName = source.c_str();
    request.entryPoint = entry.c_str();
    request.profile = profile.c_str();
    request.includeFolders = folders;
    request.flags = Platform::Gpu::kCompileStrictFlags;
    Platform::Gpu::CompileResult result;
    const Platform::Gpu::HResult hr = Platform::Gpu::compileShader(request, &result);
    // Printed before the result is tested, so messages from a successful compile are shown too.
    if (!result.messages.empty()) std::cerr << result.messages;
    if (Platform::Gpu::failed(hr)) {
        std::cerr << source << ": compilation failed\n";
        return 1;
    }

    // Opened only after compilation succeeds, so a failed compile leaves an earlier output file as
    // it was.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    for (std::size_t i = 0; i < result.code.size(); ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "0x%08x,", result.code[i]);
        // Breaks the line after every eighth word, at i = 7, 15 and so on. The comma after the
        // last word is allowed in a C++ initialiser list.
        out << word << ((i % 8 == 7) ? "\n" : "");
    }
    out << "\n";
    // A stream keeps its error state, so this one test covers a failed open as well as the writes
    // that have reported an error by now.
    if (!out) {
        std::cerr << output << ": cannot be written\n";
        return 1;
    }
    if (!depfile.empty()) {
        std::ofstream dep(depfile, std::ios::binary | std::ios::trunc);
        dep << escapeDepPath(output) << ": " << escapeDepPath(source);
        // Each included file goes on its own line, joined to the rule by a backslash, so make
        // rebuilds the output when an include changes.
        for (const std::string& file : result.includedFiles) dep << " \\\n  " << escapeDepPath(file);
        dep << "\n";
    }
    return 0;
}
