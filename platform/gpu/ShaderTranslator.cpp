/*
 * Translates SPIR-V into GLSL 450 through SPIRV-Cross and records where each resource is to be
 * bound. translateShader runs the steps of one Translation in a fixed order: the module is read
 * and possibly rewritten, the back end is created over it, stage variables and resources get their
 * GL numbers as decorations, and the text is generated last from those decorations. The steps fill
 * one ShaderInterface, handed out only when all have succeeded. BlockLayout serves the constant
 * buffers, laying each block out in HLSL packing and in std140 and listing the copies between
 * them.
 */
#include "platform/gpu/ShaderTranslator.h"

#include <epoxy/gl.h>
#include <spirv_cross/spirv_cross_c.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/gpu/OrderedAccess.h"
#include "platform/gpu/ShaderModuleFacts.h"
#include "platform/gpu/SignedDivision.h"

namespace Platform::Gpu::Detail {

namespace {

// Binding numbers the front end gives each register class (see ShaderCompiler and Shaders.cmake).
constexpr std::uint32_t kSamplerShift = 128;
constexpr std::uint32_t kConstantShift = 256;
constexpr std::uint32_t kUavShift = 384;
// Each class spans 128 numbers, with textures starting at 0: binding 130 is s2, 259 is b3 and 386
// is u2.
constexpr std::uint32_t kShiftEnd = 512;

struct ImageFormatName {
    SpvImageFormat spirv;
    std::uint32_t gl;
    const char* glsl;
};

// Searched in both directions: from the format a module declares to the GL one, and from the GL
// format a variant asks for to its GLSL qualifier. A format has to be listed here for either
// search to find it.
constexpr ImageFormatName kImageFormats[] = {
    {SpvImageFormatRgba32f, GL_RGBA32F, "rgba32f"},
    {SpvImageFormatRgba16f, GL_RGBA16F, "rgba16f"},
    {SpvImageFormatR32f, GL_R32F, "r32f"},
    {SpvImageFormatRg32f, GL_RG32F, "rg32f"},
    {SpvImageFormatRgba8, GL_RGBA8, "rgba8"},
    {SpvImageFormatRgba16, GL_RGBA16, "rgba16"},
    {SpvImageFormatRgba16Snorm, GL_RGBA16_SNORM, "rgba16_snorm"},
    {SpvImageFormatR32ui, GL_R32UI, "r32ui"},
    {SpvImageFormatR32i, GL_R32I, "r32i"},
    {SpvImageFormatRgba32ui, GL_RGBA32UI, "rgba32ui"},
    {SpvImageFormatRgba32i, GL_RGBA32I, "rgba32i"},
    {SpvImageFormatRg16f, GL_RG16F, "rg16f"},
    {SpvImageFormatR16f, GL_R16F, "r16f"},
    {SpvImageFormatR8, GL_R8, "r8"},
};

const char* glslImageFormat(std::uint32_t gl) {
    for (const ImageFormatName& f : kImageFormats) {
        if (f.gl == gl) return f.glsl;
    }
    return nullptr;
}

// 0 stands for a format the table does not hold; ImageBinding::declaredFormat then differs from
// any format a variant can ask for.
std::uint32_t glImageFormat(SpvImageFormat spirv) {
    for (const ImageFormatName& f : kImageFormats) {
        if (f.spirv == spirv) return f.gl;
    }
    return 0;
}

// The constants of a cbuffer as the HLSL compiler packs them (a member never straddles a 16-byte register;
// arrays, structures and matrices start a register; each array element takes whole registers except the
// last; the member after a structure starts a register), laid out again as std140 in the GL code, with the
// copies that carry one layout into the other. The front end's own offsets are not used: they follow only
// part of these rules.
class BlockLayout {
public:
    explicit BlockLayout(spvc_compiler compiler) : compiler_(compiler) {}

    // Lays out the whole block from offset 0, rewriting its member offsets on the way, then joins
    // copies that continue each other in both layouts. Example: float a; float3 b gives the ranges
    // {0, 0, 4} and {4, 16, 12}, because HLSL puts b at 4 and std140 at 16; hlslSize is 16 and
    // glSize 32.
    void layout(spvc_type_id blockType, ConstantBufferBinding* binding) {
        const Sizes sizes = layoutStruct(blockType, 0, 0, true);
        binding->hlslSize = sizes.hlsl;
        binding->glSize = sizes.gl;
        std::vector<CopyRange> merged;
        for (const CopyRange& r : ranges_) {
            // Only the previous range is compared, which is enough because ranges are emitted in
            // member order. Two float4 members, {0, 0, 16} and {16, 16, 16}, become {0, 0, 32}.
            if (!merged.empty() && merged.back().source + merged.back().size == r.source &&
                merged.back().target + merged.back().size == r.target) {
                merged.back().size += r.size;
            } else {
                merged.push_back(r);
            }
        }
        // Direct means the source bytes can serve unchanged. A padding gap keeps ranges apart even
        // when it lies at the same place in both layouts, so such a block is not direct.
        binding->direct = merged.empty() || (merged.size() == 1 && merged[0].source == 0 && merged[0].target == 0);
        binding->ranges = std::move(merged);
    }

    // Meaningful only after layout(), which runs to the end even when it meets an unsupported
    // type; the caller has to ask before using the result.
    bool supported() const { return supported_; }

private:
    // What the layout needs to know of a type. Dimensions are flattened: float m[2][3] has
    // elements = 6 and float as its elementType.
    struct Shape {
        spvc_basetype base = SPVC_BASETYPE_UNKNOWN;
        std::uint32_t vecsize = 1, columns = 1;
        std::uint32_t elements = 1;  // product of array dimensions
        bool array = false;
        spvc_type_id elementType = 0;
    };

    struct Sizes {
        std::uint32_t hlsl = 0;  // bytes used in the HLSL packing
        std::uint32_t gl = 0;    // std140 size
        std::uint32_t glAlign = 4;
    };

    // Rounds v up to a multiple of a, which must not be 0: roundUp(20, 16) is 35 / 16 * 16 = 32.
    static std::uint32_t roundUp(std::uint32_t v, std::uint32_t a) { return (v + a - 1) / a * a; }

    Shape shapeOf(spvc_type_id id) {
        Shape s;
        spvc_type t = spvc_compiler_get_type_handle(compiler_, id);
        s.base = spvc_type_get_basetype(t);
        s.vecsize = spvc_type_get_vector_size(t);
        s.columns = spvc_type_get_columns(t);
        const unsigned dims = spvc_type_get_num_array_dimensions(t);
        for (unsigned d = 0; d < dims; ++d) {
            s.array = true;
            std::uint32_t n = spvc_type_get_array_dimension(t, d);
            // When the dimension is not a literal, the number read above is the id of a constant
            // and not a length, so it must not enter the product.
            if (!spvc_type_array_dimension_is_literal(t, d)) n = 1;
            // A dimension of 0 counts as 1. This keeps elements at 1 or more, so that elements - 1
            // in layoutStruct cannot wrap around.
            s.elements *= std::max<std::uint32_t>(n, 1);
        }
        s.elementType = spvc_type_get_base_type_id(t);
        return s;
    }

    // One element (not an array): sizes, and its copies when emitting.
    Sizes element(spvc_type_id type, const Shape& s, bool rowMajor, std::uint32_t hlsl, std::uint32_t gl, bool emit) {
        // Structures recurse; everything below deals with scalars, vectors and matrices.
        if (s.base == SPVC_BASETYPE_STRUCT) return layoutStruct(type, hlsl, gl, emit);
        // The sizes below take every component as 4 bytes, so a type of another width, such as
        // double, can only be flagged. The flag is never cleared again.
        if (s.base != SPVC_BASETYPE_FP32 && s.base != SPVC_BASETYPE_INT32 && s.base != SPVC_BASETYPE_UINT32 &&
            s.base != SPVC_BASETYPE_BOOLEAN) {
            supported_ = false;
        }
        Sizes sizes;
        if (s.columns > 1) {
            // A matrix is stored as vectors of one register each: its rows when row-major,
            // otherwise its columns. With 4 columns of 3 components, HLSL uses 16 * 3 + 12 = 60
            // bytes and std140 64, so a float that follows sits at 60 in one layout and at 64 in
            // the other.
            const std::uint32_t vectors = rowMajor ? s.vecsize : s.columns;
            const std::uint32_t length = rowMajor ? s.columns : s.vecsize;
            sizes.hlsl = 16 * (vectors - 1) + 4 * length;
            sizes.gl = 16 * vectors;
            sizes.glAlign = 16;
            if (emit) {
                // One copy per vector leaves the padding of short vectors out; vectors of 4
                // components touch each other and are joined again in layout().
                for (std::uint32_t v = 0; v < vectors; ++v) ranges_.push_back({hlsl + 16 * v, gl + 16 * v, 4 * length});
            }
            return sizes;
        }
        sizes.hlsl = sizes.gl = 4 * s.vecsize;
        // std140 aligns a three-component vector like a four-component one although it occupies
        // only 12 bytes, so a float may follow it at offset 12.
        sizes.glAlign = s.vecsize == 1 ? 4 : s.vecsize == 2 ? 8 : 16;
        if (emit) ranges_.push_back({hlsl, gl, 4 * s.vecsize});
        return sizes;
    }

    // Walks the members with one cursor per layout. Cursors and the returned sizes are relative to
    // the structure, and the bases are added only to the copies, so a structure type used in
    // several places gets the same member offsets each time. With emit false nothing is recorded
    // or decorated, which lets a member be measured before its place is known.
    Sizes layoutStruct(spvc_type_id structId, std::uint32_t hlslBase, std::uint32_t glBase, bool emit) {
        spvc_type t = spvc_compiler_get_type_handle(compiler_, structId);
        const unsigned n = spvc_type_get_num_member_types(t);
        std::uint32_t hlslCursor = 0, glCursor = 0;
        for (unsigned i = 0; i < n; ++i) {
            const spvc_type_id memberType = spvc_type_get_member_type(t, i);
            const Shape s = shapeOf(memberType);
            const bool rowMajor = spvc_compiler_has_member_decoration(compiler_, structId, i, SpvDecorationRowMajor);
            const spvc_type_id elementType = s.array ? s.elementType : memberType;
            // The shape of a single element, with the array stripped, so that element() and the
            // placement rules treat an array's element like a plain member.
            Shape e = s.array ? shapeOf(elementType) : s;
            e.array = false;
            e.elements = 1;
            // A dry run at offset 0: the size has to be known before the member can be placed.
            const Sizes one = element(elementType, e, rowMajor, 0, 0, false);
            const bool isStruct = e.base == SPVC_BASETYPE_STRUCT;
            std::uint32_t hlslOffset = hlslCursor;
            // Arrays, structures and matrices open a new register. Other members do so only if
            // they would cross a register's end: after a float3, a float2 would need 12 + 8 = 20
            // bytes and moves to 16, while a float fits at 12.
            if (s.array || isStruct || e.columns > 1) {
                hlslOffset = roundUp(hlslCursor, 16);
            } else if (hlslOffset % 16 + one.hlsl > 16) {
                hlslOffset = roundUp(hlslOffset, 16);
            }
            std::uint32_t glOffset = 0, hlslSize = 0, glSize = 0;
            if (s.array) {
                const std::uint32_t hlslStride = roundUp(one.hlsl, 16);
                // Taking the alignment into account and rounding to 16 gives the std140 stride: 16
                // for an array of float as well as of float3.
                const std::uint32_t glStride = roundUp(std::max(one.gl, one.glAlign), 16);
                glOffset = roundUp(glCursor, 16);
                // The last element is not padded, so the next member may share its register. For
                // float a[2]; float b the array ends at 16 + 4 = 20 and b is at 20 in HLSL,
                // whereas std140 gives the array 32 bytes and puts b at 32.
                hlslSize = hlslStride * (s.elements - 1) + one.hlsl;
                glSize = glStride * s.elements;
                if (emit) {
                    // The stride has to go with the offsets set below, since the back end reads
                    // the block's layout from both decorations.
                    spvc_compiler_set_decoration(compiler_, memberType, SpvDecorationArrayStride, glStride);
                    for (std::uint32_t k = 0; k < s.elements; ++k) {
                        element(elementType, e, rowMajor, hlslBase + hlslOffset + k * hlslStride,
                                glBase + glOffset + k * glStride, true);
                    }
                }
            } else {
                glOffset = roundUp(glCursor, one.glAlign);
                hlslSize = one.hlsl;
                glSize = one.gl;
                if (emit) element(elementType, e, rowMajor, hlslBase + hlslOffset, glBase + glOffset, true);
            }
            // Replaces the front end's offset by the std140 one, relative to this structure as
            // SPIR-V expects it.
            if (emit) spvc_compiler_set_member_decoration(compiler_, structId, i, SpvDecorationOffset, glOffset);
            hlslCursor = hlslOffset + hlslSize;
            // Holds for an array of structures too, as isStruct looks at the element. After a
            // structure with one float, the next member is at 16 and not at 4.
            if (isStruct) hlslCursor = roundUp(hlslCursor, 16);
            glCursor = glOffset + glSize;
        }
        Sizes sizes;
        // Left unrounded, so that the last structure of an array counts only the bytes it uses;
        // the enclosing layoutStruct does the rounding after it.
        sizes.hlsl = hlslCursor;
        sizes.gl = roundUp(glCursor, 16);
        sizes.glAlign = 16;
        return sizes;
    }

    spvc_compiler compiler_;
    std::vector<CopyRange> ranges_;
    bool supported_ = true;
};

// Owns the SPIRV-Cross context and keeps the text of its latest error. The callback holds the
// address of this object, so it must stay where it was constructed.
struct SpvcContext {
    spvc_context context = nullptr;
    std::string error;
    SpvcContext() {
        spvc_context_create(&context);
        spvc_context_set_error_callback(
            context, [](void* user, const char* text) { static_cast<SpvcContext*>(user)->error = text; }, this);
    }
    ~SpvcContext() {
        // Also frees everything made from the context: the parsed module, the compiler, the
        // resource lists and the generated text.
        if (context) spvc_context_destroy(context);
    }
};

// Replaces the last qualifier in the layout list of the image at this slot. With slot 2 and format
// "r32f", "layout(binding = 2, rgba8) uniform image2D mbxImage_u2;" becomes "layout(binding = 2,
// r32f) uniform image2D mbxImage_u2;". The text stays as it is when no such declaration is found.
void patchImageFormat(std::string* glsl, std::uint32_t slot, const char* format) {
    // The leading space and the semicolon make the match exact: without the semicolon, slot 1
    // would also match mbxImage_u12.
    const std::string name = " mbxImage_u" + std::to_string(slot) + ";";
    const std::size_t at = glsl->find(name);
    if (at == std::string::npos) return;
    // On the first line rfind returns npos, and adding 1 wraps it to 0, the start of the text.
    const std::size_t lineStart = glsl->rfind('\n', at) + 1;
    const std::size_t open = glsl->find("layout(", lineStart);
    const std::size_t close = open == std::string::npos ? std::string::npos : glsl->find(')', open);
    // A closing bracket beyond the name would belong to some later declaration.
    if (close == std::string::npos || close > at) return;
    const std::size_t comma = glsl->rfind(", ", close);
    // Skips the two characters of ", " or, when the list has a single entry, the seven of
    // "layout(".
    const std::size_t begin = (comma != std::string::npos && comma > open) ? comma + 2 : open + 7;
    glsl->replace(begin, close - begin, format);
}

}  // namespace

// Programs of different stages share the context's texture units, so each stage has a range of its
// own: 0 to 15 for pixel, 32 to 47 for vertex and 48 to 63 for compute shaders. bindTextures keeps
// within the 16 units.
std::uint32_t textureUnitBase(ShaderStage stage) {
    switch (stage) {
        case ShaderStage::Pixel:
            return 0;
        case ShaderStage::Vertex:
            return 32;
        case ShaderStage::Compute:
            return 48;
    }
    return 0;
}

// Ranges of 16 uniform buffer bindings, one per stage, for the same reason; b3 of a vertex shader
// is at 16 + 3 = 19.
std::uint32_t uniformBindingBase(ShaderStage stage) {
    switch (stage) {
        case ShaderStage::Pixel:
            return 0;
        case ShaderStage::Vertex:
            return 16;
        case ShaderStage::Compute:
            return 32;
    }
    return 0;
}

namespace {
// One translation, step by step over the state they share. Each step returns S_OK, or the failure with
// its text in the error: E_INVALIDARG for code the layer cannot read, E_NOTIMPL for what it cannot map.
class Translation {
public:
    // Keeps references to the code and the variant and the error pointer, so all three must
    // outlive the object.
    Translation(const ShaderCode& code, const VariantKey& variant, std::string* error)
        : code_(code), variant_(variant), error_(error) {}

    // The module's own facts (stage, thread group size, stage variables) and the stage it must have.
    HResult readModule();
    // The GLSL back end over the module, with the options every translation uses.
    HResult createCompiler();
    // The signature (as declared where the code carries it) and the locations of the stage inputs and
    // outputs: vertex inputs by their place in the signature, render targets by their index, varyings by
    // semantic.
    HResult placeStageVariables();
    // The resources the entry point really uses; structured buffers are refused.
    HResult collectResources();
    // Constant buffers b0 to b15 at the stage's uniform bindings, with the copy ranges their HLSL packing
    // needs.
    HResult bindConstantBuffers();
    // Unordered-access images u0 to u15 at image units of the same number.
    HResult bindImages();
    // Textures combined with their samplers, the way GLSL wants them, at the stage's texture units.
    HResult bindTextures();
    // The GLSL text, with the image formats of the variant.
    HResult writeGlsl(std::string* glsl);

    ShaderInterface& result() { return iface_; }

private:
    HResult fail(HResult hr, std::string text) {
        *error_ = std::move(text);
        return hr;
    }
    // The resources of one type (none when the back end has none to give).
    std::pair<const spvc_reflected_resource*, std::size_t> resourceList(spvc_resource_type type) const;
    // The register of a binding the front end gave within [shift, shift + 128).
    bool registerOf(spvc_variable_id id, std::uint32_t shift, std::uint32_t* slot) const;

    const ShaderCode& code_;
    const VariantKey& variant_;
    std::string* error_;
    // The module the back end reads: the code's own, or its pixel-interlock-ordered form, with its signed
    // division written over magnitudes where it has any (see SignedDivision).
    const std::uint32_t* words_ = nullptr;
    std::size_t wordCount_ = 0;
    // Storage for the rewritten modules. words_ may point into either vector, so neither may
    // change once readModule has returned.
    std::vector<std::uint32_t> orderedWords_;
    std::vector<std::uint32_t> divisionWords_;
    // True only when the interlock rewrite was really applied, not merely asked for by the
    // variant.
    bool ordered_ = false;
    ModuleFacts facts_;
    std::unordered_map<std::uint32_t, TypeInfo> types_;
    SpvcContext ctx_;
    // Borrowed from ctx_ and freed together with it.
    spvc_compiler compiler_ = nullptr;
    spvc_resources resources_ = nullptr;
    ShaderInterface iface_;
};

// Facts are read from the original words, yet the ids in them are later used to decorate the
// module the back end parsed. The rewrites must therefore keep the ids of the interface variables.
HResult Translation::readModule() {
    if (!code_.words || !parseModule(code_.words, code_.wordCount, &facts_, &types_, error_))
        return Platform::Os::E_INVALIDARG;
    ShaderReflection& r = iface_.reflection;
    if (!stageOf(facts_.executionModel, &r.stage))
        return fail(Platform::Os::E_INVALIDARG, "the shader stage is not supported");
    if (r.stage != code_.stage) return fail(Platform::Os::E_INVALIDARG, "the shader code does not match its stage");
    std::copy(std::begin(facts_.localSize), std::end(facts_.localSize), r.threadGroupSize);
    words_ = code_.words;
    wordCount_ = code_.wordCount;
    // If orderImageAccess returns false, the original words stay in use and ordered_ stays false,
    // on which bindImages then depends.
    if (variant_.ordered && r.stage == ShaderStage::Pixel &&
        orderImageAccess(code_.words, code_.wordCount, &orderedWords_)) {
        words_ = orderedWords_.data();
        wordCount_ = orderedWords_.size();
        ordered_ = true;
    }
    // Works on words_, not on code_.words, so that a module already rewritten for ordering keeps
    // that change.
    if (rewriteSignedDivision(words_, wordCount_, &divisionWords_)) {
        words_ = divisionWords_.data();
        wordCount_ = divisionWords_.size();
    }
    return Platform::Os::S_OK;
}

HResult Translation::createCompiler() {
    spvc_parsed_ir ir = nullptr;
    if (spvc_context_parse_spirv(ctx_.context, words_, wordCount_, &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(ctx_.context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                     &compiler_) != SPVC_SUCCESS)
        return fail(Platform::Os::E_INVALIDARG, ctx_.error.empty() ? "the SPIR-V code cannot be read" : ctx_.error);
    spvc_compiler_options options = nullptr;
    spvc_compiler_create_compiler_options(compiler_, &options);
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 450);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    // Plain OpenGL GLSL has no separate textures and samplers and no descriptor sets, which is why
    // the binding steps combine the former and remove the latter.
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, SPVC_FALSE);
    // buildProgram makes a separable program of each stage, and the GLSL has to be written for
    // that.
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_SEPARATE_SHADER_OBJECTS, SPVC_TRUE);
    // Neither Y nor the depth range is converted in the shader: the position leaves it as the
    // source computed it.
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_FLIP_VERTEX_Y, SPVC_FALSE);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_FIXUP_DEPTH_CONVENTION, SPVC_FALSE);
    spvc_compiler_install_compiler_options(compiler_, options);
    return Platform::Os::S_OK;
}

HResult Translation::placeStageVariables() {
    ShaderReflection& r = iface_.reflection;
    std::vector<SignatureParameter> moduleInputs, moduleOutputs;
    if (!signatureOf(facts_, types_, &moduleInputs, &moduleOutputs, error_)) return Platform::Os::E_INVALIDARG;
    r.inputs = code_.declaredSignature ? code_.inputs : moduleInputs;
    r.outputs = code_.declaredSignature ? code_.outputs : moduleOutputs;
    std::size_t inputAt = 0, outputAt = 0;
    for (const InterfaceVariable& v : facts_.interface) {
        // signatureOf has to give one parameter per interface variable, in interface order for
        // each storage. The counters must advance for builtins too, hence before the check below,
        // or each later variable would get its neighbour's semantic.
        const SignatureParameter p = v.storage == kStorageInput ? moduleInputs[inputAt++] : moduleOutputs[outputAt++];
        if (v.builtIn >= 0) continue;
        if (v.storage == kStorageInput) {
            std::uint32_t location = 0;
            if (r.stage == ShaderStage::Vertex) {
                auto declared = std::find_if(r.inputs.begin(), r.inputs.end(), [&](const SignatureParameter& d) {
                    return d.semanticName == p.semanticName && d.semanticIndex == p.semanticIndex;
                });
                // The place in the declared signature counts, not that in the module, which may
                // lack unused inputs. With POSITION, NORMAL and TEXCOORD declared and NORMAL
                // absent from the module, TEXCOORD still gets location 2. A semantic that is not
                // declared gets the first number past the list.
                location = static_cast<std::uint32_t>(declared - r.inputs.begin());
            } else {
                // Stages are translated apart from each other; outputs and inputs meet because
                // both sides ask for the location by the same semantic.
                location = varyingLocation(p.semanticName, p.semanticIndex);
            }
            spvc_compiler_set_decoration(compiler_, v.id, SpvDecorationLocation, location);
        } else if (r.stage == ShaderStage::Pixel) {
            if (p.semanticName == "SV_Target" && p.semanticIndex < 8) {
                iface_.targetMask |= 1u << p.semanticIndex;
                std::uint32_t location = p.semanticIndex;
                // For dual-source blending GL wants both colours at location 0, told apart by
                // their index, so SV_Target1 becomes location 0, index 1. targetMask still records
                // it as target 1.
                if (variant_.dualSource && p.semanticIndex == 1) {
                    location = 0;
                    spvc_compiler_set_decoration(compiler_, v.id, SpvDecorationIndex, 1);
                }
                spvc_compiler_set_decoration(compiler_, v.id, SpvDecorationLocation, location);
            }
        } else {
            spvc_compiler_set_decoration(compiler_, v.id, SpvDecorationLocation,
                                         varyingLocation(p.semanticName, p.semanticIndex));
        }
    }
    // Needs both SV_Target0 and SV_Target1: a mask of 5 (targets 0 and 2) gives 5 & 3 = 1 and does
    // not qualify.
    iface_.dualSourceCapable = (iface_.targetMask & 3u) == 3u;
    return Platform::Os::S_OK;
}

// Must precede the binding steps, which read their lists from resources_. Resources that are
// declared but not used by the entry point get no slot and do not show in the reflection.
HResult Translation::collectResources() {
    spvc_set active = nullptr;
    if (spvc_compiler_get_active_interface_variables(compiler_, &active) != SPVC_SUCCESS ||
        spvc_compiler_create_shader_resources_for_active_variables(compiler_, &resources_, active) != SPVC_SUCCESS)
        return fail(Platform::Os::E_INVALIDARG, ctx_.error);
    if (resourceList(SPVC_RESOURCE_TYPE_STORAGE_BUFFER).second > 0)
        return fail(Platform::Os::E_NOTIMPL, "structured buffers are not supported");
    return Platform::Os::S_OK;
}

std::pair<const spvc_reflected_resource*, std::size_t> Translation::resourceList(spvc_resource_type type) const {
    const spvc_reflected_resource* items = nullptr;
    std::size_t count = 0;
    spvc_resources_get_resource_list_for_type(resources_, type, &items, &count);
    return {items, items ? count : 0};
}

// Leaves *slot alone on failure. The range is wider than the layer's register limits, so callers
// check the slot against their own maximum as well.
bool Translation::registerOf(spvc_variable_id id, std::uint32_t shift, std::uint32_t* slot) const {
    const std::uint32_t binding = spvc_compiler_get_decoration(compiler_, id, SpvDecorationBinding);
    if (binding < shift || binding >= shift + 128 || binding >= kShiftEnd) return false;
    *slot = binding - shift;
    return true;
}

HResult Translation::bindConstantBuffers() {
    ShaderReflection& r = iface_.reflection;
    const auto [items, count] = resourceList(SPVC_RESOURCE_TYPE_UNIFORM_BUFFER);
    for (std::size_t i = 0; i < count; ++i) {
        ConstantBufferBinding binding;
        if (!registerOf(items[i].id, kConstantShift, &binding.slot) || binding.slot >= 16)
            return fail(Platform::Os::E_INVALIDARG, "a constant buffer outside the registers b0 to b15");
        binding.binding = uniformBindingBase(r.stage) + binding.slot;
        // A fresh layout for each buffer, since copies pile up in ranges_.
        BlockLayout layout(compiler_);
        // The base type is the structure itself, the one whose members carry the offset
        // decorations.
        layout.layout(items[i].base_type_id, &binding);
        if (!layout.supported()) return fail(Platform::Os::E_NOTIMPL, "a constant of an unsupported type");
        spvc_compiler_set_decoration(compiler_, items[i].id, SpvDecorationBinding, binding.binding);
        spvc_compiler_unset_decoration(compiler_, items[i].id, SpvDecorationDescriptorSet);
        r.constantBufferSlots.push_back(binding.slot);
        iface_.constantBuffers.push_back(std::move(binding));
    }
    return Platform::Os::S_OK;
}

HResult Translation::bindImages() {
    const auto [items, count] = resourceList(SPVC_RESOURCE_TYPE_STORAGE_IMAGE);
    for (std::size_t i = 0; i < count; ++i) {
        ImageBinding binding;
        if (!registerOf(items[i].id, kUavShift, &binding.slot) || binding.slot >= kMaxImageSlots)
            return fail(Platform::Os::E_INVALIDARG, "an unordered-access view outside the registers u0 to u15");
        spvc_type t = spvc_compiler_get_type_handle(compiler_, items[i].type_id);
        binding.declaredFormat = glImageFormat(spvc_type_get_image_storage_format(t));
        // In a pixel shader the Coherent decoration marks an image that wants ordered access. It
        // is reported in every variant, so that the default interface already tells whether an
        // ordered one makes sense.
        if (iface_.reflection.stage == ShaderStage::Pixel &&
            spvc_compiler_has_decoration(compiler_, items[i].id, SpvDecorationCoherent)) {
            binding.ordered = true;
            iface_.orderedImages = true;
            // Unordered, the image is declared as a plain read-write one would be.
            if (!ordered_) spvc_compiler_unset_decoration(compiler_, items[i].id, SpvDecorationCoherent);
        }
        // Unlike textures and uniform buffers, images have no base per stage: u2 is image unit 2
        // in each of them.
        spvc_compiler_set_decoration(compiler_, items[i].id, SpvDecorationBinding, binding.slot);
        spvc_compiler_unset_decoration(compiler_, items[i].id, SpvDecorationDescriptorSet);
        // patchImageFormat searches the finished text for exactly this name, so the two must
        // change together.
        spvc_compiler_set_name(compiler_, items[i].id, ("mbxImage_u" + std::to_string(binding.slot)).c_str());
        iface_.reflection.unorderedAccessSlots.push_back(binding.slot);
        iface_.images.push_back(binding);
    }
    return Platform::Os::S_OK;
}

HResult Translation::bindTextures() {
    ShaderReflection& r = iface_.reflection;
    spvc_variable_id dummySampler = 0;
    spvc_compiler_build_dummy_sampler_for_combined_images(compiler_, &dummySampler);
    if (spvc_compiler_build_combined_image_samplers(compiler_) != SPVC_SUCCESS)
        return fail(Platform::Os::E_NOTIMPL, ctx_.error);
    const spvc_combined_image_sampler* combined = nullptr;
    std::size_t combinedCount = 0;
    spvc_compiler_get_combined_image_samplers(compiler_, &combined, &combinedCount);
    std::uint32_t unit = textureUnitBase(r.stage);
    // Units go to pairs, not to registers: t0 read through s0 and s1 takes two units and two
    // entries in textures, but appears once in textureSlots.
    for (std::size_t i = 0; i < combinedCount; ++i) {
        TextureBinding binding;
        if (!registerOf(combined[i].image_id, 0, &binding.textureSlot) || binding.textureSlot >= kMaxTextureSlots)
            return fail(Platform::Os::E_INVALIDARG, "a texture outside the registers t0 to t15");
        std::uint32_t samplerSlot = 0;
        // For a texture fetched without a sampler, samplerSlot keeps its default value.
        if (combined[i].sampler_id != dummySampler && registerOf(combined[i].sampler_id, kSamplerShift, &samplerSlot)) {
            if (samplerSlot >= kMaxSamplerSlots)
                return fail(Platform::Os::E_INVALIDARG, "a sampler outside the registers s0 to s15");
            binding.samplerSlot = static_cast<std::int32_t>(samplerSlot);
            if (std::find(r.samplerSlots.begin(), r.samplerSlots.end(), samplerSlot) == r.samplerSlots.end()) {
                r.samplerSlots.push_back(samplerSlot);
            }
        }
        // A seventeenth pair would leave the stage's range of units.
        if (unit >= textureUnitBase(r.stage) + 16) return fail(Platform::Os::E_NOTIMPL, "too many textures");
        binding.unit = unit++;
        spvc_compiler_set_decoration(compiler_, combined[i].combined_id, SpvDecorationBinding, binding.unit);
        if (std::find(r.textureSlots.begin(), r.textureSlots.end(), binding.textureSlot) == r.textureSlots.end()) {
            r.textureSlots.push_back(binding.textureSlot);
        }
        iface_.textures.push_back(binding);
    }
    return Platform::Os::S_OK;
}

HResult Translation::writeGlsl(std::string* glsl) {
    const char* source = nullptr;
    // Comes after all decorations, as the text is generated from them. The string belongs to the
    // context and is therefore copied.
    if (spvc_compiler_compile(compiler_, &source) != SPVC_SUCCESS || !source)
        return fail(Platform::Os::E_NOTIMPL, ctx_.error.empty() ? "the shader cannot be translated" : ctx_.error);
    *glsl = source;
    for (const ImageBinding& image : iface_.images) {
        // Indexing by slot stays in range because bindImages refused slots from kMaxImageSlots on.
        // A wanted format of 0 keeps the declared one, and so does a format missing from the
        // table.
        const std::uint32_t wanted = variant_.imageFormats[image.slot];
        if (wanted != 0 && wanted != image.declaredFormat) {
            if (const char* name = glslImageFormat(wanted)) patchImageFormat(glsl, image.slot, name);
        }
    }
    return Platform::Os::S_OK;
}

}  // namespace

// Stops at the first failing step and writes *out only after the last one. With a null glsl the
// text is not generated, yet the binding steps still run, because they fill the slot lists of the
// reflection; an error that only text generation would find is then not reported.
HResult translateShader(const ShaderCode& code, const VariantKey& variant, ShaderInterface* out, std::string* glsl,
                        std::string* error) {
    Translation translation(code, variant, error);
    HResult hr = translation.readModule();
    if (Platform::Os::succeeded(hr)) hr = translation.createCompiler();
    if (Platform::Os::succeeded(hr)) hr = translation.placeStageVariables();
    if (Platform::Os::succeeded(hr)) hr = translation.collectResources();
    if (Platform::Os::succeeded(hr)) hr = translation.bindConstantBuffers();
    if (Platform::Os::succeeded(hr)) hr = translation.bindImages();
    if (Platform::Os::succeeded(hr)) hr = translation.bindTextures();
    if (Platform::Os::succeeded(hr) && glsl) hr = translation.writeGlsl(glsl);
    if (Platform::Os::failed(hr)) return hr;
    *out = std::move(translation.result());
    return Platform::Os::S_OK;
}

}  // namespace Platform::Gpu::Detail
