/*
 * Turns shader code into linked single-stage GL programs and keeps them per variant.
 * createShaderProgram decodes a private copy of the code, translates and builds the default
 * variant, and stores it as the first entry of variants_. program() searches that list and, on a
 * miss, translates the same decoded code again with the new key. Both end in buildProgram, which
 * needs a current GL context: creation makes one current itself, while program() leaves that to
 * its caller.
 */
#include "platform/gpu/ShaderProgram.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gpu/GlContext.h"
#include "platform/gpu/Messages.h"

namespace Platform::Gpu::Detail {

namespace {

GLenum glStage(ShaderStage stage) {
    switch (stage) {
        case ShaderStage::Vertex:
            return GL_VERTEX_SHADER;
        case ShaderStage::Pixel:
            return GL_FRAGMENT_SHADER;
        case ShaderStage::Compute:
            return GL_COMPUTE_SHADER;
    }
    return GL_FRAGMENT_SHADER;
}

GLuint buildProgram(ShaderStage stage, const std::string& glsl, std::string* error) {
    // Diagnostics: MOBRIX_GPU_DUMP_GLSL=1 prints every translated shader to standard error.
    static const bool dump = std::getenv("MOBRIX_GPU_DUMP_GLSL") != nullptr;
    if (dump) std::fprintf(stderr, "%s\n", glsl.c_str());
    const char* source = glsl.c_str();
    const GLuint program = glCreateShaderProgramv(glStage(stage), 1, &source);
    if (!program) {
        *error = "glCreateShaderProgramv failed";
        return 0;
    }
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the terminating null and can be 0, so at least one byte is
        // allocated; c_str() below then cuts the text at the first null.
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        *error = "the driver refused the translated shader: " + std::string(log.c_str());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    // A program may outlive its manager; the weak pointer then no longer locks and nothing is
    // released here.
    std::shared_ptr<ContextManager> m = manager.lock();
    if (!m) return;
    for (const Variant& v : variants_) m->release(GlObject::Program, v.made.program);
    for (const PackedConstants& p : packed) m->release(GlObject::Buffer, p.buffer);
}

ShaderProgram::Made ShaderProgram::program(const VariantKey& key) {
    // Held through translation and linking as well, so two threads asking for the same new key
    // cannot both build it.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Variant& v : variants_) {
        if (v.key == key) return v.made;
    }
    std::string error;
    std::string glsl;
    ShaderInterface variantInterface;
    GLuint made = 0;
    // The interface of this translation is dropped; iface keeps describing the default variant.
    if (succeeded(translateShader(code, key, &variantInterface, &glsl, &error))) {
        made = buildProgram(code.stage, glsl, &error);
    }
    if (!made) reportMessage("a shader variant cannot be made: " + error);
    // A refused variant is remembered as 0 so that it is not tried at every draw.
    variants_.push_back({key, Made{made, nextSerial()}});
    return variants_.back().made;
}

HResult createShaderProgram(const std::shared_ptr<ContextManager>& manager, const void* bytecode, std::size_t size,
                            ShaderStage expected, std::shared_ptr<ShaderProgram>* out, std::string* error) {
    if (!bytecode || size == 0 || size % 4 != 0) {
        *error = "the shader code is empty or of a wrong size";
        return E_INVALIDARG;
    }
    auto program = std::make_shared<ShaderProgram>();
    program->manager = manager;
    program->bytecode.resize(size / 4);
    std::memcpy(program->bytecode.data(), bytecode, size);
    // Decoded from the copy, not from the caller's memory, because code keeps pointing into what
    // it was decoded from. bytecode must not be resized after this.
    HResult hr = decodeShaderCode(program->bytecode.data(), size, &program->code, error);
    if (failed(hr)) return hr;
    if (program->code.stage != expected) {
        *error = "the shader code is of another stage";
        return E_INVALIDARG;
    }
    std::string glsl;
    hr = translateShader(program->code, VariantKey{}, &program->iface, &glsl, error);
    if (failed(hr)) return hr;
    if (!manager->makeCurrent()) {
        *error = "no OpenGL context";
        return E_FAIL;
    }
    const GLuint made = buildProgram(expected, glsl, error);
    if (!made) return E_FAIL;
    // No lock is needed while no other thread can see the program. With this entry in place,
    // program() finds the default key without building anything.
    program->variants_.push_back({VariantKey{}, ShaderProgram::Made{made, nextSerial()}});
    program->packed.resize(program->iface.constantBuffers.size());
    manager->publish();
    *out = std::move(program);
    return S_OK;
}

}  // namespace Platform::Gpu::Detail
