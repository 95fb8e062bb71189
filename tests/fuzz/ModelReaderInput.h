#pragma once
// The body shared by the OBJ/MTL reader's fuzz target and its corpus replay. The bytes up to the first
// zero byte are the OBJ file, the rest is the MTL file "m.mtl" beside it (which "mtllib m.mtl" reads).
// Whatever the bytes, the reader must neither crash nor read outside its input or its lists, and a model
// it returns has whole triangles only.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "ScratchFolder.h"
#include "media/ModelBuffer.h"
#include "system/Utf8.h"

namespace ModelFuzzInput {

inline void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

inline void run(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\0');
    const std::string_view obj = bytes.substr(0, split);
    const std::string_view mtl = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);

    static const FuzzScratch::Folder scratch("model");
    const std::filesystem::path& folder = scratch.path;
    {
        std::ofstream out(folder / "m.mtl", std::ios::binary | std::ios::trunc);
        out.write(mtl.data(), static_cast<std::streamsize>(mtl.size()));
    }
    const std::wstring directory = System::utf8ToWide(folder.string()) + L"/";
    for (bool adjust : {false, true}) {
        try {
            Media::ModelLoaderObj loader([](const std::wstring& extension) { return extension == L"png"; });
            const std::shared_ptr<Media::ModelBuffer> model = loader.loadFromText(obj, directory, adjust);
            check(model && !model->meshes.empty(), "a model has meshes");
            for (const Media::ModelBuffer::Mesh& mesh : model->meshes)
                check(mesh.vertices.size() % 3 == 0, "whole triangles");
        } catch (const std::exception&) {
            // A refused file is a correct answer.
        }
    }
}

}  // namespace ModelFuzzInput
