#include "platform/gpu/ShaderCompiler.h"

#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <glslang/SPIRV/SpvTools.h>
#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/OrderedAccess.h"
#include "platform/gpu/ShaderTranslator.h"

namespace Platform::Gpu {

namespace {

void initializeCompiler() {
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

bool stageOfProfile(const std::string& profile, EShLanguage* language, ShaderStage* stage) {
    static const char* const models[] = {"_5_0", "_4_0", "_4_1"};
    for (const char* model : models) {
        if (profile == std::string("ps") + model) {
            *language = EShLangFragment;
            *stage = ShaderStage::Pixel;
            return true;
        }
        if (profile == std::string("vs") + model) {
            *language = EShLangVertex;
            *stage = ShaderStage::Vertex;
            return true;
        }
        if (profile == std::string("cs") + model) {
            *language = EShLangCompute;
            *stage = ShaderStage::Compute;
            return true;
        }
    }
    return false;
}

class FileIncluder : public glslang::TShader::Includer {
public:
    FileIncluder(const std::string& sourceName, const std::vector<std::string>& folders,
                 std::vector<std::string>* included)
        : sourceName_(sourceName), folders_(folders), included_(included) {}

    IncludeResult* includeLocal(const char* header, const char* includer, std::size_t depth) override {
        return find(header, includer, depth);
    }
    IncludeResult* includeSystem(const char* header, const char* includer, std::size_t depth) override {
        return find(header, includer, depth);
    }
    void releaseInclude(IncludeResult* result) override {
        if (result) {
            delete static_cast<std::string*>(result->userData);
            delete result;
        }
    }

private:
    // A header that includes itself (or a ring of them) without "#pragma once" would otherwise be read
    // without end until memory runs out, and one that includes itself twice doubles at every level: the
    // nesting and the number of files one compile reads are bounded, and the compile fails past them.
    static constexpr std::size_t kMaxDepth = 32;
    static constexpr std::size_t kMaxFiles = 1024;

    IncludeResult* refuse(const char* text) {
        auto* message = new std::string(text);
        return new IncludeResult(std::string(), message->data(), message->size(), message);
    }

    IncludeResult* find(const char* header, const char* includer, std::size_t depth) {
        namespace fs = std::filesystem;
        if (depth > kMaxDepth) return refuse("#include nested too deeply");
        if (files_ >= kMaxFiles) return refuse("too many #include files");
        std::vector<fs::path> candidates;
        const std::string from = (depth <= 1 || !includer || !*includer) ? sourceName_ : std::string(includer);
        std::string name = header;
        for (char& c : name) {
            if (c == '\\') c = '/';
        }
        std::string base = from;
        for (char& c : base) {
            if (c == '\\') c = '/';
        }
        candidates.push_back(fs::path(base).parent_path() / name);
        for (const std::string& folder : folders_) candidates.push_back(fs::path(folder) / name);
        candidates.push_back(fs::path(name));
        for (const fs::path& path : candidates) {
            std::error_code ec;
            if (!fs::is_regular_file(path, ec)) continue;
            std::ifstream in(path, std::ios::binary);
            if (!in) continue;
            std::ostringstream text;
            text << in.rdbuf();
            const std::string resolved = path.lexically_normal().string();
            // The HLSL reader does not know "#pragma once" (it warns, which fails a strict compile): the
            // includer honours it, giving a header marked so its text only the first time.
            std::string source = text.str();
            const bool once = takePragmaOnce(source);
            if (once && !onceFiles_.insert(resolved).second) source.clear();
            auto* content = new std::string(std::move(source));
            ++files_;
            if (included_) included_->push_back(resolved);
            names_.push_back(std::make_unique<std::string>(resolved));
            return new IncludeResult(*names_.back(), content->data(), content->size(), content);
        }
        return nullptr;
    }

    // Blanks every "#pragma once" line (the line count stays, so messages keep their line numbers);
    // whether there was one.
    static bool takePragmaOnce(std::string& text) {
        bool found = false;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::size_t i = at;
            auto skipBlanks = [&] {
                while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
            };
            skipBlanks();
            bool match = false;
            if (i < end && text[i] == '#') {
                ++i;
                skipBlanks();
                if (text.compare(i, 6, "pragma") == 0) {
                    i += 6;
                    const std::size_t wordStart = i;
                    skipBlanks();
                    if (i > wordStart && text.compare(i, 4, "once") == 0) {
                        i += 4;
                        skipBlanks();
                        match = i == end;
                    }
                }
            }
            if (match) {
                for (std::size_t k = at; k < end; ++k) {
                    if (text[k] != '\r') text[k] = ' ';
                }
                found = true;
            }
            at = end + 1;
        }
        return found;
    }

    std::string sourceName_;
    std::vector<std::string> folders_;
    std::vector<std::string>* included_;
    std::vector<std::unique_ptr<std::string>> names_;
    std::set<std::string> onceFiles_;
    std::size_t files_ = 0;
};

// Whether the compiler's text holds a warning; it starts every warning line with "WARNING:".
bool hasWarning(std::string_view log) {
    for (std::size_t at = 0; at < log.size();) {
        if (log.substr(at).starts_with("WARNING:")) return true;
        const std::size_t end = log.find('\n', at);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return false;
}

// The front end reads HLSL for Vulkan and maps the inputs, outputs and resources itself.
void configureShader(glslang::TShader& shader, EShLanguage language, const char* entry) {
    shader.setEntryPoint(entry);
    shader.setSourceEntryPoint(entry);
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setHlslIoMapping(true);
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    shader.setDxPositionW(true);
    // Register classes keep their numbers inside disjoint binding ranges (see ShaderTranslator).
    shader.setShiftBinding(glslang::EResTexture, 0);
    shader.setShiftBinding(glslang::EResSampler, 128);
    shader.setShiftBinding(glslang::EResUbo, 256);
    shader.setShiftBinding(glslang::EResUav, 384);
    shader.setShiftBinding(glslang::EResImage, 384);
    shader.setShiftBinding(glslang::EResSsbo, 384);
}

// HLSL's remainder, of integers and of floats alike, takes the sign of the dividend (-7 % 3 is -1, as in
// C), but the front end writes it as the module's floored modulo, which takes the sign of the divisor
// (-7 % 3 would be 2). Every such instruction becomes the truncated remainder before the optimiser sees
// the code, so that what it folds and what the device runs keep the source's meaning.
void useTruncatedRemainders(std::vector<std::uint32_t>* code) {
    constexpr std::uint32_t kOpSRem = 138, kOpSMod = 139, kOpFRem = 140, kOpFMod = 141;
    for (std::size_t at = 5; at < code->size();) {
        std::uint32_t& word = (*code)[at];
        const std::uint32_t count = word >> 16;
        const std::uint32_t opcode = word & 0xffffu;
        if (opcode == kOpSMod) word = (count << 16) | kOpSRem;
        if (opcode == kOpFMod) word = (count << 16) | kOpFRem;
        if (count == 0) break;
        at += count;
    }
}

// The linked code as a module, optimised or not; the optimiser's messages are appended to messages.
std::vector<std::uint32_t> toSpirv(const glslang::TIntermediate& intermediate, bool optimize, std::string& messages) {
    std::vector<std::uint32_t> code;
    glslang::SpvOptions options;
    options.disableOptimizer = true;
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(intermediate, code, &logger, &options);
    useTruncatedRemainders(&code);
    if (optimize && !code.empty()) {
        // The optimisation the front end runs itself when asked to (it legalises the HLSL code too).
        options.disableOptimizer = false;
        glslang::SpirvToolsTransform(intermediate, code, &logger, &options);
        messages += logger.getAllMessages();
    }
    return code;
}

// A thread group the profile cannot run is refused here, as the shader model's compiler refuses it, rather
// than compiling to code that no device would load: from 1 to 1024 threads in x and y, 64 in z and 1024 in
// all for model 5; 768, 768, 1 and 768 for model 4.
std::string threadGroupSizeError(const glslang::TIntermediate& intermediate, const std::string& profile) {
    const bool model5 = profile.ends_with("_5_0");
    const std::uint64_t most[3] = {model5 ? 1024u : 768u, model5 ? 1024u : 768u, model5 ? 64u : 1u};
    const std::uint64_t mostInAll = model5 ? 1024 : 768;
    const std::uint64_t size[3] = {intermediate.getLocalSize(0), intermediate.getLocalSize(1),
                                   intermediate.getLocalSize(2)};
    const bool fits = size[0] >= 1 && size[1] >= 1 && size[2] >= 1 && size[0] <= most[0] && size[1] <= most[1] &&
                      size[2] <= most[2] && size[0] * size[1] * size[2] <= mostInAll;
    if (fits) return {};
    std::ostringstream text;
    text << "numthreads(" << size[0] << ", " << size[1] << ", " << size[2] << ") is beyond " << profile
         << ": from 1 to " << most[0] << ", " << most[1] << " and " << most[2] << " threads in x, y and z, "
         << mostInAll << " in all";
    return text.str();
}

// The compiler and the stages after it (the translation of the code and the driver's own compiler) walk
// expressions and blocks recursively, so that source nested deeply enough (thousands of brackets, or one
// statement of tens of thousands of operators, from a script or a generator) would overflow the stack and
// end the program. Source past these bounds, after includes and macros, is refused as a compile error;
// the bounds are far above what a shader is written with.
constexpr std::size_t kMaxNesting = 256;
constexpr std::size_t kMaxStatementTokens = 8192;

std::string nestingError(std::string_view text) {
    std::size_t deepest = 0, tokens = 0, longest = 0;
    // One entry per open bracket: whether it is the brace of an initializer list, whose elements are read
    // one after the other and so count as statements of their own.
    std::vector<bool> open;
    char previous = ';';  // the last punctuation character, or 'a' after a word
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '#' && lineStart) {  // a directive the preprocessor passed on (#line, #pragma ...)
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        lineStart = false;
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) {
                if (text[i] == '\\') ++i;
            }
            ++i;
            ++tokens;
            previous = 'a';
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.') {
            while (i < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' || text[i] == '.')) {
                ++i;
            }
            ++tokens;
            previous = 'a';
        } else {
            ++i;
            const bool inInitializer = !open.empty() && open.back();
            if (c == '(' || c == '[' || c == '{') {
                open.push_back(c == '{' &&
                               (previous == '=' || ((previous == ',' || previous == '{') && inInitializer)));
                deepest = std::max(deepest, open.size());
            } else if ((c == ')' || c == ']' || c == '}') && !open.empty()) {
                open.pop_back();
            }
            if (c == ';' || c == '{' || c == '}' || (c == ',' && inInitializer)) {
                tokens = 0;
            } else {
                ++tokens;
            }
            previous = c;
        }
        longest = std::max(longest, tokens);
    }
    std::ostringstream message;
    if (deepest > kMaxNesting) {
        message << "brackets and blocks are nested " << deepest << " deep, more than the " << kMaxNesting
                << " a shader may use";
    } else if (longest > kMaxStatementTokens) {
        message << "a statement of " << longest << " tokens is longer than the " << kMaxStatementTokens
                << " a shader may use";
    }
    return message.str();
}

// Runs the compile on a thread of its own with a stack large enough for any source within the bounds
// above, whatever the stack of the calling thread.
HResult onCompileThread(const std::function<HResult()>& compile) {
    constexpr std::size_t kStackSize = 64u << 20;
    struct Job {
        const std::function<HResult()>* compile;
        HResult hr = Platform::Os::E_OUTOFMEMORY;
    } job{&compile};
    auto run = [](void* arg) -> void* {
        Job& j = *static_cast<Job*>(arg);
        try {
            j.hr = (*j.compile)();
        } catch (...) {
            j.hr = Platform::Os::E_OUTOFMEMORY;
        }
        return nullptr;
    };
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return compile();
    pthread_t thread;
    const bool started =
        pthread_attr_setstacksize(&attr, kStackSize) == 0 && pthread_create(&thread, &attr, run, &job) == 0;
    pthread_attr_destroy(&attr);
    if (!started) return compile();
    pthread_join(thread, nullptr);
    return job.hr;
}

HResult compileOnThisThread(const CompileRequest& request, CompileResult* result) {
    result->code.clear();
    result->messages.clear();
    result->includedFiles.clear();
    EShLanguage language = EShLangFragment;
    ShaderStage stage = ShaderStage::Pixel;
    if (!request.profile || !stageOfProfile(request.profile, &language, &stage)) {
        result->messages = std::string("unsupported shader profile: ") + (request.profile ? request.profile : "");
        return Platform::Os::E_INVALIDARG;
    }
    if (!request.source) {
        result->messages = "no source text";
        return Platform::Os::E_INVALIDARG;
    }
    // An empty entry point names no function: it fails as a missing one does, rather than standing for
    // "main" (a null entry point does).
    if (request.entryPoint && !*request.entryPoint) {
        result->messages =
            std::string(request.sourceName ? request.sourceName : "") + ": error: entry point '' not found\n";
        return E_COMPILE;
    }
    initializeCompiler();

    glslang::TShader shader(language);
    const char* strings[] = {request.source};
    const int lengths[] = {static_cast<int>(request.length)};
    const char* names[] = {request.sourceName ? request.sourceName : ""};
    shader.setStringsWithLengthsAndNames(strings, lengths, names, 1);
    // The front end has no rasterizer-ordered types: they are read as coherent read-write ones, which the
    // translator orders where the device can.
    shader.setPreamble(Detail::orderedTypesPreamble());
    const char* entry = request.entryPoint ? request.entryPoint : "main";
    configureShader(shader, language, entry);

    const auto messages = static_cast<EShMessages>(EShMsgReadHlsl | EShMsgSpvRules | EShMsgVulkanRules |
                                                   EShMsgHlslOffsets | EShMsgHlslLegalization);
    FileIncluder includer(names[0], request.includeFolders, &result->includedFiles);
    // Strictness is the front end's forward-compatible mode, which refuses the features it deprecates.
    const bool strict = (request.flags & kCompileStrict) != 0;
    {
        // The nesting is measured on the text the compiler reads: includes read and macros expanded.
        glslang::TShader preprocessed(language);
        preprocessed.setStringsWithLengthsAndNames(strings, lengths, names, 1);
        preprocessed.setPreamble(Detail::orderedTypesPreamble());
        configureShader(preprocessed, language, entry);
        FileIncluder preIncluder(names[0], request.includeFolders, nullptr);
        std::string text;
        if (preprocessed.preprocess(GetDefaultResources(), 100, ENoProfile, false, strict, messages, &text,
                                    preIncluder)) {
            if (std::string nesting = nestingError(text); !nesting.empty()) {
                result->messages = std::string(names[0]) + ": error: " + nesting + "\n";
                return E_COMPILE;
            }
        }
    }
    const bool parsed = shader.parse(GetDefaultResources(), 100, strict, messages, includer);
    std::string log = shader.getInfoLog();
    if (!parsed) {
        result->messages = log;
        return E_COMPILE;
    }
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO()) {
        result->messages = log + program.getInfoLog();
        if (result->messages.find("Entry point not found") != std::string::npos) {
            result->messages += std::string(names[0]) + ": error: entry point '" + entry + "' not found\n";
        }
        return E_COMPILE;
    }
    if ((request.flags & kCompileWarningsAreErrors) != 0) {
        const std::string all = log + program.getInfoLog();
        if (hasWarning(all)) {
            result->messages = all + names[0] + ": error: warnings are treated as errors\n";
            return E_COMPILE;
        }
    }
    glslang::TIntermediate* intermediate = program.getIntermediate(language);
    if (!intermediate) {
        result->messages = log + "no code was produced";
        return E_COMPILE;
    }
    if (intermediate->getNumEntryPoints() == 0) {
        result->messages = log + program.getInfoLog() + names[0] + ": error: entry point '" + entry + "' not found\n";
        return E_COMPILE;
    }
    if (language == EShLangCompute) {
        if (std::string limits = threadGroupSizeError(*intermediate, request.profile); !limits.empty()) {
            result->messages = log + names[0] + ": error: " + limits + "\n";
            return E_COMPILE;
        }
    }

    // The signature as declared comes from unoptimised code; the optimiser drops inputs that are not read.
    std::string spvMessages;
    const std::vector<std::uint32_t> plain = toSpirv(*intermediate, false, spvMessages);
    const std::vector<std::uint32_t> optimized = toSpirv(*intermediate, true, spvMessages);
    if (optimized.empty()) {
        result->messages = log + spvMessages;
        return E_COMPILE;
    }
    ShaderStage moduleStage = stage;
    std::vector<SignatureParameter> inputs, outputs;
    std::string error;
    if (Platform::Os::failed(
            Detail::readModuleSignature(plain.data(), plain.size(), &moduleStage, &inputs, &outputs, &error))) {
        result->messages = log + error;
        return E_COMPILE;
    }
    result->code = Detail::encodeShaderCode(stage, inputs, outputs, optimized);
    result->messages = log;
    return Platform::Os::S_OK;
}

}  // namespace

HResult compileShader(const CompileRequest& request, CompileResult* result) {
    return onCompileThread([&] { return compileOnThisThread(request, result); });
}

}  // namespace Platform::Gpu
