#pragma once
// Media::ModelBuffer: a 3-D model read from a Wavefront OBJ file with its MTL materials: one mesh of
// triangles per group of faces, each with its material's colour and optionally a texture image.
// Media::ModelLoaderObj is the reader, made for one load.
//
// The files are read as bytes, line by line; keywords are case-sensitive, unknown keywords are ignored,
// numbers convert as std::stof and std::stoi do (a leading number with trailing bytes is accepted).
// Every face vertex needs a normal (p//n or p/t/n); faces become fans. Indices are checked against the
// lists when the meshes are built: an index that names no element fails the whole model with its
// message, so nothing is ever read outside the lists; only a negative texture index takes (0, 0).
//
// Immutable once loaded, shared between the model cache and drawings. Loading touches nothing shared but
// the log; the vertex lists of the drawing are made on the video object worker thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Media {

class VertexList;

class ModelBuffer {
public:
    struct Vertex {
        float x = 0, y = 0, z = 0;
        float u = 0, v = 0;
        float nx = 0, ny = 0, nz = 0;
    };
    static_assert(sizeof(Vertex) == 32);

    struct Mesh {
        std::vector<Vertex> vertices;  // three a triangle, in drawing order
        std::wstring texturePath;      // empty: drawn in its colour
        float colour[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        float scale[3] = {100, 100, 100};  // a model unit is 100 scene units at 100 %
        std::uint32_t sampler = 2;         // index in the sampler list
    };

    // Whether a texture's lower-case extension (without the point) is a file type the program reads.
    using ExtensionFilter = std::function<bool(const std::wstring& extension)>;

    // The model of an "obj" file (any case), or null for another extension or any failure of the load
    // (its error has been logged). Without a filter the image extensions of the imaging service count;
    // the program passes those of the input service's image readers, through which textures are read.
    static std::shared_ptr<ModelBuffer> loadFromFile(const std::wstring& path, bool adjust,
                                                     const ExtensionFilter& filter = {});

    // The bytes the model cache counts: 32 a vertex.
    std::size_t byteSize() const;

    // The vertex list of one mesh for the output effect: textured (position, normal, u, v, alpha 1) or
    // coloured (position, normal, the mesh colour).
    static std::shared_ptr<VertexList> createVertexList(const Mesh& mesh, bool textured);

    std::vector<Mesh> meshes;
};

class ModelLoaderObj {
public:
    struct Group {
        std::string material;  // empty: none
        struct Index {
            // 0-based; texture kNoTexture when not given. A negative texture index (0 or a relative
            // index in the file) is not resolved and takes the coordinate (0, 0).
            std::int32_t position, texture, normal;
        };
        std::vector<Index> faceVertices;
    };
    struct Material {
        std::string texture;  // as written after map_Kd
        float red = 0.5f, green = 0.5f, blue = 0.5f, alpha = 1.0f;
    };
    static constexpr std::int32_t kNoTexture = -1;

    explicit ModelLoaderObj(ModelBuffer::ExtensionFilter filter = {});

    // Reads the file and builds the model; throws on any failure.
    std::shared_ptr<ModelBuffer> loadFromFile(const std::wstring& path, bool adjust);
    // The same on text in memory (the directory is where mtllib and texture names are looked up).
    std::shared_ptr<ModelBuffer> loadFromText(std::string_view text, const std::wstring& directory, bool adjust);

    void parseMaterial(std::string_view keyword, std::string_view rest);
    // One MTL document.
    void parseMaterialText(std::string_view text);

private:
    void parseLine(std::string_view keyword, std::string_view rest);
    void parseFace(const std::vector<std::string_view>& tokens);
    void parseMaterialNew(const std::vector<std::string_view>& tokens);
    void parseMaterialK(std::string_view keyword, const std::vector<std::string_view>& tokens);
    Material& getCurrentMaterial();
    std::string_view parseMaterialMapOption(std::string_view rest);
    Group& currentGroup();
    std::shared_ptr<ModelBuffer> build();

    ModelBuffer::ExtensionFilter filter_;
    std::wstring directory_;
    std::vector<std::array<float, 3>> positions_;
    std::vector<std::array<float, 2>> texcoords_;
    std::vector<std::array<float, 3>> normals_;
    std::vector<Group> groups_;
    std::unordered_map<std::string, Material> materials_;
    std::ptrdiff_t group_ = -1;     // index in groups_; -1: none
    Material* material_ = nullptr;  // map nodes stay put
    bool adjust_ = false;
};

}  // namespace Media
