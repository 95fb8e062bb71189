#include "media/ModelBuffer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "media/ImageService.h"
#include "media/VertexList.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Media {

namespace {

constexpr const char* kLoadPlace = "Media::ModelLoaderObj::loadFromFile";

bool isKeywordByte(unsigned char c) { return c > 32; }

// The keyword and the rest of a line (one space after the keyword skipped).
void splitLine(std::string_view line, std::string_view& keyword, std::string_view& rest) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && isKeywordByte(static_cast<unsigned char>(line[i]))) ++i;
    keyword = line.substr(start, i - start);
    if (i < line.size() && line[i] == ' ') ++i;
    rest = line.substr(i);
}

// Space-separated tokens; a tab or any other control byte ends the list.
std::vector<std::string_view> tokenize(std::string_view rest) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    for (;;) {
        while (i < rest.size() && rest[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < rest.size() && isKeywordByte(static_cast<unsigned char>(rest[i]))) ++i;
        if (i == start) break;
        tokens.push_back(rest.substr(start, i - start));
        if (i < rest.size() && rest[i] == ' ') ++i;
    }
    return tokens;
}

// Calls fn on every line of the text (line feeds end lines; a carriage return before one is dropped).
template <typename F>
void forEachLine(std::string_view text, F&& fn) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = end + 1;
        std::string_view keyword, rest;
        splitLine(line, keyword, rest);
        if (!keyword.empty()) fn(keyword, rest);
    }
}

float toFloat(std::string_view token) {
    try {
        return std::stof(std::string(token));
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stof argument");
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stof argument out of range");
    }
}

std::int32_t toInt(std::string_view token) {
    try {
        return std::stoi(std::string(token));
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stoi argument");
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoi argument out of range");
    }
}

// The bytes a number at the start of the text takes (the blanks std::stof skips before it included, up to
// the next blank), or 0 when no number starts it. Only that much is converted: a line of many options
// stays linear.
std::size_t numberLength(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    while (end < text.size() && static_cast<unsigned char>(text[end]) > 32) ++end;
    // As std::stof decides, without an exception for every option that has no number.
    const std::string number(text.substr(0, end));
    char* stop = nullptr;
    errno = 0;
    (void)std::strtof(number.c_str(), &stop);
    return stop != number.c_str() && errno != ERANGE ? end : 0;
}

// A file name written in a model or material file, which the Japanese tools of the older systems write
// in Shift-JIS.
std::wstring nameToWide(std::string_view name) { return System::legacyTextToWide(name); }

// A texture coordinate as the sampler can take it: one that is no number is 0 and one past 65536 turns of
// the texture either way is held there (a coordinate that large has no fraction left in single precision,
// and an infinite one would sample no texel at all and carry a NaN into the frame).
float heldCoordinate(float value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, -65536.0f, 65536.0f);
}

bool readBytes(const std::wstring& path, std::string& out) {
    // Only a regular file is read: a folder reads as nothing, a pipe waits for a writer for ever and a
    // device such as /dev/zero never ends (a name in a file may lead to any of them).
    const std::string native = System::wideToUtf8(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(native, error)) return false;
    std::ifstream stream(native, std::ios::binary);
    if (!stream) return false;
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    if (stream.bad()) return false;
    out = std::move(buffer).str();
    return true;
}

}  // namespace

std::shared_ptr<ModelBuffer> ModelBuffer::loadFromFile(const std::wstring& path, bool adjust,
                                                       const ExtensionFilter& filter) {
    if (System::FileName::getExtension(path) != L"obj") return nullptr;
    try {
        ModelLoaderObj loader(filter);
        return loader.loadFromFile(path, adjust);
    } catch (const std::exception& e) {
        // The program's own errors were logged where they were raised, the conversion errors not at all;
        // neither says which of the models failed: this line names it, after the error's first line.
        const std::string text = e.what();
        System::Log::error(kLoadPlace, "%s : %s", text.substr(0, text.find('\n')), System::wideToUtf8(path));
        return nullptr;
    }
}

std::size_t ModelBuffer::byteSize() const {
    std::size_t size = 0;
    for (const Mesh& mesh : meshes) size += mesh.vertices.size() * sizeof(Vertex);
    return size;
}

std::shared_ptr<VertexList> ModelBuffer::createVertexList(const Mesh& mesh, bool textured) {
    if (textured) {
        auto list = std::make_shared<VertexListTrianglePosUvNorm>();
        list->vertices.reserve(mesh.vertices.size());
        for (const Vertex& v : mesh.vertices) {
            XYZ_UV_NORM out;
            out.x = v.x, out.y = v.y, out.z = v.z;
            out.nx = v.nx, out.ny = v.ny, out.nz = v.nz;
            out.u = v.u, out.v = v.v, out.alpha = 1.0f;
            list->vertices.push_back(out);
        }
        return list;
    }
    auto list = std::make_shared<VertexListTrianglePosColorNorm>();
    list->vertices.reserve(mesh.vertices.size());
    for (const Vertex& v : mesh.vertices) {
        XYZ_COL_NORM out;
        out.x = v.x, out.y = v.y, out.z = v.z;
        out.nx = v.nx, out.ny = v.ny, out.nz = v.nz;
        out.r = mesh.colour[0], out.g = mesh.colour[1], out.b = mesh.colour[2], out.a = mesh.colour[3];
        list->vertices.push_back(out);
    }
    return list;
}

ModelLoaderObj::ModelLoaderObj(ModelBuffer::ExtensionFilter filter) : filter_(std::move(filter)) {
    if (!filter_) {
        filter_ = [](const std::wstring& extension) {
            const std::vector<std::wstring>& known = ImageService::fileExtensions();
            return std::find(known.begin(), known.end(), extension) != known.end();
        };
    }
}

std::shared_ptr<ModelBuffer> ModelLoaderObj::loadFromFile(const std::wstring& path, bool adjust) {
    const std::wstring expanded = System::FileName::expanded(path);
    std::string text;
    if (!readBytes(expanded, text))
        throw System::Exception::fromMessage(kLoadPlace, "obj file read failed", System::wideToUtf8(expanded));
    // The folder with its separator; a bare file name has its materials and textures beside it, in the
    // working folder it was opened from (not at the root of the file system).
    const std::size_t separator = expanded.find_last_of(L"\\/");
    const std::wstring directory = separator == std::wstring::npos ? std::wstring() : expanded.substr(0, separator + 1);
    return loadFromText(text, directory, adjust);
}

std::shared_ptr<ModelBuffer> ModelLoaderObj::loadFromText(std::string_view text, const std::wstring& directory,
                                                          bool adjust) {
    directory_ = directory;
    adjust_ = adjust;
    forEachLine(text, [this](std::string_view keyword, std::string_view rest) { parseLine(keyword, rest); });
    return build();
}

ModelLoaderObj::Group& ModelLoaderObj::currentGroup() {
    if (group_ < 0) {
        groups_.emplace_back();
        group_ = static_cast<std::ptrdiff_t>(groups_.size()) - 1;
    }
    return groups_[static_cast<std::size_t>(group_)];
}

void ModelLoaderObj::parseLine(std::string_view keyword, std::string_view rest) {
    if (keyword == "mtllib") {
        parseMaterial(keyword, rest);
        return;
    }
    const std::vector<std::string_view> tokens = tokenize(rest);
    if (keyword == "v" && tokens.size() >= 3) {
        positions_.push_back({toFloat(tokens[0]), -toFloat(tokens[1]), toFloat(tokens[2])});
    } else if (keyword == "vt" && tokens.size() >= 2) {
        texcoords_.push_back({toFloat(tokens[0]), toFloat(tokens[1])});
    } else if (keyword == "vn" && tokens.size() >= 3) {
        normals_.push_back({toFloat(tokens[0]), -toFloat(tokens[1]), toFloat(tokens[2])});
    } else if (keyword == "f") {
        parseFace(tokens);
    } else if (keyword == "g" && !tokens.empty()) {
        if (group_ < 0 || !groups_[static_cast<std::size_t>(group_)].faceVertices.empty()) {
            groups_.emplace_back();
            group_ = static_cast<std::ptrdiff_t>(groups_.size()) - 1;
        }
    } else if (keyword == "usemtl" && !tokens.empty()) {
        if (group_ < 0 || !groups_[static_cast<std::size_t>(group_)].faceVertices.empty()) {
            groups_.emplace_back();
            group_ = static_cast<std::ptrdiff_t>(groups_.size()) - 1;
        }
        groups_[static_cast<std::size_t>(group_)].material = std::string(tokens[0]);
    }
}

void ModelLoaderObj::parseFace(const std::vector<std::string_view>& tokens) {
    // Index parts count from 1; relative (negative) indices are not resolved. A position or normal that
    // names no element is caught when the meshes are built; a negative texture index reads as (0, 0).
    auto index = [](std::string_view part) -> std::int32_t {
        const std::int64_t value = static_cast<std::int64_t>(toInt(part)) - 1;
        return value < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(value);
    };
    std::vector<Group::Index> face;
    face.reserve(tokens.size());
    for (std::string_view token : tokens) {
        std::string_view parts[3];
        std::size_t count = 0;
        std::size_t start = 0;
        while (count < 3) {
            const std::size_t slash = token.find('/', start);
            parts[count++] =
                token.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        Group::Index v;
        v.position = index(parts[0]);
        v.texture = parts[1].empty() ? kNoTexture : index(parts[1]);
        v.normal = index(parts[2]);  // a missing normal part is an empty text: "invalid stoi argument"
        face.push_back(v);
    }
    Group& group = currentGroup();
    for (std::size_t i = 2; i < face.size(); ++i) {
        group.faceVertices.push_back(face[0]);
        group.faceVertices.push_back(face[i - 1]);
        group.faceVertices.push_back(face[i]);
    }
}

void ModelLoaderObj::parseMaterial(std::string_view keyword, std::string_view rest) {
    if (keyword != "mtllib") return;
    const std::wstring path = System::FileName::expanded(directory_ + nameToWide(rest));
    std::string text;
    if (!readBytes(path, text)) {
        throw System::Exception::fromMessage("Media::ModelLoaderObj::parseMaterial", "mtllib file read failed",
                                             System::wideToUtf8(path));
    }
    parseMaterialText(text);
}

void ModelLoaderObj::parseMaterialText(std::string_view text) {
    forEachLine(text, [this](std::string_view keyword, std::string_view rest) {
        if (keyword == "newmtl") {
            parseMaterialNew(tokenize(rest));
        } else if (keyword[0] == 'T' || keyword[0] == 'd') {
            // The number is read before the keyword is known: any other such keyword needs one too.
            const float value = toFloat(rest);
            if (keyword == "d") {
                getCurrentMaterial().alpha = value;
            } else if (keyword == "Tr") {
                getCurrentMaterial().alpha = 1.0f - value;
            }
        } else if (keyword[0] == 'K') {
            parseMaterialK(keyword, tokenize(rest));
        } else if (keyword == "map_Kd") {
            Material& material = getCurrentMaterial();
            material.texture = std::string(parseMaterialMapOption(rest));
        }
    });
}

void ModelLoaderObj::parseMaterialNew(const std::vector<std::string_view>& tokens) {
    if (tokens.empty()) {
        throw System::Exception::fromMessage("Media::ModelLoaderObj::parseMaterialNew", "invalid newmtl params",
                                             nullptr);
    }
    material_ = &materials_.try_emplace(std::string(tokens[0])).first->second;
}

void ModelLoaderObj::parseMaterialK(std::string_view keyword, const std::vector<std::string_view>& tokens) {
    if (keyword != "Kd") return;
    if (tokens.size() < 3) {
        throw System::Exception::fromMessage("Media::ModelLoaderObj::parseMaterialK", "invalid Kd params", nullptr);
    }
    Material& material = getCurrentMaterial();
    material.red = toFloat(tokens[0]);
    material.green = toFloat(tokens[1]);
    material.blue = toFloat(tokens[2]);
}

ModelLoaderObj::Material& ModelLoaderObj::getCurrentMaterial() {
    if (!material_) {
        throw System::Exception::fromMessage("Media::ModelLoaderObj::getCurrentMaterial", "invalid material", nullptr);
    }
    return *material_;
}

std::string_view ModelLoaderObj::parseMaterialMapOption(std::string_view rest) {
    std::size_t pos = 0;
    auto skipSpaces = [&] {
        while (pos < rest.size() && rest[pos] == ' ') ++pos;
    };
    while (pos < rest.size() && rest[pos] == '-') {
        ++pos;
        skipSpaces();
        const std::size_t start = pos;
        while (pos < rest.size() && static_cast<unsigned char>(rest[pos]) > 32) ++pos;
        const std::string_view option = rest.substr(start, pos - start);
        if (option != "o" && option != "s" && option != "t") {
            throw System::Exception::fromMessage("Media::ModelLoaderObj::parseMaterialMapOption", "invalid map option",
                                                 nullptr);
        }
        for (int i = 0; i < 3; ++i) {
            skipSpaces();
            const std::size_t length = pos < rest.size() ? numberLength(rest.substr(pos)) : 0;
            if (length == 0) break;
            pos += length;
        }
        skipSpaces();
    }
    return rest.substr(pos);
}

std::shared_ptr<ModelBuffer> ModelLoaderObj::build() {
    if (groups_.empty()) throw System::Exception::fromMessage(kLoadPlace, "no model object", nullptr);
    auto model = std::make_shared<ModelBuffer>();
    model->meshes.reserve(groups_.size());
    for (const Group& group : groups_) {
        ModelBuffer::Mesh mesh;
        if (!group.material.empty()) {
            const auto it = materials_.find(group.material);
            if (it == materials_.end()) {
                throw System::Exception::fromMessage(kLoadPlace, "material not found", group.material);
            }
            const Material& material = it->second;
            // A colour or opacity the file writes past 0 to 1 (infinite, or no number at all) would carry
            // into every pixel the mesh covers and on through the frame: it is held to that range, and
            // one that is no number counts 0.
            const float written[4] = {material.red, material.green, material.blue, material.alpha};
            for (int c = 0; c < 4; ++c)
                mesh.colour[c] = std::isnan(written[c]) ? 0.0f : std::clamp(written[c], 0.0f, 1.0f);
            if (!material.texture.empty()) {
                const std::wstring path = System::FileName::expanded(directory_ + nameToWide(material.texture));
                if (filter_(System::FileName::getExtension(path)) && System::File::exists(path)) {
                    mesh.texturePath = path;
                } else {
                    System::Log::warn(kLoadPlace, L"map file not available : %s", path);
                }
            }
        }
        const std::size_t count = group.faceVertices.size();
        mesh.vertices.reserve(count);
        for (std::size_t n = 0; n < count; ++n) {
            const Group::Index& index = group.faceVertices[adjust_ ? count - 1 - n : n];
            if (index.position < 0 || static_cast<std::size_t>(index.position) >= positions_.size())
                throw System::Exception::fromMessageFormat(kLoadPlace, "invalid vertex index", L"%d", index.position);
            if (index.texture >= 0 && static_cast<std::size_t>(index.texture) >= texcoords_.size())
                throw System::Exception::fromMessageFormat(kLoadPlace, "invalid texture index", L"%d", index.texture);
            if (index.normal < 0 || static_cast<std::size_t>(index.normal) >= normals_.size())
                throw System::Exception::fromMessageFormat(kLoadPlace, "invalid normal index", L"%d", index.normal);
            const auto& p = positions_[static_cast<std::size_t>(index.position)];
            const auto& nrm = normals_[static_cast<std::size_t>(index.normal)];
            float u = 0, v = 0;
            if (index.texture >= 0) {
                u = heldCoordinate(texcoords_[static_cast<std::size_t>(index.texture)][0]);
                v = heldCoordinate(texcoords_[static_cast<std::size_t>(index.texture)][1]);
            }
            ModelBuffer::Vertex out;
            if (adjust_) {
                out = {p[0], p[1], -p[2], u, 1.0f - v, nrm[0], nrm[1], -nrm[2]};
            } else {
                out = {p[0], p[1], p[2], u, v, nrm[0], nrm[1], nrm[2]};
            }
            mesh.vertices.push_back(out);
        }
        model->meshes.push_back(std::move(mesh));
    }
    return model;
}

}  // namespace Media
